// What the binding's and the movie layer's tests ask of the process: whether
// a library is loaded, and whether the calling thread is a client of the
// loaded movie library.
#pragma once

#include <cstdint>

#include "movie/movie_binding.h"
#include "win/kernel.h"

namespace movie_binding_test {

inline bool Loaded(const char* name) { return GetModuleHandleA(name) != nullptr; }

// The library's error getter answers -2020 to a thread that is no client.
inline bool IsCoreClient() {
  const std::int32_t answer = MovieCoreCall(kCoreGetFirstError, nullptr);
  return answer != kCoreErrNotClient && answer != CIN_CORE_UNBOUND;
}

}  // namespace movie_binding_test
