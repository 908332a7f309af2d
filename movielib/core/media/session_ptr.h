// A decompression session a medium owns: disposed with it.
#pragma once

#include <memory>

#include "imaging/decompression_session.h"

namespace cincore {

struct SessionDeleter {
  void operator()(movielib::imaging::DecompressionSession* s) const {
    movielib::imaging::DisposeDecompressionSession(s);
  }
};
using SessionPtr = std::unique_ptr<movielib::imaging::DecompressionSession, SessionDeleter>;

}  // namespace cincore
