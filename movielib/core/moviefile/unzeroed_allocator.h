// An allocator for vectors whose room is made with resize and then written
// in full before anything reads it (a file's bytes read into them, rows
// laid down one by one): the room is not zeroed first, so the memory is
// written once. Elements added by value are copied as usual.
#pragma once

#include <memory>
#include <new>
#include <type_traits>
#include <utility>

namespace movielib::core::moviefile {

template <class T>
struct UnzeroedAllocator : std::allocator<T> {
  template <class U>
  struct rebind {
    using other = UnzeroedAllocator<U>;
  };
  UnzeroedAllocator() = default;
  template <class U>
  UnzeroedAllocator(const UnzeroedAllocator<U>&) noexcept {}
  // Made room is default-initialised: left as it is for trivial types.
  template <class U>
  void construct(U* place) noexcept(std::is_nothrow_default_constructible_v<U>) {
    ::new (static_cast<void*>(place)) U;
  }
  template <class U, class... Args>
  void construct(U* place, Args&&... args) {
    std::construct_at(place, std::forward<Args>(args)...);
  }
};

}  // namespace movielib::core::moviefile
