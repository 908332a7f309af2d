// A doubly linked list threaded through its elements, so that joining and
// leaving the scheduler ring, a waiter ring or a held-mutex list never
// allocates and takes constant time.
#pragma once

#include <cstddef>

namespace vorlak::threads {

template <typename T>
struct ListHook {
  T* previous = nullptr;
  T* next = nullptr;
  bool linked = false;
};

// Access names the hook: a type with `static ListHook<T>& Hook(T&)`. It is a
// type rather than a member pointer so that a list of T can be declared
// before T is complete.
template <typename T, typename Access>
class IntrusiveList {
 public:
  IntrusiveList() = default;
  IntrusiveList(const IntrusiveList&) = delete;
  IntrusiveList& operator=(const IntrusiveList&) = delete;

  bool Empty() const { return head_ == nullptr; }
  std::size_t Size() const { return size_; }
  T* Front() const { return head_; }
  static bool Contains(T& item) { return Access::Hook(item).linked; }
  static T* Next(T& item) { return Access::Hook(item).next; }
  // The element after item, going round from the last to the first.
  T* NextCyclic(T& item) const {
    T* next = Access::Hook(item).next;
    return next != nullptr ? next : head_;
  }

  void PushBack(T& item) {
    ListHook<T>& hook = Access::Hook(item);
    hook.previous = tail_;
    hook.next = nullptr;
    hook.linked = true;
    if (tail_ != nullptr) Access::Hook(*tail_).next = &item;
    else head_ = &item;
    tail_ = &item;
    ++size_;
  }

  void PushFront(T& item) {
    ListHook<T>& hook = Access::Hook(item);
    hook.previous = nullptr;
    hook.next = head_;
    hook.linked = true;
    if (head_ != nullptr) Access::Hook(*head_).previous = &item;
    else tail_ = &item;
    head_ = &item;
    ++size_;
  }

  void Remove(T& item) {
    ListHook<T>& hook = Access::Hook(item);
    if (!hook.linked) return;
    if (hook.previous != nullptr) Access::Hook(*hook.previous).next = hook.next;
    else head_ = hook.next;
    if (hook.next != nullptr) Access::Hook(*hook.next).previous = hook.previous;
    else tail_ = hook.previous;
    hook = ListHook<T>{};
    --size_;
  }

 private:
  T* head_ = nullptr;
  T* tail_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace vorlak::threads
