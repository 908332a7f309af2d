// Global memory blocks. A fixed block's handle is its address. A moveable
// block's handle is a serial number with a mark in its low bits (malloc'd
// addresses have them clear), never reused, so a freed handle fails its
// look-up instead of reaching another block.
#include <sys/sysinfo.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "platform/lock_order.h"
#include "win/kernel.h"

namespace {

// The user address space of a 32-bit program, which bounded what global
// blocks could take together.
constexpr SIZE_T kGlobalSpace = 0x7FFE0000;
// Moveable handles are serial << 4 with this bit set: serial 1 gives 0x18 and serial 2 gives 0x28.
constexpr std::uintptr_t kMoveableMark = 0x8;

// size is what the caller asked for, 0 included; lockCount only moves for moveable blocks.
struct GlobalBlock {
  void* address;
  SIZE_T size;
  bool moveable;
  DWORD lockCount;
};

struct GlobalHeap {
  platform::RankedMutex mutex{platform::LockRank::kGlobalMemory};
  // Keyed by handle: the address for fixed blocks, the marked serial for moveable ones.
  std::unordered_map<std::uintptr_t, GlobalBlock> blocks;      // by handle
  // Lets GlobalHandle turn a block's start address back into its handle, so it must change with
  // every move.
  std::unordered_map<std::uintptr_t, std::uintptr_t> handles;  // block address -> handle
  std::uintptr_t nextSerial = 1;
  // Sum of the requested sizes of live blocks, checked against kGlobalSpace by Fits.
  SIZE_T bytesInUse = 0;
};

GlobalHeap& Heap() {
  static GlobalHeap heap;
  return heap;
}

std::uintptr_t Key(const void* pointer) { return reinterpret_cast<std::uintptr_t>(pointer); }

// The block of a handle; null with ERROR_INVALID_HANDLE for anything else.
GlobalBlock* Find(GlobalHeap& heap, HGLOBAL handle) {
  auto it = heap.blocks.find(Key(handle));
  if (it != heap.blocks.end()) return &it->second;
  SetLastError(ERROR_INVALID_HANDLE);
  return nullptr;
}

// Tells whether replacing oldBytes by newBytes keeps the total within kGlobalSpace. Testing
// newBytes first keeps kGlobalSpace - newBytes from wrapping.
bool Fits(const GlobalHeap& heap, SIZE_T oldBytes, SIZE_T newBytes) {
  return newBytes <= kGlobalSpace && heap.bytesInUse - oldBytes <= kGlobalSpace - newBytes;
}

// DWORD fields can't hold 4 GiB or more, so larger values show as 0xFFFFFFFF.
DWORD Clamp32(unsigned long long value) { return static_cast<DWORD>(std::min<unsigned long long>(value, 0xFFFFFFFFu)); }

}  // namespace

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes) {
  GlobalHeap& heap = Heap();
  std::lock_guard lock(heap.mutex);
  // A zero-byte request still mallocs one byte, so the block gets its own address and handle; its
  // recorded size stays 0.
  void* address = Fits(heap, 0, bytes) ? std::malloc(std::max<SIZE_T>(bytes, 1)) : nullptr;
  if (address == nullptr) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  if ((flags & GMEM_ZEROINIT) != 0) std::memset(address, 0, bytes);
  const bool moveable = (flags & GMEM_MOVEABLE) != 0;
  // Without GMEM_MOVEABLE the block is fixed and its handle is the address itself.
  const std::uintptr_t handle = moveable ? (heap.nextSerial++ << 4) | kMoveableMark : Key(address);
  heap.blocks[handle] = GlobalBlock{address, bytes, moveable, 0};
  heap.handles[Key(address)] = handle;
  heap.bytesInUse += bytes;
  return reinterpret_cast<HGLOBAL>(handle);
}

HGLOBAL GlobalReAlloc(HGLOBAL handle, SIZE_T bytes, UINT flags) {
  GlobalHeap& heap = Heap();
  std::lock_guard lock(heap.mutex);
  GlobalBlock* block = Find(heap, handle);
  if (block == nullptr) return nullptr;
  const bool mayMove = (flags & GMEM_MOVEABLE) != 0;
  // Without GMEM_MOVEABLE a block may shrink or keep its size in place, but it may not grow.
  if (!Fits(heap, block->size, bytes) || (!mayMove && bytes > block->size)) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  void* address = block->address;
  if (mayMove) {
    address = std::realloc(block->address, std::max<SIZE_T>(bytes, 1));
    if (address == nullptr) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return nullptr;
    }
  }
  // Only the grown tail is cleared; realloc keeps the old bytes.
  if ((flags & GMEM_ZEROINIT) != 0 && bytes > block->size)
    std::memset(static_cast<char*>(address) + block->size, 0, bytes - block->size);

  // Copied out because erasing a fixed block's entry below destroys what block points at.
  GlobalBlock moved = *block;
  heap.bytesInUse = heap.bytesInUse - moved.size + bytes;
  moved.size = bytes;
  heap.handles.erase(Key(moved.address));
  moved.address = address;
  std::uintptr_t newHandle = Key(handle);
  if (!moved.moveable) {  // a fixed block's handle follows its address
    heap.blocks.erase(newHandle);
    newHandle = Key(address);
  }
  heap.blocks[newHandle] = moved;
  heap.handles[Key(address)] = newHandle;
  return reinterpret_cast<HGLOBAL>(newHandle);
}

// Returns null on success and the handle itself when it names no block; a held lock doesn't stop
// the free.
HGLOBAL GlobalFree(HGLOBAL handle) {
  GlobalHeap& heap = Heap();
  std::lock_guard lock(heap.mutex);
  GlobalBlock* block = Find(heap, handle);
  if (block == nullptr) return handle;
  std::free(block->address);
  heap.bytesInUse -= block->size;
  heap.handles.erase(Key(block->address));
  heap.blocks.erase(Key(handle));
  return nullptr;
}

LPVOID GlobalLock(HGLOBAL handle) {
  GlobalHeap& heap = Heap();
  std::lock_guard lock(heap.mutex);
  GlobalBlock* block = Find(heap, handle);
  if (block == nullptr) return nullptr;
  // A fixed block isn't counted, so unlocking it reports ERROR_NOT_LOCKED.
  if (block->moveable) ++block->lockCount;
  return block->address;
}

BOOL GlobalUnlock(HGLOBAL handle) {
  GlobalHeap& heap = Heap();
  std::lock_guard lock(heap.mutex);
  GlobalBlock* block = Find(heap, handle);
  if (block == nullptr) return FALSE;
  if (!block->moveable || block->lockCount == 0) {
    SetLastError(ERROR_NOT_LOCKED);
    return FALSE;
  }
  // Reaching zero returns FALSE with ERROR_SUCCESS, so callers tell "now unlocked" from a failure
  // by the last error.
  if (--block->lockCount == 0) {
    SetLastError(ERROR_SUCCESS);
    return FALSE;
  }
  return TRUE;
}

SIZE_T GlobalSize(HGLOBAL handle) {
  GlobalHeap& heap = Heap();
  std::lock_guard lock(heap.mutex);
  GlobalBlock* block = Find(heap, handle);
  // Returns 0 both for an unknown handle and for a zero-byte block; only the last error tells them
  // apart.
  if (block == nullptr) return 0;
  return block->size;
}

HGLOBAL GlobalHandle(LPCVOID address) {
  GlobalHeap& heap = Heap();
  std::lock_guard lock(heap.mutex);
  // Only a block's start address is found; a pointer into its middle gives ERROR_INVALID_HANDLE.
  auto it = heap.handles.find(Key(address));
  if (address == nullptr || it == heap.handles.end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return reinterpret_cast<HGLOBAL>(it->second);
}

void GlobalMemoryStatus(MEMORYSTATUS* status) {
  if (status == nullptr) return;
  SIZE_T inUse;
  {
    GlobalHeap& heap = Heap();
    std::lock_guard lock(heap.mutex);
    // Copied under the lock, which is released before sysinfo is called.
    inUse = heap.bytesInUse;
  }
  struct sysinfo info {};
  sysinfo(&info);
  // sysinfo counts memory in units of mem_unit bytes; a unit of 0 is taken as 1.
  const unsigned long long unit = info.mem_unit == 0 ? 1 : info.mem_unit;
  const unsigned long long totalPhys = info.totalram * unit;
  // Buffer memory counts as available alongside free memory.
  const unsigned long long availPhys = (info.freeram + info.bufferram) * unit;
  status->dwLength = sizeof *status;
  // With 8 GiB total and 2 GiB available, the load is 100 - 25 = 75.
  status->dwMemoryLoad = totalPhys == 0 ? 0 : static_cast<DWORD>(100 - availPhys * 100 / totalPhys);
  status->dwTotalPhys = Clamp32(totalPhys);
  status->dwAvailPhys = Clamp32(availPhys);
  status->dwTotalPageFile = Clamp32(info.totalswap * unit);
  status->dwAvailPageFile = Clamp32(info.freeswap * unit);
  status->dwTotalVirtual = static_cast<DWORD>(kGlobalSpace);
  // In-use bytes are capped at kGlobalSpace so the available space never drops below zero.
  status->dwAvailVirtual = static_cast<DWORD>(kGlobalSpace - std::min(inUse, kGlobalSpace));
}
