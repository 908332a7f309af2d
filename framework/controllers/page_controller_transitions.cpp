// How a page controller's page comes onto the screen and goes off it.
#include <array>

#include "app/application.h"
#include "controllers/main_controller.h"
#include "controllers/page_controller.h"
#include "messages/message_queue.h"
#include "movies/cinevo_list.h"
#include "pages/page.h"
#include "support/report_error.h"
#include "support/user_prompts.h"
#include "window/window.h"

namespace {

using PaletteTable = std::array<PaletteEntry, 256>;

// The frame window's palette takes entries of the table.
void SetWindowEntries(TWindow* window, std::uint16_t first, std::uint16_t count, const PaletteTable& table) {
  // Without a palette nothing is set or realized.
  GfxPalette* palette = window->GetPalette();
  if (palette == nullptr) return;
  // Entries are taken from table[first] onward; a failure is reported, but the palette is still
  // realized.
  if (const GfxErr error = gfxSetPaletteEntries(palette, first, count, table.data() + first)) {
    ReportError("TransitionIn", error, 0, "Set failed");
  }
  gfxRealizePalette(palette, 1);
}

// Packs the entry as 0x00BBGGRR, e.g. red 0x10, green 0x20, blue 0x30 gives 0x302010.
GfxColor AsColour(const PaletteEntry& entry) {
  GfxColor colour;
  colour.SetRGB(static_cast<std::uint32_t>(entry.red) | static_cast<std::uint32_t>(entry.green) << 8 |
                static_cast<std::uint32_t>(entry.blue) << 16);
  return colour;
}

// The steps of one transition over the frame window and the page.
class Transition {
 public:
  // Merge fills the 256-entry table and its first and count, which Fade and SetWindowRange then
  // use; the table starts zeroed.
  Transition(TWindow* window, TPage* page, TMController* controller)
      : window_(window), page_(page), controller_(controller) {}

  void Invalidate(std::int16_t mode) {
    // In TransitionIn the steps argument reaches this as the mode.
    if (page_ != nullptr) window_->InvalidateRect(page_->GetBounds(), mode);
  }
  // The palettes of what the page shows, merged into the table; non-zero
  // when that failed.
  std::int16_t Merge() { return page_ != nullptr ? page_->FillPal(table_.data(), &first_, &count_) : 1; }
  // Fades the window towards table entries first_ to first_ + count_ - 1; 0 steps is used where
  // the palette is to be set at once.
  void Fade(std::int16_t steps) { window_->Fade(table_.data(), first_, count_, steps); }
  void Wipe(std::int16_t kind, const GfxColor* colour, GfxPort* port) {
    window_->DrawInSteps(kind, FadeSteps(), colour, port);
  }
  // kDefaultFadeSteps when there is no main controller.
  std::int16_t FadeSteps() const { return controller_ != nullptr ? controller_->GetFadeSteps() : kDefaultFadeSteps; }
  GfxColor FadeColour() const {
    // Without a controller the colour is black; the entry's fourth field is not part of the packed
    // colour.
    return controller_ != nullptr ? AsColour(controller_->GetFadeColour()) : AsColour(PaletteEntry{0, 0, 0, 1});
  }
  void SetWindowRange(std::uint16_t first, std::uint16_t count) { SetWindowEntries(window_, first, count, table_); }
  PaletteTable& table() { return table_; }
  std::int16_t first() const { return first_; }
  std::int16_t count() const { return count_; }

 private:
  TWindow* window_;
  TPage* page_;
  TMController* controller_;
  PaletteTable table_{};
  std::int16_t first_ = 0;
  std::int16_t count_ = 0;
};

}  // namespace

std::int16_t TPController::TransitionIn(std::int16_t kind, std::int16_t steps) {
  FlushInputEvents();
  // A playing movie keeps the screen until it is done.
  if (const TCinevoList* movies = MovieList(); movies != nullptr && movies->AnyPlaying()) return 1;
  // The page is handed down recursively to this controller's children before anything is drawn.
  SetPage(page_, 1);
  // With no main window the palette work is skipped, but movies still play and the shown event is
  // still posted.
  if (TWindow* window = MainWindow()) {
    Transition transition(window, page_, MainController());
    switch (kind) {
      case kTransitionFade:
        transition.Invalidate(steps);
        // A failed merge returns its non-zero result at once, so neither movies nor the shown
        // event follow.
        if (const std::int16_t failed = transition.Merge()) return failed;
        // The fade uses the main controller's step count, not the steps argument.
        transition.Fade(transition.FadeSteps());
        break;
      case kTransitionInvalidate:
        transition.Invalidate(steps);
        break;
      case kTransitionWipeColour: {
        const GfxColor colour = transition.FadeColour();
        transition.Wipe(2, &colour, nullptr);
        break;
      }
      case kTransitionWipePage:
        if (const std::int16_t failed = transition.Merge()) return failed;
        // All 256 entries are set at once before the page is wiped in.
        transition.SetWindowRange(0, 256);
        transition.Invalidate(2);
        transition.Wipe(3, nullptr, page_ != nullptr ? page_->GetPort() : nullptr);
        break;
      case kTransitionSetPalette:
        transition.Invalidate(steps);
        if (const std::int16_t failed = transition.Merge()) return failed;
        // 0 steps sets the merged palette at once instead of fading.
        transition.Fade(0);
        break;
      case kTransitionRedrawSet:
        // This kind always invalidates with mode 1, whatever steps is.
        transition.Invalidate(1);
        if (const std::int16_t failed = transition.Merge()) return failed;
        transition.Fade(0);
        break;
      case kTransitionMergeRange:
        // Here a failed merge only leaves the palette as it is.
        if (transition.Merge() == 0 && transition.first() >= 0 && transition.first() < 256 && transition.count() > 0) {
          // Clamps count to the entries left after first: first 250, count 20 sets 6 entries, 250
          // to 255.
          const int count = transition.count() < 256 - transition.first() ? transition.count() : 256 - transition.first();
          transition.SetWindowRange(static_cast<std::uint16_t>(transition.first()), static_cast<std::uint16_t>(count));
        }
        transition.Invalidate(2);
        break;
      default:
        break;
    }
  }
  // Movies are started with this controller whether or not a window was found.
  if (TCinevoList* movies = MovieList()) movies->PlayAll(this);
  if (gMessageQueue == nullptr) return 1;
  // The result is that of posting kEventPageShown to itself; without a queue it is 1.
  return gMessageQueue->Post(this, this, kEventPageShown, 0, 0, Point{0, 0}, 0, 0, 0, 0, 0, 0);
}

void TPController::TransitionOut(std::int16_t kind, std::int16_t steps) {
  FlushInputEvents();
  TWindow* window = MainWindow();
  // Unlike TransitionIn, no window means nothing happens at all; no result is returned, so merge
  // failures go unreported.
  if (window == nullptr) return;
  TMController* controller = MainController();
  Transition transition(window, page_, controller);
  switch (kind) {
    case kTransitionFade:
      // Entries 10 to 245 go to the fade palette's colours.
      if (controller != nullptr && controller->GetFadePalette() != nullptr &&
          gfxGetPaletteEntries(controller->GetFadePalette(), 0, 256, transition.table().data()) == 0) {
        window->Fade(transition.table().data(), 10, 236, transition.FadeSteps());
      }
      break;
    case kTransitionWipeColour: {
      const GfxColor colour = transition.FadeColour();
      transition.Wipe(2, &colour, nullptr);
      break;
    }
    case kTransitionSetPalette:
      transition.Invalidate(steps);
      // A failed merge skips the fade, but the invalidate has already run.
      if (transition.Merge() == 0) transition.Fade(0);
      break;
    case kTransitionRedrawSet:
      transition.Invalidate(1);
      if (transition.Merge() == 0) transition.Fade(0);
      break;
    // The invalidate-only, page-wipe and merge-range kinds do nothing going out.
    default:
      break;
  }
}
