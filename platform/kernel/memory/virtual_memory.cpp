/*
 * Emulates the Windows virtual-memory calls on mmap, mprotect, madvise and mlock. VirtualAlloc
 * with MEM_RESERVE maps address space and records its base and size. Committing, VirtualProtect
 * and MEM_DECOMMIT act only on page ranges that lie wholly inside one recorded reservation, so a
 * reservation must come first. A per-page protection record shares one ranked mutex with the size
 * map; it lets VirtualProtect report the old value, and MEM_RELEASE clears it. VirtualLock and
 * VirtualUnlock work on any memory, and LocalAlloc and LocalFree are malloc and free.
 */
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

#include "platform/lock_order.h"
#include "platform/testing/system.h"
#include "win/kernel.h"

namespace {

int ToProt(DWORD protect) {
  // Only the low byte is examined, so flags above it are ignored; any other base protection gives
  // -1, which every caller rejects.
  switch (protect & 0xFF) {
    case PAGE_NOACCESS: return PROT_NONE;
    case PAGE_READONLY: return PROT_READ;
    case PAGE_READWRITE: return PROT_READ | PROT_WRITE;
    default: return -1;
  }
}

// Read once from sysconf; every rounding below with ~(page - 1) relies on it being a power of two.
std::uintptr_t PageSize() {
  static const std::uintptr_t size = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  return size;
}

// Every reservation with the protection of each of its pages, so that
// MEM_RELEASE knows the size and VirtualProtect can answer the old value.
struct Reservations {
  platform::RankedMutex mutex{platform::LockRank::kVirtualMemory};
  // Maps each reservation's base to its rounded byte count, ordered so the reservation holding an
  // address can be found with upper_bound.
  std::map<std::uintptr_t, std::size_t> sizes;          // base -> bytes
  // Holds one entry per page of every reservation, written at reserve time and rewritten by each
  // commit, protect and decommit.
  std::map<std::uintptr_t, DWORD> pageProtection;       // page -> protection
};

Reservations& Regions() {
  static Reservations regions;
  return regions;
}

// upper_bound gives the first base above start, so the base before it is the only candidate. For a
// reservation at 0x10000 of 0x4000 bytes, pages 0x12000-0x14000 are inside and 0x12000-0x15000 are
// not.
bool InsideReservation(Reservations& r, std::uintptr_t start, std::uintptr_t end) {
  auto it = r.sizes.upper_bound(start);
  if (it == r.sizes.begin()) return false;
  --it;
  return start >= it->first && end <= it->first + it->second;
}

void RecordProtection(Reservations& r, std::uintptr_t start, std::uintptr_t end, DWORD protect) {
  // Steps one page at a time, so start and end must be page-aligned; 16 pages make 16 entries.
  for (std::uintptr_t page = start; page < end; page += PageSize()) r.pageProtection[page] = protect;
}

}  // namespace

LPVOID VirtualAlloc(LPVOID address, SIZE_T size, DWORD allocationType, DWORD protect) {
  const int prot = ToProt(protect);
  // MEM_RESERVE, MEM_COMMIT or both must be asked for; zero size or an unknown protection fails
  // before the lock is taken.
  if (size == 0 || prot < 0 || (allocationType & (MEM_RESERVE | MEM_COMMIT)) == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const std::uintptr_t page = PageSize();
  Reservations& r = Regions();
  std::lock_guard lock(r.mutex);

  if ((allocationType & MEM_RESERVE) != 0) {
    if (address != nullptr) {  // placement at a chosen address is not offered
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
    }
    // Rounds up to whole pages: 5000 bytes with 4096-byte pages take 8192.
    const std::size_t bytes = (size + page - 1) & ~(page - 1);
    // A reservation takes address space only; committed pages get access.
    const int reserveProt = (allocationType & MEM_COMMIT) != 0 ? prot : PROT_NONE;
    // MAP_NORESERVE asks the kernel not to set swap aside for the mapping, so a large reservation
    // needs no backing store up front.
    void* base = mmap(nullptr, bytes, reserveProt, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (base == MAP_FAILED) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return nullptr;
    }
    const auto start = reinterpret_cast<std::uintptr_t>(base);
    r.sizes[start] = bytes;
    // Pages reserved without a commit are recorded as PAGE_NOACCESS, which VirtualProtect later
    // reports as the old value.
    RecordProtection(r, start, start + bytes, (allocationType & MEM_COMMIT) != 0 ? protect : PAGE_NOACCESS);
    return base;
  }

  // Commit inside an existing reservation.
  const auto start = reinterpret_cast<std::uintptr_t>(address) & ~(page - 1);
  // Rounded outward to whole pages: address 0x100A with size 10 commits 0x1000-0x2000. The pointer
  // returned is the rounded-down 0x1000, not address.
  const auto end = (reinterpret_cast<std::uintptr_t>(address) + size + page - 1) & ~(page - 1);
  if (address == nullptr || !InsideReservation(r, start, end)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // Committing only changes access on a mapping that already exists, so pages committed earlier
  // keep their contents.
  if (mprotect(reinterpret_cast<void*>(start), end - start, prot) != 0) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  RecordProtection(r, start, end, protect);
  return reinterpret_cast<LPVOID>(start);
}

BOOL VirtualProtect(LPVOID address, SIZE_T size, DWORD newProtect, DWORD* oldProtect) {
  const int prot = ToProt(newProtect);
  const std::uintptr_t page = PageSize();
  const auto start = reinterpret_cast<std::uintptr_t>(address) & ~(page - 1);
  const auto end = (reinterpret_cast<std::uintptr_t>(address) + size + page - 1) & ~(page - 1);
  Reservations& r = Regions();
  std::lock_guard lock(r.mutex);
  // Checked under the lock because InsideReservation reads the shared map.
  if (address == nullptr || size == 0 || prot < 0 || oldProtect == nullptr || !InsideReservation(r, start, end)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (mprotect(reinterpret_cast<void*>(start), end - start, prot) != 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *oldProtect = r.pageProtection[start];
  // The old value came from the first page's record only, even when the range spans pages that
  // differ; from here on every page in the range holds the new value.
  RecordProtection(r, start, end, newProtect);
  return TRUE;
}

BOOL VirtualFree(LPVOID address, SIZE_T size, DWORD freeType) {
  const std::uintptr_t page = PageSize();
  const auto start = reinterpret_cast<std::uintptr_t>(address);
  Reservations& r = Regions();
  std::lock_guard lock(r.mutex);
  // MEM_RELEASE takes the whole reservation: size must be 0 and address its exact base.
  if (freeType == MEM_RELEASE) {
    auto it = r.sizes.find(start);
    if (size != 0 || it == r.sizes.end()) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    munmap(address, it->second);
    // Drops the page records in [base, base + size) before erasing the size entry that gives that
    // length.
    r.pageProtection.erase(r.pageProtection.lower_bound(start), r.pageProtection.lower_bound(start + it->second));
    r.sizes.erase(it);
    return TRUE;
  }
  // Decommit keeps the address range reserved; the range is rounded outward to whole pages and
  // must lie inside one reservation.
  if (freeType == MEM_DECOMMIT) {
    const auto first = start & ~(page - 1);
    const auto end = (start + size + page - 1) & ~(page - 1);
    if (size == 0 || !InsideReservation(r, first, end)) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    // Give the pages back and leave them without access, as reserved ones.
    madvise(reinterpret_cast<void*>(first), end - first, MADV_DONTNEED);
    // After MADV_DONTNEED has discarded the contents of the private anonymous pages, a later
    // commit reads them as zeros.
    mprotect(reinterpret_cast<void*>(first), end - first, PROT_NONE);
    RecordProtection(r, first, end, PAGE_NOACCESS);
    return TRUE;
  }
  // Any other freeType fails, including MEM_RELEASE combined with further bits.
  SetLastError(ERROR_INVALID_PARAMETER);
  return FALSE;
}

namespace {
// Set by the test hook and read by VirtualLock without the reservation mutex, hence atomic.
std::atomic<bool> gRefusePageLocks{false};

// The whole pages a range touches.
std::pair<void*, std::size_t> PagesOf(LPVOID address, SIZE_T size) {
  const std::uintptr_t page = PageSize();
  const auto start = reinterpret_cast<std::uintptr_t>(address) & ~(page - 1);
  // Address 0x100A with size 0x3000 ends at 0x400A, giving four pages from 0x1000, or 0x4000
  // bytes.
  const auto end = (reinterpret_cast<std::uintptr_t>(address) + size + page - 1) & ~(page - 1);
  return {reinterpret_cast<void*>(start), end - start};
}
}  // namespace

namespace platform::test_hooks {
void RefusePageLocks(bool refuse) { gRefusePageLocks.store(refuse); }
}  // namespace platform::test_hooks

BOOL VirtualLock(LPVOID address, SIZE_T size) {
  if (address == nullptr || size == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const auto [pages, bytes] = PagesOf(address, size);
  // A refusal by the hook and any mlock failure both report ERROR_WORKING_SET_QUOTA.
  if (gRefusePageLocks.load() || mlock(pages, bytes) != 0) {
    SetLastError(ERROR_WORKING_SET_QUOTA);
    return FALSE;
  }
  return TRUE;
}

BOOL VirtualUnlock(LPVOID address, SIZE_T size) {
  if (address == nullptr || size == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const auto [pages, bytes] = PagesOf(address, size);
  // The hook isn't consulted here, so unlocking still works while locks are refused.
  if (munlock(pages, bytes) != 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return TRUE;
}

// Only LMEM_ZEROINIT is looked at among the flags.
HLOCAL LocalAlloc(UINT flags, SIZE_T bytes) {
  // Zero bytes still allocate one, so the block is a non-null pointer of its own; the zero fill
  // then clears nothing.
  void* block = std::malloc(bytes == 0 ? 1 : bytes);
  if (block == nullptr) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  if ((flags & LMEM_ZEROINIT) != 0) std::memset(block, 0, bytes);
  return block;
}

// Always returns null, the success value.
HLOCAL LocalFree(HLOCAL block) {
  std::free(block);
  return nullptr;
}
