/*
 * Keeps the inverse colour table in step with the system palette of a palette screen.
 * NoteSystemPaletteChanged and SetPaletteEntryReserved only raise flags; UpdatePaletteTranslation
 * acts on them. It reads the palette into the spare of two 256-entry copies, and when the palette
 * or the reserved entries changed, it rebuilds the colour lookup block and counts the rebuild in
 * the palette sequence.
 */
#include "imaging/palette_tracking.h"

#include <array>
#include <cstring>
#include <span>

#include "imaging/display_info.h"
#include "imaging/inverse_table.h"

namespace movielib::imaging {
namespace {

constexpr std::uint8_t kReservedBit = 0x04;
// With fewer colours left than this, matching uses every entry instead.
constexpr int kFewestMatched = 8;
// The bit above the 24 colour bits, marking a reserved entry in the colours handed to the table
// builders.
constexpr std::uint32_t kLeftOut = 0x01000000u;

void RebuildInverseTable(DisplayInfo& display, const ClientVideoHardware* client) {
  const std::uint32_t* current = display.CurrentPalette();
  std::array<std::uint32_t, 256> colours{};
  int matched = 0;
  for (std::size_t i = 0; i < 256; ++i) {
    colours[i] = current[i] & 0x00FFFFFFu;
    const bool reserved =
        client != nullptr && client->paletteFlags != nullptr && (client->paletteFlags[i] & kReservedBit) != 0;
    if (reserved) {
      colours[i] |= kLeftOut;
    } else {
      ++matched;
    }
  }
  // For example, with 250 entries reserved only 6 are matched, so the marks are dropped and all
  // 256 entries are used.
  if (matched < kFewestMatched) {
    for (std::uint32_t& c : colours) c &= 0x00FFFFFFu;
  }
  const std::span<std::uint8_t, kColourLookupBytes> block(display.colourLookup.get(), kColourLookupBytes);
  BuildInverseColorTable(block, colours);
  BuildDitherPlanes(block, colours);
}

}  // namespace

std::uint16_t UpdatePaletteTranslation() {
  DisplayInfo* display = CurrentDisplay();
  if (display == nullptr) return 0;
  const ClientVideoHardware* client = Services().CurrentClientVideoHardware();
  // Returning here leaves both flags set, so a client that turns tracking back on gets the pending
  // rebuild on its next call.
  if ((client != nullptr && client->trackingOff) ||
      (!display->paletteMayHaveChanged && !display->reservedEntriesChanged)) {
    return display->paletteSequence;
  }
  const bool tracked = display->systemPalettes && display->colourLookup && display->device;
  bool changed = false;
  if (display->paletteMayHaveChanged && tracked) {
    std::uint32_t* fill = display->systemPalettes.get() + 256 * display->nextPaletteCopy;
    // A notice without a real change leaves the current copy as it was.
    if (ReadSystemPalette(*display->device, std::span<std::uint32_t, 256>(fill, 256)) &&
        std::memcmp(fill, display->CurrentPalette(), 256 * sizeof *fill) != 0) {
      display->nextPaletteCopy = 1 - display->nextPaletteCopy;
      changed = true;
    }
  }
  // Without the buffers and the device, the flags are still cleared below, so no rebuild is owed
  // later.
  if ((changed || display->reservedEntriesChanged) && tracked) {
    // The 16-bit number wraps from 65535 to 0.
    ++display->paletteSequence;
    RebuildInverseTable(*display, client);
  }
  display->paletteMayHaveChanged = false;
  display->reservedEntriesChanged = false;
  return display->paletteSequence;
}

void NoteSystemPaletteChanged() {
  DisplayInfo* display = CurrentDisplay();
  if (display != nullptr && display->mode == DisplayMode::kPalette8) display->paletteMayHaveChanged = true;
}

void SetPaletteEntryReserved(int index, std::uint32_t flags) {
  ClientVideoHardware* client = Services().CurrentClientVideoHardware();
  if (client == nullptr || index < 0 || index > 255) return;
  if (client->paletteFlags == nullptr) {
    client->paletteFlags = static_cast<std::uint8_t*>(Services().GetMemory(256));
    if (client->paletteFlags == nullptr) return;
  }
  const auto reserved = static_cast<std::uint8_t>(flags & kReservedBit);
  // An unchanged flag raises no notice, so repeating a call costs no rebuild.
  if (client->paletteFlags[index] == reserved) return;
  client->paletteFlags[index] = reserved;
  if (DisplayInfo* display = CurrentDisplay()) display->reservedEntriesChanged = true;
}

void SetPaletteTracking(bool on) {
  if (ClientVideoHardware* client = Services().CurrentClientVideoHardware()) client->trackingOff = !on;
}

}  // namespace movielib::imaging
