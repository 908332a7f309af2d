#include "user/windows/process_windows.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "desktop/desktop_identity.h"
#include "desktop/wake_relay.h"
#include "platform/lock_order.h"
#include "platform/unique_fd.h"
#include "platform/unix_socket_address.h"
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
// messages, and a starting one once it has shown its first window; a
// socket nobody listens on any more refuses the connection at once, so a
// program that is gone costs no wait. The answers of all are waited for a
// few seconds at most: a program that stopped answering (frozen, or stuck
// before it shows its window) must not keep a later copy waiting unseen.
// Such a program counts as there, as the window of a program that does
// not respond would be found.
constexpr std::chrono::milliseconds kAnswerWait{5000};
// How often a wait for an answer looks whether a signal asked the program
// to stop waiting (the signal may land on another thread).
constexpr std::chrono::milliseconds kSignalLook{50};
constexpr std::chrono::milliseconds kRequestWait{200};
// How often a wait for the order's lock tries it again.
constexpr std::chrono::milliseconds kLockLook{10};
// Questions a starting program keeps for later; past that it answers at once.
constexpr std::size_t kMaxHeldQuestions = 16;
constexpr std::size_t kMaxLine = 1024;
constexpr std::chrono::milliseconds kLookInterval{5};

struct ForeignWindow {
  pid_t pid;
  unsigned long long remote;  // 0 when the program did not answer
};

// A question a starting program answers once it has shown its first window.
struct HeldQuestion {
  platform::UniqueFd asker;
  std::string request;
};

struct Offer {
  // A leaf: held only around the offer's own fields, never across a call.
  platform::RankedMutex mutex{platform::LockRank::kPeerWindows};
  int listener = -1;
  DWORD thread = 0;
  bool announced = false;  // tried once, even when it failed
  bool shown = false;      // a top-level window of this program was shown
  std::string path;
  // While no window is shown: the file that says so, and this program's
  // place in the order programs announced themselves in.
  std::string startingMark;
  std::optional<std::uint64_t> ticket;
  std::vector<ForeignWindow> foreign;
  std::vector<HeldQuestion> held;

  ~Offer() {
    if (!startingMark.empty()) unlink(startingMark.c_str());
    if (listener < 0) return;
    close(listener);
    unlink(path.c_str());
  }
};

Offer& TheOffer() {
  static Offer offer;
  return offer;
}

bool IsPrivateFolder(const std::string& folder, bool create) {
  if (create) mkdir(folder.c_str(), 0700);
  struct stat info {};
  return lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == getuid() &&
         (info.st_mode & 077) == 0;
}

// The user's folder of the desktops' folders.
std::string UserFolder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  return std::string(runtime != nullptr && runtime[0] == '/' ? runtime : "/tmp") + "/velmor-windows-" +
         std::to_string(getuid());
}

// The user's private folder of sockets for the desktop this program's
// windows go to: a window search finds the windows of one desktop only.
// Empty when it is not private (not a folder of the user's own, or open to
// others).
std::string Folder(bool create) {
  const std::string user = UserFolder();
  if (!IsPrivateFolder(user, create)) return {};
  const std::string folder = user + "/" + platform::desktop::DesktopIdentity();
  return IsPrivateFolder(folder, create) ? folder : std::string();
}

// This program cannot make itself known: a copy started later on this
// desktop would not find it and would run a game of its own beside it. The
// player is told why, once.
void SayOthersCannotFindThisOne(const std::string& why) {
  std::fprintf(stderr,
               "%s: a copy of the program started later on this display will not find this one, and will run "
               "beside it: %s\n",
               program_invocation_short_name, why.c_str());
}

std::string StartingMarkOf(const std::string& folder, const std::string& pid) {
  return folder + "/" + pid + ".starting";
}

// The next place in the order programs announce themselves in, counted in
// the order file, which the caller holds locked (exclusively) until it has
// made itself known: a program that looks after that sees it, and one it
// did not see comes later in the order.
std::optional<std::uint64_t> TakeTicket(int order) {
  char text[32] = {};
  const ssize_t got = pread(order, text, sizeof text - 1, 0);
  const std::uint64_t last = got > 0 ? std::strtoull(text, nullptr, 10) : 0;
  const std::string next = std::to_string(last + 1);
  if (pwrite(order, next.data(), next.size(), 0) != static_cast<ssize_t>(next.size())) return std::nullopt;
  if (ftruncate(order, static_cast<off_t>(next.size())) != 0) return std::nullopt;
  return last + 1;
}

// The place of a program that has shown no window yet; none when it has.
std::optional<std::uint64_t> StartingTicketOf(const std::string& folder, const std::string& pid) {
  platform::UniqueFd mark(open(StartingMarkOf(folder, pid).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
  if (!mark) return std::nullopt;
  char text[32] = {};
  const ssize_t got = read(mark.get(), text, sizeof text - 1);
  char* end = nullptr;
  const std::uint64_t ticket = std::strtoull(text, &end, 10);
  // A mark that cannot be read still says the program is starting.
  if (got <= 0 || end == text) return std::uint64_t{0};
  return ticket;
}

bool WriteMark(const std::string& path, std::uint64_t ticket) {
  platform::UniqueFd mark(open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600));
  const std::string text = std::to_string(ticket);
  return mark && write(mark.get(), text.data(), text.size()) == static_cast<ssize_t>(text.size());
}

bool SameUser(int fd) {
  ucred peer{};
  socklen_t size = sizeof peer;
  return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == getuid();
}

using Clock = std::chrono::steady_clock;

// How long a look at the other programs waits, for the order's lock and
// for their answers, in all: until its deadline, or until a signal asks
// for the program's attention (Ctrl+C), counted from when the look began,
// so that one that comes between two waits ends the next.
struct LookBound {
  Clock::time_point deadline;
  std::uint64_t signals;

  static LookBound FromNow() { return {Clock::now() + kAnswerWait, platform::desktop::SignalsSoFar()}; }
  bool Interrupted() const { return platform::desktop::SignalsSoFar() != signals; }
};

enum class LineEnd { kLine, kClosed, kTimedOut, kInterrupted };

// One line, up to kMaxLine bytes, before the deadline; within a look's
// bound, a signal ends the wait too.
LineEnd ReadLine(int fd, Clock::time_point deadline, std::string* line, const LookBound* look = nullptr) {
  line->clear();
  while (line->size() < kMaxLine) {
    pollfd ready{fd, POLLIN, 0};
    for (;;) {
      if (look != nullptr && look->Interrupted()) return LineEnd::kInterrupted;
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
      const auto slice = look != nullptr ? std::min(left, kSignalLook) : left;
      const int got = poll(&ready, 1, static_cast<int>(std::max<std::int64_t>(slice.count(), 0)));
      if (got > 0) break;
      if (got < 0 && errno != EINTR) return LineEnd::kClosed;
      if (got == 0 && left <= slice) return LineEnd::kTimedOut;
    }
    char c = 0;
    const ssize_t got = read(fd, &c, 1);
    if (got <= 0) return LineEnd::kClosed;
    if (c == '\n') return LineEnd::kLine;
    line->push_back(c);
  }
  return LineEnd::kClosed;
}

enum class Locking { kTaken, kNotTaken, kInterrupted };

// A lock of the file (flock's operation) taken within the look's bound. A
// program that holds it while it makes itself known and stops there
// (frozen, or stopped from its terminal) must not keep a later copy waiting
// unseen.
Locking LockWithin(int fd, int operation, const LookBound& look) {
  for (;;) {
    if (flock(fd, operation | LOCK_NB) == 0) return Locking::kTaken;
    if (errno != EWOULDBLOCK && errno != EINTR) return Locking::kNotTaken;
    if (look.Interrupted()) return Locking::kInterrupted;
    if (Clock::now() >= look.deadline) return Locking::kNotTaken;
    std::this_thread::sleep_for(kLockLook);
  }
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

// What asking the program behind a socket came to.
struct Reply {
  enum Kind {
    kAnswered,     // text holds the answer
    kNone,         // no program there, or it ended meanwhile
    kSilent,       // there, but no answer before the deadline
    kInterrupted,  // a signal asked the program to stop waiting
  } kind = kNone;
  std::string text;
};

Reply Ask(const std::string& path, const std::string& request, const LookBound& look) {
  const platform::UnixSocketAddress address(path);
  if (!address.Usable()) return {};
  platform::UniqueFd fd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (fd.get() < 0) return {};
  if (connect(fd.get(), address.get(), address.size()) != 0) {
    // Nobody answers there any more: a program that ended without clearing up.
    if (errno == ECONNREFUSED) {
      unlink(path.c_str());
      unlink((path + ".starting").c_str());
    }
    return {};
  }
  if (!SameUser(fd.get()) || !WriteAll(fd.get(), request + "\n")) return {};
  // The program is there; only its answer may be slow. When it ends
  // meanwhile, the connection is reset and the read ends at once.
  Reply reply;
  switch (ReadLine(fd.get(), look.deadline, &reply.text, &look)) {
    case LineEnd::kLine:
      reply.kind = Reply::kAnswered;
      break;
    case LineEnd::kClosed:
      reply.kind = Reply::kNone;
      break;
    case LineEnd::kTimedOut:
      reply.kind = Reply::kSilent;
      break;
    case LineEnd::kInterrupted:
      reply.kind = Reply::kInterrupted;
      break;
  }
  return reply;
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

namespace {

// Makes this program known to the others of its desktop, once: from then
// on a starting copy of it finds this one, even before it shows a window.
// Called without the offer's lock: the files and the lock of the order
// are waited for outside it. False when a signal asked the program to stop
// meanwhile.
bool Announce(Offer& offer, DWORD thread, const LookBound& look) {
  bool shown = false;
  {
    std::lock_guard lock(offer.mutex);
    if (offer.announced) return true;
    offer.announced = true;
    offer.thread = thread;
    shown = offer.shown;
  }
  const std::string folder = Folder(true);
  if (folder.empty()) {
    SayOthersCannotFindThisOne("no private folder of the user's own for it (" + UserFolder() + ")");
    return true;
  }
  const std::string pid = std::to_string(getpid());
  const std::string path = folder + "/" + pid;
  const platform::UnixSocketAddress address(path);
  if (!address.Usable()) {
    SayOthersCannotFindThisOne(path + ": " + std::strerror(errno));
    return true;
  }
  // Held until this program is known.
  platform::UniqueFd order(open((folder + "/order").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
  const Locking locked = order ? LockWithin(order.get(), LOCK_EX, look) : Locking::kNotTaken;
  if (locked == Locking::kInterrupted) return false;
  const std::optional<std::uint64_t> ticket =
      locked == Locking::kTaken ? TakeTicket(order.get()) : std::optional<std::uint64_t>();
  if (!ticket) {
    SayOthersCannotFindThisOne(
        folder + "/order: " +
        (order && locked == Locking::kNotTaken ? "another copy holds it and does not answer" : std::strerror(errno)));
    return true;
  }
  // The mark goes first: a program that sees the socket knows whether this
  // one is still starting.
  const std::string mark = shown ? std::string() : StartingMarkOf(folder, pid);
  if (!mark.empty() && !WriteMark(mark, *ticket)) {
    SayOthersCannotFindThisOne(mark + ": " + std::strerror(errno));
    return true;
  }
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  unlink(path.c_str());
  if (fd < 0 || bind(fd, address.get(), address.size()) != 0 || listen(fd, 8) != 0) {
    SayOthersCannotFindThisOne(path + ": " + std::strerror(errno));
    if (fd >= 0) close(fd);
    if (!mark.empty()) unlink(mark.c_str());
    return true;
  }
  {
    std::lock_guard lock(offer.mutex);
    offer.listener = fd;  // closed by the offer
    offer.path = path;
    offer.ticket = ticket;
    // A window shown meanwhile: the program is starting no more.
    if (offer.shown && !mark.empty()) unlink(mark.c_str());
    else offer.startingMark = mark;
  }
  // A question wakes the thread however long it would sleep.
  platform::desktop::WakeOnConnection(fd);
  return true;
}

struct Peer {
  std::string pid;
  // Its place in the order, while it shows no window yet.
  std::optional<std::uint64_t> startingTicket;
};

// The other programs of the folder, read under a shared lock of the order
// file: none is caught between taking its place and making itself known.
// A program that holds the lock past the deadline has stopped there; the
// folder is read as it stands, where that program is there or not yet.
// None when a signal asked the program to stop meanwhile.
std::optional<std::vector<Peer>> PeersOf(const std::string& folder, const LookBound& look) {
  platform::UniqueFd order(open((folder + "/order").c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
  if (order && LockWithin(order.get(), LOCK_SH, look) == Locking::kInterrupted) return std::nullopt;
  std::vector<Peer> peers;
  DIR* listing = opendir(folder.c_str());
  if (listing == nullptr) return peers;
  const std::string self = std::to_string(getpid());
  while (const dirent* entry = readdir(listing)) {
    const std::string name = entry->d_name;
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos || name == self) continue;
    struct stat info {};
    const std::string path = folder + "/" + name;
    if (lstat(path.c_str(), &info) != 0 || !S_ISSOCK(info.st_mode) || info.st_uid != getuid()) continue;
    peers.push_back(Peer{name, StartingTicketOf(folder, name)});
  }
  closedir(listing);
  return peers;
}

// A question to answer at once, or one a program that shows no window yet
// keeps until it does: a copy starting after this one asks whether this
// one has its window, which is not there yet.
bool AnswersNow(const std::string& request, bool shown) { return shown || request.rfind("find\t", 0) != 0; }

}  // namespace

void OfferWindowsToOtherProcesses() {
  // Asked outside the offer's lock: a thread's first id is handed out
  // under a lock of its own.
  const DWORD thread = GetCurrentThreadId();
  Offer& offer = TheOffer();
  {
    std::lock_guard lock(offer.mutex);
    offer.shown = true;
    if (!offer.startingMark.empty()) unlink(offer.startingMark.c_str());
    offer.startingMark.clear();
  }
  Announce(offer, thread, LookBound::FromNow());
}

bool AnswerOtherProcesses(std::uint64_t monotonicMs) {
  // A peer's question is rare and the peer waits for the answer: looking
  // every few milliseconds answers it promptly without a system call
  // for every message the program takes.
  // Initial-exec as the thread id: read on every look at the queue.
  thread_local std::uint64_t nextLookMs [[gnu::tls_model("initial-exec")]] = 0;
  // A connection seen waiting is taken at once: the thread was woken for it.
  if (monotonicMs < nextLookMs && !platform::desktop::ConnectionSeen()) return false;
  nextLookMs = monotonicMs + static_cast<std::uint64_t>(kLookInterval.count());
  const DWORD thread = GetCurrentThreadId();
  Offer& offer = TheOffer();
  int listener = -1;
  std::vector<HeldQuestion> ready;
  {
    std::lock_guard lock(offer.mutex);
    if (offer.listener < 0 || offer.thread != thread) return false;
    listener = offer.listener;
    if (offer.shown) ready.swap(offer.held);
  }
  // Kept questions first: they came before any that waits behind them.
  for (const HeldQuestion& question : ready) WriteAll(question.asker.get(), Answer(question.request) + "\n");
  // A connection is taken only when one was seen waiting: taking one makes
  // a socket even when none waits.
  if (!platform::desktop::ConnectionSeen()) return !ready.empty();
  for (bool asked = !ready.empty();; asked = true) {
    platform::UniqueFd peer(accept4(listener, nullptr, nullptr, SOCK_CLOEXEC));
    if (peer.get() < 0) {
      // All taken: the next connection wakes the thread again.
      platform::desktop::WatchConnectionsAgain();
      return asked;
    }
    if (!SameUser(peer.get())) continue;
    std::string line;
    if (ReadLine(peer.get(), Clock::now() + kRequestWait, &line) != LineEnd::kLine) continue;
    std::optional<std::string> request = std::move(line);
    {
      std::lock_guard lock(offer.mutex);
      if (!AnswersNow(*request, offer.shown) && offer.held.size() < kMaxHeldQuestions) {
        offer.held.push_back(HeldQuestion{std::move(peer), std::move(*request)});
        continue;
      }
    }
    WriteAll(peer.get(), Answer(*request) + "\n");
  }
}

HWND FindWindowInOtherProcesses(LPCSTR className, LPCSTR windowName) {
  const DWORD thread = GetCurrentThreadId();
  Offer& offer = TheOffer();
  // One bound for the whole look: the order's lock and the answers.
  const LookBound look = LookBound::FromNow();
  // Asked to stop (Ctrl+C): nothing found, and the program ends.
  if (!Announce(offer, thread, look)) return nullptr;
  bool shown = false;
  std::optional<std::uint64_t> ticket;
  {
    std::lock_guard lock(offer.mutex);
    shown = offer.shown;
    ticket = offer.ticket;
  }
  const std::string folder = Folder(false);
  if (folder.empty()) return nullptr;
  const std::optional<std::vector<Peer>> peers = PeersOf(folder, look);
  if (!peers) return nullptr;
  const std::string request = "find\t" + Field(className) + "\t" + Field(windowName);
  std::optional<pid_t> silent;
  const auto foreign = [&offer](pid_t pid, unsigned long long remote) {
    std::lock_guard lock(offer.mutex);
    offer.foreign.push_back(ForeignWindow{pid, remote});
    return reinterpret_cast<HWND>(kForeignBit | offer.foreign.size());
  };
  for (const Peer& peer : *peers) {
    const std::string path = folder + "/" + peer.pid;
    // A program that shows no window yet answers once it does. Of two
    // starting programs only the later asks the earlier, so they never
    // wait for each other; a program with windows asks none that is
    // starting, whose windows are not there to be found yet.
    if (peer.startingTicket && (shown || (ticket && *peer.startingTicket >= *ticket))) continue;
    const Reply reply = Ask(path, request, look);
    // Asked to stop (Ctrl+C): nothing found, and the program ends.
    if (reply.kind == Reply::kInterrupted) return nullptr;
    if (reply.kind == Reply::kSilent && !silent) silent = static_cast<pid_t>(std::stol(peer.pid));
    if (reply.kind != Reply::kAnswered) continue;
    char* end = nullptr;
    const unsigned long long remote = std::strtoull(reply.text.c_str(), &end, 10);
    if (end == reply.text.c_str() || *end != '\0' || remote == 0 || (remote & kForeignBit) != 0) continue;
    return foreign(static_cast<pid_t>(std::stol(peer.pid)), remote);
  }
  // A program that did not answer may have the window: it is there.
  return silent ? foreign(*silent, 0) : nullptr;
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
  // A program that did not answer is not asked again.
  if (target.remote == 0) return false;
  const std::string folder = Folder(false);
  if (folder.empty()) return false;
  const Reply reply =
      Ask(folder + "/" + std::to_string(target.pid), "raise\t" + std::to_string(target.remote), LookBound::FromNow());
  return reply.kind == Reply::kAnswered && reply.text == "1";
}

}  // namespace platform::user
