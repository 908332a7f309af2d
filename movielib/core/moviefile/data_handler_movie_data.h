// A movie file's bytes as the movie file readers take them, read through
// the movie's data-handler record: reads, the file's size and read hints go
// to the record's handler instance.
#pragma once

#include <cstdint>

#include "cincore/core_calls.h"
#include "core/moviefile/movie_data.h"

namespace cincore {

class DataHandlerMovieData final : public movielib::core::moviefile::MovieData {
 public:
  explicit DataHandlerMovieData(BlockHandle record) : record_(record) {}

  // The handler's error; -2010 when the handle names no record.
  std::int16_t Read(std::uint32_t offset, void* destination, std::uint32_t count) override;
  std::int16_t GetSize(std::uint32_t* size) override;
  // -2012 when the handle names no record (the record cannot be locked).
  std::int16_t HintRange(std::uint32_t offset, std::uint32_t size) override;

 private:
  BlockHandle record_;
};

}  // namespace cincore
