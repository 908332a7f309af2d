#include "os/threads/thread_stack.h"

#include <algorithm>

#include "os/threads/fiber_sanitizer.h"
#include "win/kernel.h"

namespace vorlak::threads {
namespace {

std::size_t PageBytes() {
  SYSTEM_INFO info{};
  GetSystemInfo(&info);
  return info.dwPageSize != 0 ? info.dwPageSize : 4096;
}

}  // namespace

std::unique_ptr<ThreadStack> ThreadStack::Create(std::uint64_t requestedBytes) {
  if (requestedBytes > kMaximumBytes) return nullptr;
  const std::size_t page = PageBytes();
  const std::size_t rounded = (static_cast<std::size_t>(requestedBytes) + page - 1) / page * page;
  const std::size_t usableBytes = std::max(rounded, kMinimumBytes);
  const std::size_t reservedBytes = usableBytes + page;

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
  VirtualFree(reservation_, 0, MEM_RELEASE);
}

}  // namespace vorlak::threads
