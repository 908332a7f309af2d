// Another copy of a program, as the window search across programs meets
// it: a socket of its own in the folder where the programs of this user on
// one desktop make themselves known, answered (or not) by the test.
#pragma once

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/unique_fd.h"
#include "platform/unix_socket_address.h"

namespace platform::test_support {

// The private folder where programs of this user show on one desktop offer
// their windows; each test program has a runtime folder of its own. Test
// programs show their windows on no desktop.
inline std::string PeerWindowsFolder(const std::string& desktop = "headless") {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  const std::string user =
      std::string(runtime != nullptr ? runtime : "/tmp") + "/velmor-windows-" + std::to_string(getuid());
  mkdir(user.c_str(), 0700);
  const std::string folder = user + "/" + desktop;
  mkdir(folder.c_str(), 0700);
  return folder;
}

// Another program's socket in that folder, named by a number that is not
// this process's id, as a running copy of the game would offer it.
class PeerWindowsSocket {
 public:
  explicit PeerWindowsSocket(int number, const std::string& desktop = "headless")
      : path_(PeerWindowsFolder(desktop) + "/" + std::to_string(getpid() + number)),
        listener_(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    const UnixSocketAddress address(path_);
    unlink(path_.c_str());
    bound_ = address.Usable() && bind(listener_.get(), address.get(), address.size()) == 0 &&
             listen(listener_.get(), 4) == 0;
  }
  ~PeerWindowsSocket() { unlink(path_.c_str()); }
  PeerWindowsSocket(const PeerWindowsSocket&) = delete;
  PeerWindowsSocket& operator=(const PeerWindowsSocket&) = delete;

  bool Bound() const { return bound_; }
  const std::string& Path() const { return path_; }
  // The program ends without clearing up: the socket file stays behind. A
  // wait for the next question ends too.
  void StopListening() { shutdown(listener_.get(), SHUT_RDWR); }

  // The next asker's connection; none once the program stopped listening.
  UniqueFd Accept() { return UniqueFd(accept4(listener_.get(), nullptr, nullptr, SOCK_CLOEXEC)); }

 private:
  std::string path_;
  UniqueFd listener_;
  bool bound_ = false;
};

}  // namespace platform::test_support
