// What the user-data lists need of the rest of the movie library: reading a
// movie's file through its data-handler record, and the calling client's
// error record. The library installs its own table when it starts; until
// then (and in tests that install none) the default one serves: nothing
// can be read and errors are only returned.
#pragma once

#include <cstdint>

namespace movielib::core {

class UserDataServices {
 public:
  virtual ~UserDataServices() = default;
  // Reads byteCount bytes at fileOffset of the file behind the data-handler
  // record into destination; true when all of them were read. A failing
  // handler's own error is recorded by the reader.
  virtual bool ReadMovieData(std::uint32_t dataHandlerRecord, void* destination, std::uint32_t fileOffset,
                             std::uint32_t byteCount) = 0;
  // Keeps a non-zero code as the calling client's error; returns the code.
  virtual std::int16_t RecordError(std::int16_t code) = 0;
};

// The table in force: the installed one, else the default.
UserDataServices& CurrentUserDataServices();
// Installs a table (null puts the default back); returns the previous one.
UserDataServices* InstallUserDataServices(UserDataServices* services);

class ScopedUserDataServices {
 public:
  explicit ScopedUserDataServices(UserDataServices& services) : previous_(InstallUserDataServices(&services)) {}
  ~ScopedUserDataServices() { InstallUserDataServices(previous_); }
  ScopedUserDataServices(const ScopedUserDataServices&) = delete;
  ScopedUserDataServices& operator=(const ScopedUserDataServices&) = delete;

 private:
  UserDataServices* previous_;
};

}  // namespace movielib::core
