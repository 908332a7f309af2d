// A cooperative thread's stack: a mapping with one page below it left
// without access, so that running off the bottom faults at once instead of
// overwriting whatever lies below. A few stacks of the least size that are
// let go are kept, mapped, for the next ones made on the same Windows
// thread: a new stack may hold what an ended thread left there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace vorlak::threads {

class ThreadStack {
 public:
  // Every stack gets at least this much, whatever was asked: the engine's
  // threads were sized for 32-bit frames, and ours are wider.
  static constexpr std::size_t kMinimumBytes = 256 * 1024;
  // Larger requests are refused rather than mapped.
  static constexpr std::uint64_t kMaximumBytes = 64 * 1024 * 1024;
  // How many stacks of the least size a Windows thread keeps for its next.
  static constexpr std::size_t kMostKept = 8;

  // requestedBytes is a minimum; it is rounded up to whole pages. Null when
  // the request is too large or the address space cannot be had.
  static std::unique_ptr<ThreadStack> Create(std::uint64_t requestedBytes);

  ~ThreadStack();
  ThreadStack(const ThreadStack&) = delete;
  ThreadStack& operator=(const ThreadStack&) = delete;

  // The lowest usable address; the guard page lies just below it.
  void* Bottom() const { return usable_; }
  std::size_t Size() const { return usableBytes_; }
  void* Guard() const { return reservation_; }

 private:
  ThreadStack(void* reservation, void* usable, std::size_t usableBytes)
      : reservation_(reservation), usable_(usable), usableBytes_(usableBytes) {}

  void* reservation_;  // released whole, so its size need not be kept
  void* usable_;
  std::size_t usableBytes_;
};

}  // namespace vorlak::threads
