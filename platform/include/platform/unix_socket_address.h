// The address of a Unix socket that is a file, whatever the length of its
// path. An address holds 107 bytes of path, and a runtime folder deep in the
// file system is longer: such a socket is reached through its folder, kept
// open as long as the address, by the short name /proc/self/fd/N/NAME,
// which the kernel resolves through that folder. The socket stays where
// its path says, for whoever lists or removes it.
#pragma once

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <cstring>
#include <string>

#include "platform/unique_fd.h"

namespace platform {

class UnixSocketAddress {
 public:
  explicit UnixSocketAddress(const std::string& path) {
    if (Fits(path)) {
      Set(path);
      return;
    }
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos || slash == 0) return;
    folder_ = UniqueFd(open(path.substr(0, slash).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!folder_) return;
    const std::string throughFolder = "/proc/self/fd/" + std::to_string(folder_.get()) + path.substr(slash);
    if (Fits(throughFolder)) Set(throughFolder);
  }

  // False when the socket's folder cannot be opened (nor the path used as
  // it stands).
  bool Usable() const { return address_.sun_family == AF_UNIX; }
  const sockaddr* get() const { return reinterpret_cast<const sockaddr*>(&address_); }
  socklen_t size() const { return sizeof address_; }

 private:
  static bool Fits(const std::string& path) { return path.size() < sizeof(sockaddr_un{}.sun_path); }
  void Set(const std::string& path) {
    address_.sun_family = AF_UNIX;
    std::memcpy(address_.sun_path, path.c_str(), path.size() + 1);
  }

  sockaddr_un address_{};
  UniqueFd folder_;
};

}  // namespace platform
