// Engine palettes: 256 entries of which the reserved ones at both ends
// hold the static colours and the palette's own colours follow the lower
// ones. Every palette lives in the manager's ring, newest first.
#include <algorithm>
#include <new>

#include "gfx/palette/gfx_palette_record.h"

namespace vorlak::gfx {

namespace {

// Built on first use and shared by every handle lookup in this file.
PaletteRegistry& Palettes() {
  static PaletteRegistry palettes;
  return palettes;
}

}  // namespace

PaletteRecord* CheckPalette(GfxPalette* handle, bool allowDefault) {
  // The default palette is returned without touching the last error.
  if (handle == nullptr && allowDefault && State().defaultPalette != nullptr) return State().defaultPalette;
  // Any handle the registry does not know, including a disposed one, gives null and the
  // bad-palette error.
  PaletteRecord* palette = Palettes().Find(handle);
  if (palette == nullptr) SetError(kGfxErrBadPalette);
  return palette;
}

HPALETTE CreateGdiPalette(const PALETTEENTRY* entries, int count) {
  // LOGPALETTE already holds one PALETTEENTRY, so this buffer has room for one more than count. It
  // only has to live until CreatePalette has read it.
  std::vector<std::uint8_t> buffer(sizeof(LOGPALETTE) + sizeof(PALETTEENTRY) * static_cast<std::size_t>(count));
  auto* logPalette = reinterpret_cast<LOGPALETTE*>(buffer.data());
  logPalette->palVersion = 0x300;
  logPalette->palNumEntries = static_cast<WORD>(count);
  std::copy_n(entries, count, logPalette->palPalEntry);
  return CreatePalette(logPalette);
}

// With twenty reserved, half is 10: staticColors 0..9 fill entries 0..9 and the last ten fill
// 246..255. With two reserved, only the first and last static colours go to entries 0 and 255, and
// entries 1..254 are left alone.
void FillStaticColors(PaletteRecord& palette) {
  const GfxState& state = State();
  const int half = state.reservedCount / 2;
  for (int i = 0; i < half; ++i) {
    const PALETTEENTRY& low = state.staticColors[i];
    const PALETTEENTRY& high = state.staticColors[kStaticColorCount - half + i];
    palette.entries[i].Set(low.peRed, low.peGreen, low.peBlue, 0);
    palette.entries[kPaletteSize - half + i].Set(high.peRed, high.peGreen, high.peBlue, 0);
  }
}

// Clears realized on every palette in the ring, so each one must be realized again; the do-while
// visits the head once.
void MarkAllNotRealized() {
  PaletteRecord* head = State().paletteRing;
  if (head == nullptr) return;
  PaletteRecord* palette = head;
  do {
    palette->realized = 0;
    palette = palette->next;
  } while (palette != head);
}

namespace {

// Splices the record in just before the head, which is the ring's tail, and then makes it the
// head. Walking next from the head therefore runs from newest to oldest.
void LinkIntoRing(PaletteRecord* palette) {
  PaletteRecord*& head = State().paletteRing;
  if (head == nullptr) {
    palette->next = palette->previous = palette;
  } else {
    palette->next = head;
    palette->previous = head->previous;
    head->previous->next = palette;
    head->previous = palette;
  }
  head = palette;
}

void UnlinkFromRing(PaletteRecord* palette) {
  PaletteRecord*& head = State().paletteRing;
  // A record linked to itself is the only member, so the ring becomes empty.
  if (palette->next == palette) {
    head = nullptr;
  } else {
    palette->previous->next = palette->next;
    palette->next->previous = palette->previous;
    // Moving the head on keeps it pointing at a live record.
    if (head == palette) head = palette->next;
  }
  palette->next = palette->previous = nullptr;
}

void Destroy(PaletteRecord* palette) {
  UnlinkFromRing(palette);
  if (palette->gdiPalette != nullptr) DeleteObject(palette->gdiPalette);
  delete palette;
}

// Own colours are the entries past the lower reserved half, capped so the upper half stays static.
// With half 10: 10 gives 0, 11 gives 1, 100 gives 90, and anything above 246 gives 236.
std::uint16_t OwnCountFor(int totalEntries) {
  const int half = State().reservedCount / 2;
  if (totalEntries <= half) return 0;
  if (totalEntries > kPaletteSize - half) return static_cast<std::uint16_t>(kPaletteSize - 2 * half);
  return static_cast<std::uint16_t>(totalEntries - half);
}

}  // namespace

// Each Destroy unlinks the head and moves it on, so the loop ends when the ring is empty. Ports in
// use are not checked here.
void DisposeAllPalettes() {
  while (State().paletteRing != nullptr) Destroy(State().paletteRing);
  // The default palette was among those destroyed, so its pointer must not survive.
  State().defaultPalette = nullptr;
}

}  // namespace vorlak::gfx

using namespace vorlak::gfx;

GfxPalette* gfxNewPalette(std::uint16_t count, const PaletteEntry* table) {
  const PaletteRecord* source = nullptr;
  // A null table copies own colours from the default palette; if there is no default either, the
  // own entries keep their zeroed initial values.
  if (table == nullptr) {
    source = State().defaultPalette;
    if (source != nullptr) table = source->entries.data();
  }
  auto* palette = new (std::nothrow) PaletteRecord;
  if (palette == nullptr) {
    SetError(kGfxErrNoMemory);
    return nullptr;
  }
  palette->colorCount = OwnCountFor(count);
  const int first = FirstOwnIndex();
  // The table is read at absolute palette indices, not from its start, so entry 10 takes
  // table[10]. Only the animated bit of each entry's flags is kept.
  for (int i = first; i < first + palette->colorCount && table != nullptr; ++i) {
    palette->entries[i] = table[i];
    palette->entries[i].flags &= kPaletteEntryAnimated;
  }
  // Static colours go in after the copy, so a table can never override them.
  FillStaticColors(*palette);
  PALETTEENTRY gdiEntries[kPaletteSize];
  for (int i = 0; i < kPaletteSize; ++i) {
    const PaletteEntry& e = palette->entries[i];
    gdiEntries[i] = {e.red, e.green, e.blue, 0};
  }
  // The GDI palette is built from all 256 entries, reserved ones included.
  palette->gdiPalette = CreateGdiPalette(gdiEntries, kPaletteSize);
  if (palette->gdiPalette == nullptr) {
    delete palette;
    SetError(kGfxErrGdiFailed);
    return nullptr;
  }
  // Registration comes before linking, so a failed registration leaves the ring untouched; that
  // path frees the GDI palette and the record.
  GfxPalette* const handle = palette->registration.Register(Palettes(), *palette);
  if (handle == nullptr) {
    DeleteObject(palette->gdiPalette);
    delete palette;
    SetError(kGfxErrNoMemory);
    return nullptr;
  }
  LinkIntoRing(palette);
  SetError(0);
  return handle;
}

GfxPalette* gfxGetDefaultPalette() { return HandleOf(State().defaultPalette); }

GfxErr gfxDisposePalette(GfxPalette* handle) {
  // The default palette must be named by its handle; null is refused here.
  PaletteRecord* palette = CheckPalette(handle, false);
  if (palette == nullptr) return kGfxErrBadPalette;
  // A palette still used by ports stays alive and the call fails.
  if (palette->ports != nullptr) return SetError(kGfxErrPaletteInUse);
  if (palette == State().defaultPalette) State().defaultPalette = nullptr;
  Destroy(palette);
  return SetError(0);
}

GfxErr gfxSetPaletteEntries(GfxPalette* handle, std::uint16_t first, std::uint16_t count,
                            const PaletteEntry* entries) {
  PaletteRecord* palette = CheckPalette(handle, false);
  if (palette == nullptr) return kGfxErrBadPalette;
  // Wide arithmetic: first + count may pass 65535 and must not wrap round.
  const long ownStart = FirstOwnIndex();
  const long ownEnd = EndOwnIndex(*palette);
  // Clips [first, first + count) to the own colours, clipping the end first. A range wholly past
  // the own colours, or wholly below them, succeeds without touching anything, even when entries
  // is null.
  long begin = first;
  long end = static_cast<long>(first) + count;
  if (end > ownEnd) {
    if (begin >= ownEnd) return SetError(0);
    end = ownEnd;
  }
  long sourceOffset = 0;
  if (begin < ownStart) {
    if (end <= ownStart) return SetError(0);
    // Sources are indexed from first, so skipping the lower statics also skips that many sources:
    // with first 0 and own colours from 10, entry 10 takes entries[10].
    sourceOffset = ownStart - begin;
    begin = ownStart;
  }
  if (entries == nullptr) return SetError(kGfxErrNoColor);
  GfxErr result = 0;
  bool anySet = false;
  for (long i = begin; i < end; ++i) {
    const PaletteEntry& source = entries[sourceOffset + (i - begin)];
    // Only flags exactly equal to the refused value stop the copy. Entries written before it stay
    // set, and the busy error is returned.
    if (source.flags == kPaletteEntryRefused) {
      result = kGfxErrBusy;
      break;
    }
    PaletteEntry& entry = palette->entries[i];
    entry.red = source.red;
    entry.green = source.green;
    entry.blue = source.blue;
    // The changed bit only accumulates; nothing in this function clears it.
    entry.flags |= kPaletteEntryChanged;
    // The animated bit is copied only when the source also carries the take bit. A real change of
    // the bit unrealizes the palette, so the next realization is a full one rather than an
    // animation.
    if ((source.flags & kPaletteEntryTakeAnimated) != 0) {
      const std::uint8_t animated = source.flags & kPaletteEntryAnimated;
      if ((entry.flags & kPaletteEntryAnimated) != animated) palette->realized = 0;
      entry.flags = static_cast<std::uint8_t>((entry.flags & ~kPaletteEntryAnimated) | animated);
    }
    anySet = true;
  }
  // Entries set before a refused one are changed too: the next realization
  // must carry them to the screen.
  if (anySet) palette->changed = 1;
  return SetError(result);
}

GfxErr gfxGetPaletteEntries(GfxPalette* handle, std::uint16_t first, std::uint16_t count,
                            PaletteEntry* entries) {
  PaletteRecord* palette = CheckPalette(handle, true);
  if (palette == nullptr) return kGfxErrBadPalette;
  // Unlike the setter, a null handle reads the default palette here, and a null buffer fails even
  // for an empty range.
  if (entries == nullptr) return SetError(kGfxErrNoColor);
  // The end is clipped to 256, so a first past 255 reads nothing and still succeeds.
  const int end = std::min<int>(kPaletteSize, static_cast<int>(first) + count);
  const int ownEnd = EndOwnIndex(*palette);
  for (int i = first; i < end; ++i) {
    const PaletteEntry& entry = palette->entries[i];
    // Entries between the own colours and the upper statics are reported with the refused flags;
    // valid entries report only their animated bit.
    const bool valid = IsStaticIndex(i) || i < ownEnd;
    // The caller's buffer is filled from slot 0, one slot for each entry read.
    entries[i - first].Set(entry.red, entry.green, entry.blue,
                           valid ? (entry.flags & kPaletteEntryAnimated) : kPaletteEntryRefused);
  }
  return SetError(0);
}

std::uint16_t gfxGetPaletteColorCount(GfxPalette* handle) {
  PaletteRecord* palette = CheckPalette(handle, true);
  // 0 is also the count of a palette with no own colours; the last error tells the two cases
  // apart.
  if (palette == nullptr) return 0;
  SetError(0);
  return palette->colorCount;
}

std::uint16_t gfxGetReservedColors() { return State().reservedCount; }

std::uint16_t gfxSetReservedColors(std::uint16_t twoReserved) {
  GfxState& state = State();
  // The result is 1 when two colours were reserved before, else 0. A request equal to the current
  // state changes nothing.
  const std::uint16_t previous = state.reservedCount == 2 ? 1 : 0;
  const std::uint16_t wanted = twoReserved != 0 ? 1 : 0;
  SetError(0);
  if (wanted == previous) return previous;
  // With two reserved, half is 1, so the first own index drops from 10 to 1.
  state.reservedCount = wanted != 0 ? 2 : kStaticColorCount;
  constexpr int kFullTwo = kPaletteSize - 2;
  constexpr int kFullTwenty = kPaletteSize - kStaticColorCount;
  if (PaletteRecord* head = state.paletteRing; head != nullptr) {
    PaletteRecord* palette = head;
    do {
      int count = palette->colorCount;
      if (wanted != 0) {
        // Adding 9 keeps each palette's end index in place. For example, 100 own colours end at 10
        // + 100 = 110, and 109 also end at 1 + 109 = 110, because the nine freed static entries
        // become own colours. A full palette grows from 236 to 254 and covers 1..254.
        count = count == kFullTwenty ? kFullTwo : std::min(count + 9, kFullTwo);
      } else {
        // A palette with fewer than nine own colours has none left, rather
        // than a count wrapped round to thousands.
        count = count == kFullTwo ? kFullTwenty : std::clamp(count - 9, 0, kFullTwenty);
      }
      palette->colorCount = static_cast<std::uint16_t>(count);
      // Refilling writes the statics for the new count over the entries they take back. Entries
      // freed by the switch keep their old colours.
      FillStaticColors(*palette);
      palette = palette->next;
    } while (palette != head);
  }
  // After the switch, every palette's mapping onto the system palette is out of date.
  MarkAllNotRealized();
  return previous;
}
