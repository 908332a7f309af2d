// What movies need of the data-handler layer and of the movie file reader:
// opening, cloning and closing a file's data-handler record, asking it to
// get ready to play, and reading a movie into a record. The default goes
// to the library's data handlers and the movie file readers. Tests install
// their own.
#pragma once

#include <cstdint>

namespace cincore {

struct MovieRecord;

class MovieFileServices {
 public:
  virtual ~MovieFileServices() = default;
  // Each answers 0 or an error; records are DataHandlerRecord numbers.
  virtual std::int32_t OpenForFile(const char* path, std::uint32_t* record) = 0;
  virtual std::int32_t OpenForFileHandle(void* fileHandle, std::uint32_t* record) = 0;
  virtual std::int32_t Clone(std::uint32_t record, std::uint32_t* clone) = 0;
  virtual std::int32_t Close(std::uint32_t record) = 0;
  virtual std::int32_t PrepareToPlay(std::uint32_t record) = 0;
  // Fills the record (its dataHandlerRecord already set) from the movie
  // data at offset: its header, media and layout.
  virtual std::int32_t ReadMovie(MovieRecord& movie, std::uint32_t offset) = 0;
};

MovieFileServices& CurrentMovieFileServices();
// Installs a table (null puts the default back); returns the previous one.
MovieFileServices* InstallMovieFileServices(MovieFileServices* services);

}  // namespace cincore
