// The graphics manager's process-wide state, shared by its source files.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "common/handle_registry.h"
#include "common/tag.h"
#include "gfx/gfx.h"
#include "gfx/bitmap/gfx_codecs.h"
#include "os/os.h"

namespace vorlak::gfx {

inline constexpr int kPaletteSize = 256;
inline constexpr int kStaticColorCount = 20;

struct PaletteRecord;
struct FontRecord;
struct PortRecord;

// Ports, palettes and fonts are named by their keys in generation-checked
// tables, never by their addresses: a disposed one's handle stays refused
// after a new one took its slot or its memory.
using PortRegistry = HandleRegistry<GfxPort, PortRecord, 0x5054>;           // "PT"
using PaletteRegistry = HandleRegistry<GfxPalette, PaletteRecord, 0x504C>;  // "PL"
using FontRegistry = HandleRegistry<GfxFont, FontRecord, 0x464E>;           // "FN"

// A font file added for the program's use, taken back at the stop.
struct FontFileEntry {
  bool trueType = false;
  std::string path;  // as given to AddFontResourceA
};

struct CursorState {
  std::int16_t showLevel = 0;
  HCURSOR current = nullptr;
  bool isSystem = true;
  bool haveRecord = false;
  GfxCursorRecord lastRecord{};
};

struct PaletteUseState {
  std::uint16_t wantNoStatic = 0;
  UINT applied = SYSPAL_STATIC;
  std::uint16_t systemColorCount = 0;
  std::array<COLORREF, 25> savedSystemColors{};
};

struct GfxState {
  GfxErr lastError = 0;
  std::uint16_t started = 0;
  bool starting = false;  // within gfxInit, which may already switch the display
  std::uint16_t active = 0;
  std::uint16_t enableCVPalette = 0;
  std::uint16_t charSet = 1;
  OsActivateHook previousHook = nullptr;
  HWND subclassedWindow = nullptr;
  WNDPROC previousProc = nullptr;
  std::uint16_t screenDepth = 0;
  std::uint16_t reservedCount = kStaticColorCount;
  std::array<PALETTEENTRY, kStaticColorCount> staticColors{};
  PaletteUseState paletteUse;
  CursorState cursor;
  PaletteRecord* paletteRing = nullptr;  // newest first
  PaletteRecord* defaultPalette = nullptr;
  bool realizing = false;
  FontRecord* fontRing = nullptr;  // newest first
  FontRecord* defaultFont = nullptr;
  std::vector<FontFileEntry> fontFiles;  // newest first
  std::vector<CodecRecord> codecs;  // newest first
};

GfxState& State();
GfxErr SetError(GfxErr error);

// On a 16-bit display with the Graphics fEnableCVPalette setting on, the
// colours the engine hands the system (realized palettes, bitmaps' colour
// tables) get the low three bits of each component set.
bool CvPaletteInEffect();
void ApplyCvPalette(std::uint8_t& red, std::uint8_t& green, std::uint8_t& blue);

}  // namespace vorlak::gfx
