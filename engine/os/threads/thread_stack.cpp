#include "os/threads/thread_stack.h"

#include <algorithm>
#include <array>

#include "os/threads/fiber_sanitizer.h"
#include "win/kernel.h"

namespace vorlak::threads {
namespace {

std::size_t PageBytes() {
  SYSTEM_INFO info{};
  GetSystemInfo(&info);
  return info.dwPageSize != 0 ? info.dwPageSize : 4096;
}

struct Mapping {
  void* reservation;
  void* usable;
};

// Stacks of the least size let go on this Windows thread, kept for its next
// threads. A wave sound's refill thread comes and goes with the sound,
// several at each card change: mapping its stack, faulting in its first
// page and unmapping it again (the kernel then interrupts every other core
// that runs the process, to drop the mapping from its address cache) cost
// more than the rest of the sound's open and close.
class SpareStacks {
 public:
  ~SpareStacks() {
    for (std::size_t i = 0; i < count_; ++i) VirtualFree(spares_[i].reservation, 0, MEM_RELEASE);
    count_ = 0;
    Gone() = true;
  }

  // Null when this thread keeps none (or has ended).
  static SpareStacks* OfThisThread() {
    if (Gone()) return nullptr;
    thread_local SpareStacks spares;
    return &spares;
  }

  bool Take(Mapping* mapping) {
    if (count_ == 0) return false;
    *mapping = spares_[--count_];
    return true;
  }
  bool Keep(const Mapping& mapping) {
    if (count_ == spares_.size()) return false;
    spares_[count_++] = mapping;
    return true;
  }

 private:
  // Set as the thread's spares go at its end: a stack let go later (a
  // thread deleted by a destructor that runs after them) is unmapped.
  static bool& Gone() {
    thread_local bool gone = false;
    return gone;
  }

  std::array<Mapping, ThreadStack::kMostKept> spares_{};
  std::size_t count_ = 0;
};

}  // namespace

std::unique_ptr<ThreadStack> ThreadStack::Create(std::uint64_t requestedBytes) {
  if (requestedBytes > kMaximumBytes) return nullptr;
  const std::size_t page = PageBytes();
  const std::size_t rounded = (static_cast<std::size_t>(requestedBytes) + page - 1) / page * page;
  const std::size_t usableBytes = std::max(rounded, kMinimumBytes);
  const std::size_t reservedBytes = usableBytes + page;

  Mapping spare{};
  if (SpareStacks* spares = SpareStacks::OfThisThread();
      usableBytes == kMinimumBytes && spares != nullptr && spares->Take(&spare)) {
    return std::unique_ptr<ThreadStack>(new ThreadStack(spare.reservation, spare.usable, usableBytes));
  }
  void* reservation = VirtualAlloc(nullptr, reservedBytes, MEM_RESERVE, PAGE_NOACCESS);
  if (reservation == nullptr) return nullptr;
  void* usable = static_cast<char*>(reservation) + page;
  if (VirtualAlloc(usable, usableBytes, MEM_COMMIT, PAGE_READWRITE) == nullptr) {
    VirtualFree(reservation, 0, MEM_RELEASE);
    return nullptr;
  }
  return std::unique_ptr<ThreadStack>(new ThreadStack(reservation, usable, usableBytes));
}

ThreadStack::~ThreadStack() {
  fiber::Unpoison(usable_, usableBytes_);
  SpareStacks* spares = SpareStacks::OfThisThread();
  if (usableBytes_ == kMinimumBytes && spares != nullptr && spares->Keep({reservation_, usable_})) return;
  VirtualFree(reservation_, 0, MEM_RELEASE);
}

}  // namespace vorlak::threads
