#include "user/windows/process_windows.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/lock_order.h"
#include "platform/unique_fd.h"
#include "user/windows/names.h"
#include "user/windows/user_state.h"
#include "win/kernel.h"
#include "win/user.h"

namespace platform::user {
namespace {

// Handles of other programs' windows carry this bit; no handle of the
// window manager's table has it.
constexpr std::uintptr_t kForeignBit = std::uintptr_t{1} << 62;
// A program that holds a listening socket is there: a connection to it is
// taken at once, even while the program is busy. It answers between its
// messages, which can be many seconds apart on a loaded machine (a game
// loading its first scene), so its answer is waited for generously. A
// socket nobody listens on any more refuses the connection at once, so a
// program that is gone costs no wait.
constexpr int kPresentPeerAnswerWaitMs = 20000;
constexpr int kRequestWaitMs = 200;
constexpr std::size_t kMaxLine = 1024;
constexpr std::chrono::milliseconds kLookInterval{5};

struct ForeignWindow {
  pid_t pid;
  unsigned long long remote;
};

struct Offer {
  // A leaf: held only around the offer's own fields, never across a call.
  platform::RankedMutex mutex{platform::LockRank::kPeerWindows};
  int listener = -1;
  DWORD thread = 0;
  std::string path;
  std::vector<ForeignWindow> foreign;

  ~Offer() {
    if (listener < 0) return;
    close(listener);
    unlink(path.c_str());
  }
};

Offer& TheOffer() {
  static Offer offer;
  return offer;
}

// The user's private folder of sockets; empty when it is not private (not
// a folder of the user's own, or open to others).
std::string Folder(bool create) {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  const std::string folder =
      std::string(runtime != nullptr && runtime[0] == '/' ? runtime : "/tmp") + "/velmor-windows-" +
      std::to_string(getuid());
  if (create) mkdir(folder.c_str(), 0700);
  struct stat info {};
  if (lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != getuid() ||
      (info.st_mode & 077) != 0) {
    return {};
  }
  return folder;
}

bool AddressOf(const std::string& path, sockaddr_un* address) {
  if (path.size() >= sizeof address->sun_path) return false;
  *address = sockaddr_un{};
  address->sun_family = AF_UNIX;
  std::memcpy(address->sun_path, path.c_str(), path.size() + 1);
  return true;
}

bool SameUser(int fd) {
  ucred peer{};
  socklen_t size = sizeof peer;
  return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == getuid();
}

// One line, up to kMaxLine bytes, within the wait.
std::optional<std::string> ReadLine(int fd, int waitMs) {
  std::string line;
  while (line.size() < kMaxLine) {
    pollfd ready{fd, POLLIN, 0};
    if (poll(&ready, 1, waitMs) <= 0) return std::nullopt;
    char c = 0;
    const ssize_t got = read(fd, &c, 1);
    if (got <= 0) return std::nullopt;
    if (c == '\n') return line;
    line.push_back(c);
  }
  return std::nullopt;
}

bool WriteAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t wrote = send(fd, text.data() + done, text.size() - done, MSG_NOSIGNAL);
    if (wrote <= 0) return false;
    done += static_cast<std::size_t>(wrote);
  }
  return true;
}

// "1name" for a name, "0" for none; names cannot hold tabs or line ends.
std::string Field(LPCSTR text) {
  if (text == nullptr) return "0";
  if (IsIntegerAtom(text)) return "0";
  std::string field = "1";
  for (const char* c = text; *c != '\0'; ++c) field.push_back(*c == '\t' || *c == '\n' ? ' ' : *c);
  return field;
}

std::optional<std::string> Unfield(const std::string& field) {
  if (field.empty() || field[0] == '0') return std::nullopt;
  return field.substr(1);
}

// Asks the program behind the socket; its answer, or nothing (no program
// there, it ended meanwhile, or it gave no answer within the generous wait).
std::optional<std::string> Ask(const std::string& path, const std::string& request) {
  sockaddr_un address{};
  if (!AddressOf(path, &address)) return std::nullopt;
  platform::UniqueFd fd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (fd.get() < 0) return std::nullopt;
  if (connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    // Nobody answers there any more: a program that ended without clearing up.
    if (errno == ECONNREFUSED) unlink(path.c_str());
    return std::nullopt;
  }
  if (!SameUser(fd.get()) || !WriteAll(fd.get(), request + "\n")) return std::nullopt;
  // The program is there; only its answer may be slow. When it ends
  // meanwhile, the connection is reset and the read ends at once.
  return ReadLine(fd.get(), kPresentPeerAnswerWaitMs);
}

std::string Answer(const std::string& request) {
  const std::size_t tab = request.find('\t');
  const std::string verb = request.substr(0, tab);
  const std::string rest = tab == std::string::npos ? std::string() : request.substr(tab + 1);
  if (verb == "find") {
    const std::size_t split = rest.find('\t');
    if (split == std::string::npos) return "0";
    const std::optional<std::string> className = Unfield(rest.substr(0, split));
    const std::optional<std::string> title = Unfield(rest.substr(split + 1));
    // Only this program's own windows: a question never travels further.
    HWND found = FindLocalWindow(className ? className->c_str() : nullptr, title ? title->c_str() : nullptr);
    return std::to_string(reinterpret_cast<std::uintptr_t>(found));
  }
  if (verb == "raise") {
    char* end = nullptr;
    const unsigned long long value = std::strtoull(rest.c_str(), &end, 10);
    const auto window = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(value));
    if (end == rest.c_str() || *end != '\0' || (value & kForeignBit) != 0 || !IsWindow(window) ||
        GetParent(window) != nullptr) {
      return "0";
    }
    ShowWindow(window, SW_SHOWNORMAL);
    SetForegroundWindow(window);
    return "1";
  }
  return "0";
}

}  // namespace

void OfferWindowsToOtherProcesses() {
  Offer& offer = TheOffer();
  std::lock_guard lock(offer.mutex);
  if (offer.listener >= 0 || offer.thread != 0) return;
  offer.thread = GetCurrentThreadId();  // tried once, even when it fails
  const std::string folder = Folder(true);
  if (folder.empty()) return;
  const std::string path = folder + "/" + std::to_string(getpid());
  sockaddr_un address{};
  if (!AddressOf(path, &address)) return;
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return;
  unlink(path.c_str());
  if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || listen(fd, 8) != 0) {
    close(fd);
    return;
  }
  offer.listener = fd;
  offer.path = path;
}

bool AnswerOtherProcesses(std::uint64_t monotonicMs) {
  // A peer's question is rare and the peer waits for the answer: looking
  // every few milliseconds answers it promptly without a system call
  // for every message the program takes.
  // Initial-exec as the thread id: read on every look at the queue.
  thread_local std::uint64_t nextLookMs [[gnu::tls_model("initial-exec")]] = 0;
  if (monotonicMs < nextLookMs) return false;
  nextLookMs = monotonicMs + static_cast<std::uint64_t>(kLookInterval.count());
  Offer& offer = TheOffer();
  int listener = -1;
  {
    std::lock_guard lock(offer.mutex);
    if (offer.listener < 0 || offer.thread != GetCurrentThreadId()) return false;
    listener = offer.listener;
  }
  for (bool asked = false;; asked = true) {
    platform::UniqueFd peer(accept4(listener, nullptr, nullptr, SOCK_CLOEXEC));
    if (peer.get() < 0) return asked;
    if (!SameUser(peer.get())) continue;
    const std::optional<std::string> request = ReadLine(peer.get(), kRequestWaitMs);
    if (!request) continue;
    WriteAll(peer.get(), Answer(*request) + "\n");
  }
}

HWND FindWindowInOtherProcesses(LPCSTR className, LPCSTR windowName) {
  const std::string folder = Folder(false);
  if (folder.empty()) return nullptr;
  std::vector<std::string> peers;
  if (DIR* listing = opendir(folder.c_str())) {
    while (const dirent* entry = readdir(listing)) {
      const std::string name = entry->d_name;
      if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
      if (name == std::to_string(getpid())) continue;
      peers.push_back(name);
    }
    closedir(listing);
  }
  const std::string request = "find\t" + Field(className) + "\t" + Field(windowName);
  for (const std::string& peer : peers) {
    const std::string path = folder + "/" + peer;
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0 || !S_ISSOCK(info.st_mode) || info.st_uid != getuid()) continue;
    const std::optional<std::string> answer = Ask(path, request);
    if (!answer) continue;
    char* end = nullptr;
    const unsigned long long remote = std::strtoull(answer->c_str(), &end, 10);
    if (end == answer->c_str() || *end != '\0' || remote == 0 || (remote & kForeignBit) != 0) continue;
    Offer& offer = TheOffer();
    std::lock_guard lock(offer.mutex);
    offer.foreign.push_back(ForeignWindow{static_cast<pid_t>(std::stol(peer)), remote});
    return reinterpret_cast<HWND>(kForeignBit | offer.foreign.size());
  }
  return nullptr;
}

bool IsForeignWindow(HWND window) {
  const auto value = reinterpret_cast<std::uintptr_t>(window);
  if ((value & kForeignBit) == 0) return false;
  Offer& offer = TheOffer();
  std::lock_guard lock(offer.mutex);
  const std::uintptr_t index = value & ~kForeignBit;
  return index >= 1 && index <= offer.foreign.size();
}

bool RaiseForeignWindow(HWND window) {
  if (!IsForeignWindow(window)) return false;
  ForeignWindow target{};
  {
    Offer& offer = TheOffer();
    std::lock_guard lock(offer.mutex);
    target = offer.foreign[(reinterpret_cast<std::uintptr_t>(window) & ~kForeignBit) - 1];
  }
  const std::string folder = Folder(false);
  if (folder.empty()) return false;
  const std::optional<std::string> answer =
      Ask(folder + "/" + std::to_string(target.pid), "raise\t" + std::to_string(target.remote));
  return answer && *answer == "1";
}

}  // namespace platform::user
