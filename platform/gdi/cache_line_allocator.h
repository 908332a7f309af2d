// An allocator whose blocks start on a cache-line boundary. Pixel buffers
// use it: large blocks from the C library start 16 bytes past a page, and
// row copies into such rows run at little more than half speed.
#pragma once

#include <cstddef>
#include <new>

namespace platform::gdi {

template <typename T>
struct CacheLineAllocator {
  using value_type = T;
  static constexpr std::align_val_t kAlignment{64};

  CacheLineAllocator() = default;
  template <typename U>
  CacheLineAllocator(const CacheLineAllocator<U>&) noexcept {}

  T* allocate(std::size_t count) { return static_cast<T*>(::operator new(count * sizeof(T), kAlignment)); }
  void deallocate(T* block, std::size_t) noexcept { ::operator delete(block, kAlignment); }

  template <typename U>
  bool operator==(const CacheLineAllocator<U>&) const noexcept {
    return true;
  }
};

}  // namespace platform::gdi
