/*
 * Hands out movable global-heap blocks as locked addresses. GlobalHandle turns an address back
 * into its block for reallocation and freeing, and GrowBuffer resizes through ReallocateMemory.
 */
#include "memory_exports.h"

namespace cincore {

void* GetMemory(std::uint32_t bytes) { return AllocLockedMemory(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes); }

void* AllocLockedMemory(UINT flags, std::uint32_t bytes) {
  HGLOBAL block = GlobalAlloc(flags, bytes);
  if (block == nullptr) return nullptr;
  void* address = GlobalLock(block);
  if (address == nullptr) GlobalFree(block);
  return address;
}

void* ReallocateMemory(void* address, std::uint32_t bytes) {
  if (address == nullptr) return GetMemory(bytes);
  HGLOBAL block = GlobalHandle(address);
  if (block == nullptr) return nullptr;
  // The block is unlocked before GlobalReAlloc so that a movable block is free to move; the
  // resized block is then locked again.
  GlobalUnlock(block);
  HGLOBAL resized = GlobalReAlloc(block, bytes, GMEM_MOVEABLE | GMEM_ZEROINIT);
  if (resized == nullptr) {
    GlobalFree(block);
    return nullptr;
  }
  return GlobalLock(resized);
}

std::int32_t FreeMemory(void* address) {
  if (address == nullptr) return 1;
  HGLOBAL block = GlobalHandle(address);
  if (block == nullptr) return 1;
  if (GlobalUnlock(block)) return 0;  // someone else's lock keeps it
  return GlobalFree(block) == nullptr ? 1 : 0;
}

bool GrowBuffer(void** buffer, std::uint32_t* size, std::uint32_t request) {
  // With size 100, any request from 50 to 100 keeps the buffer, while 49 or 101 reallocates it to
  // exactly that size. A size of 0 with a request of 0 is kept.
  if (request <= *size && request >= *size / 2) return true;
  // Reached with a request of 0 only when the size is 2 or more, since smaller sizes are kept by
  // the test above.
  if (request == 0) return false;
  void* grown = ReallocateMemory(*buffer, request);
  if (grown == nullptr) {
    *buffer = nullptr;
    *size = 0;
    return false;
  }
  *buffer = grown;
  *size = request;
  return true;
}

}  // namespace cincore
