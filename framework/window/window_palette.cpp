// The window's palette: fades towards the palettes of the pages shown,
// giving up the foreground palette, and the desktop's own colours.
#include <array>

#include "app/application.h"
#include "movies/cinevo_list.h"

#include "os/os.h"
#include "support/palette_utils.h"
#include "support/report_error.h"
#include "window/window.h"

namespace {

constexpr std::uint16_t kEntries = 256;

}  // namespace

// Returns 0 also when nothing is done (no palette, a movie playing, an empty span), and 1 on
// failure.
std::int16_t TWindow::Fade(const PaletteEntry* target, std::int16_t first, std::int16_t count, std::int16_t steps) {
  constexpr const char* kPlace = "TWindow::Fade";
  if (palette_ == nullptr) return 0;
  // A playing movie keeps the palette it plays with.
  if (const TCinevoList* movies = MovieList(); movies != nullptr && movies->AnyPlaying()) return 0;
  std::array<PaletteEntry, kEntries> gathered{};
  // Without a target, the pages' palettes are gathered. A count of 0 then also takes the span
  // FillPal reports; otherwise the caller's span stays.
  if (target == nullptr) {
    std::int16_t gatheredFirst = 0;
    std::int16_t gatheredCount = 0;
    if (FillPal(gathered.data(), &gatheredFirst, &gatheredCount) != 0) return 1;
    if (count == 0) {
      first = gatheredFirst;
      count = gatheredCount;
    }
    target = gathered.data();
  }
  if (first < 0 || first >= kEntries || count <= 0) return 0;
  // The span is clamped to the table: first 250 with count 20 becomes count 6.
  if (count > kEntries - first) count = static_cast<std::int16_t>(kEntries - first);
  std::array<PaletteEntry, kEntries> current{};
  // The whole palette as it is now is the start of every step.
  if (const GfxErr error = gfxGetPaletteEntries(palette_, 0, kEntries, current.data())) {
    ReportError(kPlace, error, 0, "Failed get window palette");
    return 1;
  }
  auto realize = [&] {
    // realize returns false only on failure. Mode 3 in the InvalidateRegion below takes the
    // immediate path, not mode 1's wait for the idle pass.
    const std::uint16_t realized = gfxRealizePalette(palette_, 1);
    if (realized == kGfxFailed) {
      ReportError(kPlace, gfxGetError(), 0, "Failed gfxRealizePalette");
      return false;
    }
    // The system palette changed: every pixel drawn through it is redrawn.
    if (realized == 1) InvalidateRegion(0, 3);
    return true;
  };
  const auto start = static_cast<std::uint16_t>(first);
  const auto many = static_cast<std::uint16_t>(count);
  if (steps <= 0) {
    // target is indexed like the whole palette, hence target + first.
    if (const GfxErr error = gfxSetPaletteEntries(palette_, start, many, target + first)) {
      ReportError(kPlace, error, 0, "Failed gfxSetPaletteEntries");
      return 1;
    }
    return realize() ? 0 : 1;
  }
  osYield();
  for (std::int16_t step = 0; step < steps; ++step) {
    // Each step goes from the saved entries towards target, and the tests show the last step lands
    // exactly on it.
    if (PaletteTransition(current.data(), target, palette_, start, many, step, steps) != 0) return 1;
    if (!realize()) return 1;
  }
  return 0;
}

void TWindow::MakeBackGround() {
  // The palette is realized with 0 here, where the other calls pass 1. A failure is only reported.
  if (palette_ != nullptr && gfxRealizePalette(palette_, 0) == kGfxFailed) {
    ReportError("TWindow::MakeBackGround", gfxGetError(), 0, "Realize failed");
  }
}

void TWindow::SaveSystemPalette() {
  // The palette is saved once until RestoreSystemPalette; a second save would keep the altered
  // entries.
  if (paletteSaved_ != 0 || palette_ == nullptr) return;
  if (gfxGetPaletteEntries(palette_, 0, kEntries, savedPalette_.data()) != 0) return;
  // The window palette gets the same colours with every flag set to kPaletteEntryTakeAnimated,
  // while savedPalette_ keeps the flags it had.
  std::array<PaletteEntry, kEntries> entries = savedPalette_;
  for (PaletteEntry& entry : entries) entry.flags = kPaletteEntryTakeAnimated;
  gfxSetPaletteEntries(palette_, 0, kEntries, entries.data());
  gfxRealizePalette(palette_, 1);
  paletteSaved_ = 1;
}

void TWindow::RestoreSystemPalette() {
  if (paletteSaved_ == 0 || palette_ == nullptr) return;
  // Puts back what SaveSystemPalette read, flags included.
  gfxSetPaletteEntries(palette_, 0, kEntries, savedPalette_.data());
  gfxRealizePalette(palette_, 1);
  paletteSaved_ = 0;
}

namespace {

// The entries the desktop keeps for its own colours: 1-9 and 246-254.
constexpr std::uint16_t kLowSystemFirst = 1;
constexpr std::uint16_t kHighSystemFirst = 246;
constexpr std::uint16_t kSystemRun = 9;
constexpr PaletteEntry kSystemColourStandIn{5, 5, 5, 0};

}  // namespace

void TWindow::SetSystemColors() {
  if (GetStartupOptions().paletteUse == 0 || palette_ == nullptr) return;
  // A second call would keep the stand-ins as the colours to go back to.
  if (systemColoursSet_ != 0) return;
  // savedSystemColours_ holds the low run in its first 9 entries and the high run in the last 9.
  PaletteEntry* low = savedSystemColours_.data();
  PaletteEntry* high = low + kSystemRun;
  // If either read fails nothing is changed and the flag stays clear, so a later call tries again.
  if (gfxGetPaletteEntries(palette_, kLowSystemFirst, kSystemRun, low) != 0 ||
      gfxGetPaletteEntries(palette_, kHighSystemFirst, kSystemRun, high) != 0) {
    return;
  }
  std::array<PaletteEntry, kSystemRun> standIns{};
  standIns.fill(kSystemColourStandIn);
  gfxSetPaletteEntries(palette_, kLowSystemFirst, kSystemRun, standIns.data());
  gfxSetPaletteEntries(palette_, kHighSystemFirst, kSystemRun, standIns.data());
  gfxRealizePalette(palette_, 1);
  systemColoursSet_ = 1;
}

void TWindow::RestoreSystemColors() {
  if (systemColoursSet_ == 0 || palette_ == nullptr) return;
  gfxSetPaletteEntries(palette_, kLowSystemFirst, kSystemRun, savedSystemColours_.data());
  gfxSetPaletteEntries(palette_, kHighSystemFirst, kSystemRun, savedSystemColours_.data() + kSystemRun);
  gfxRealizePalette(palette_, 1);
  systemColoursSet_ = 0;
}
