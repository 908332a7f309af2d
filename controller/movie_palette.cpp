/*
 * Keeps one process-wide palette built from the module's RCDATA resource 800. Each controller's
 * table entry gets its own palette from the movie's entries, with the shared palette as the
 * fallback. A palette is realized in the entry's top-level window, and the entry's realizing flag
 * is true only while RealizePalette runs. ReleaseEntryPalette never deletes the shared palette;
 * only DeleteSharedPalette frees it.
 */
#include "movie_palette.h"

#include <cstring>
#include <vector>

#include "library_link.h"

namespace cinbar {
namespace {

HPALETTE gShared = nullptr;
constexpr int kEntries = 256;
// A 4-byte LOGPALETTE header of version and count plus 256 four-byte entries: 1028 bytes.
constexpr std::size_t kLogPaletteBytes = 4 + 4 * kEntries;

// With eightBits the screen must have exactly 8 bits per pixel across all planes; otherwise its
// system palette must have exactly 256 entries.
bool IsPaletteScreen(HDC screen, bool eightBits) {
  if ((GetDeviceCaps(screen, RASTERCAPS) & RC_PALETTE) == 0) return false;
  if (eightBits) return GetDeviceCaps(screen, BITSPIXEL) * GetDeviceCaps(screen, PLANES) == 8;
  return GetDeviceCaps(screen, SIZEPALETTE) == kEntries;
}

void Realize(TableEntry& entry) {
  if (entry.palette == nullptr) return;
  HDC dc = GetDC(entry.topLevel);
  if (dc == nullptr) return;
  HPALETTE previous = SelectPalette(dc, entry.palette, FALSE);
  entry.realizing = true;
  RealizePalette(dc);
  entry.realizing = false;
  SelectPalette(dc, previous, FALSE);
  ReleaseDC(entry.topLevel, dc);
}

}  // namespace

void MakeSharedPalette(HMODULE module) {
  if (gShared != nullptr) return;
  HDC screen = GetDC(nullptr);
  const bool palette = screen != nullptr && IsPaletteScreen(screen, false);
  if (screen != nullptr) ReleaseDC(nullptr, screen);
  if (!palette) return;
  HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(800), RT_RCDATA);
  HGLOBAL loaded = found != nullptr ? LoadResource(module, found) : nullptr;
  const void* bytes = loaded != nullptr ? LockResource(loaded) : nullptr;
  // A resource shorter than 1028 bytes is refused, leaving no shared palette.
  if (bytes == nullptr || SizeofResource(module, found) < kLogPaletteBytes) return;
  gShared = CreatePalette(static_cast<const LOGPALETTE*>(bytes));
}

void DeleteSharedPalette() {
  if (gShared != nullptr) DeleteObject(gShared);
  gShared = nullptr;
}

HPALETTE SharedPalette() { return gShared; }

void UpdateMoviePalette(ControllerState& state) {
  TableEntry* entry = EntryOf(&state);
  if (entry == nullptr) return;
  HDC screen = GetDC(nullptr);
  const bool palette = screen != nullptr && IsPaletteScreen(screen, true);
  if (screen != nullptr) ReleaseDC(nullptr, screen);
  if (!palette) return;
  std::vector<std::uint8_t> block(kLogPaletteBytes, 0);
  auto* logPalette = reinterpret_cast<LOGPALETTE*>(block.data());
  logPalette->palVersion = 0x300;
  logPalette->palNumEntries = kEntries;
  HPALETTE made = nullptr;
  // Trailing all-zero entries are dropped: if entries 200 to 255 are zero, 200 remain. If every
  // entry is zero, all 256 are kept.
  if (GetMoviePaletteEntries(state.movie, logPalette) != 0) {
    // Entries after the last one that holds anything are left out.
    int count = kEntries;
    while (count > 0 && std::memcmp(&logPalette->palPalEntry[count - 1], "\0\0\0\0", 4) == 0) --count;
    logPalette->palNumEntries = static_cast<WORD>(count == 0 ? kEntries : count);
    made = CreatePalette(logPalette);
  }
  ReleaseEntryPalette(*entry);
  // Falls back to the shared palette when the movie gives no entries or CreatePalette fails;
  // gShared may itself be null.
  entry->palette = made != nullptr ? made : gShared;
  if (entry->topLevel != nullptr && entry->topLevel == GetActiveWindow()) Realize(*entry);
}

void RealizeMoviePalettes() {
  const DWORD thread = GetCurrentThreadId();
  for (ControllerState* state : AllStates()) {
    TableEntry* entry = EntryOf(state);
    // Entries made on other threads are skipped.
    if (entry != nullptr && entry->thread == thread) Realize(*entry);
  }
}

void ReleaseEntryPalette(TableEntry& entry) {
  if (entry.palette == nullptr) return;
  UnrealizeObject(entry.palette);
  if (entry.palette != gShared) DeleteObject(entry.palette);
  entry.palette = nullptr;
  entry.realizing = false;
}

bool HasMoviePalette(const ControllerState& state) {
  const TableEntry* entry = EntryOf(&state);
  return entry != nullptr && entry->palette != nullptr;
}

}  // namespace cinbar
