// Printing a page: its items drawn afresh into its port, which is copied
// onto each printed page at the size and place asked for.
#include <algorithm>

#include "app/application.h"
#include "lists/lists.h"
#include "pages/page.h"
#include "pages/port_scope.h"
#include "support/report_error.h"
#include "window/window.h"

namespace {

constexpr const char* kPlace = "TPage::Print";

int Width(const Rect& r) { return r.right - r.left; }
int Height(const Rect& r) { return r.bottom - r.top; }

// a x b / c in 16.16 fixed point, rounded to whole dots.
int Scaled(long long a, long long b, long long c) {
  // A zero divisor gives 0 rather than dividing by zero, so a source with no width or height
  // scales to nothing.
  if (c == 0) return 0;
  // The ratio b/c keeps 16 fractional bits and is truncated, then a times it is rounded by adding
  // half a unit; for 389 x 100 / 200 the ratio is 32768 and (12746752 + 32768) >> 16 gives 195.
  const long long ratio = (b << 16) / c;
  return static_cast<int>((a * ratio + 0x8000) >> 16);
}

// Rect fields are 16-bit, so results past that range saturate instead of wrapping.
std::int16_t Clamp16(int value) { return static_cast<std::int16_t>(std::clamp(value, -32768, 32767)); }

// Where the source goes in the printable area.
Rect TargetRect(const PrintRecord& record, const Rect& source, const Rect& page, bool fit, bool centre,
                const Point* placement) {
  const int printableWidth = Width(record.printableRect);
  const int printableHeight = Height(record.printableRect);
  int width = 0;
  int height = 0;
  if (fit) {
    // Dots need not be square: the height follows the width in inches.
    const long long resolutionX = std::max<int>(record.resolutionX, 1);
    const long long resolutionY = std::max<int>(record.resolutionY, 1);
    width = printableWidth;
    // Fitting starts from the full printable width and derives the height from the source's shape;
    // on A4 at 50 dpi a 200 x 100 page gives 389 by 195. When that height is too tall, the height
    // is pinned instead and the width derived from it.
    height = Scaled(Scaled(width, Height(source), Width(source)), resolutionY, resolutionX);
    if (height > printableHeight) {
      height = printableHeight;
      width = Scaled(Scaled(height, Width(source), Height(source)), resolutionX, resolutionY);
    }
  } else {
    // Without fitting, the source keeps the scale the whole page would have on the printable area:
    // a 100-wide half of a 200-wide page becomes 195 of 389 dots.
    width = Scaled(Width(source), printableWidth, Width(page));
    height = Scaled(Height(source), printableHeight, Height(page));
  }
  int left = 0;
  int top = 0;
  if (centre) {
    // In the fitted example, top is (561 - 195) / 2 = 183.
    left = (printableWidth - width) / 2;
    top = (printableHeight - height) / 2;
  } else if (!fit && placement != nullptr) {
    left = placement->x;
    top = placement->y;
  }
  // A source larger than the printable area would give a negative centre offset, so it is pinned
  // to the area's edge.
  left = std::max(left, 0);
  top = std::max(top, 0);
  return {Clamp16(left), Clamp16(top), Clamp16(left + width), Clamp16(top + height)};
}

// The printer port of a record, locked while it lives, disposed after.
class PrinterPortHold {
 public:
  explicit PrinterPortHold(PrintRecord* record) : port_(gfxCreatePrinterPort(record, nullptr)) {
    // The port is handed out only when the lock succeeded, so a failed lock makes Print report the
    // creation failure.
    if (port_ != nullptr) locked_ = gfxLockPort(port_) == 0;
  }
  ~PrinterPortHold() {
    if (port_ == nullptr) return;
    // The printer port stops being the current one before disposal, so nothing later draws into a
    // freed port.
    if (gfxGetPort() == port_) gfxSetPort(nullptr);
    if (locked_) gfxUnlockPort(port_);
    gfxDisposePort(port_);
  }
  PrinterPortHold(const PrinterPortHold&) = delete;
  PrinterPortHold& operator=(const PrinterPortHold&) = delete;
  GfxPort* get() const { return locked_ ? port_ : nullptr; }

 private:
  GfxPort* port_;
  bool locked_ = false;
};

}  // namespace

PrintRecord* TPage::GetAppPrintRecord() {
  TApplication* application = TApplication::Get();
  return application != nullptr ? application->GetPrintRecord() : nullptr;
}

std::int16_t TPage::Print(PrintRecord* record, const Rect* source, std::int16_t fit, std::int16_t centre,
                          const Point* placement, HWND owner, GfxPrintCallback callback, std::uintptr_t userValue) {
  GfxErr first = 0;
  const auto note = [&first](GfxErr error) {
    // Only the first real error is kept; the done code is not counted as a failure.
    if (first == 0 && error != 0 && error != kGfxErrPrintDone) first = error;
    return error;
  };
  // The page's own area, at the origin with the size of its bounds, is the default source and the
  // reference for scaling.
  const Rect page{0, 0, static_cast<std::int16_t>(Width(bounds_)), static_cast<std::int16_t>(Height(bounds_))};
  const Rect area = source != nullptr ? *source : page;
  TWindow* window = MainWindow();
  if (owner == nullptr && window != nullptr) owner = window->GetWin32Window();
  if (port_ == nullptr || visibleList_ == nullptr || Width(area) <= 0 || Height(area) <= 0) {
    ReportError(kPlace, 0, 0, "Nothing to print");
    return 1;
  }
  {
    // The printer port lives until the end of this block, so every return inside it unlocks and
    // disposes it.
    PrinterPortHold printer(record);
    if (printer.get() == nullptr) {
      ReportError(kPlace, gfxGetError(), 0, "Failed gfxCreatePrinterPort");
      return 1;
    }
    const Rect target = TargetRect(*record, area, page, fit != 0, centre != 0, placement);

    // The page drawn afresh within the source rect, on white.
    {
      // The page's port is current only while redrawing and is restored when this block ends,
      // before the printer port is made current.
      PortScope scope(port_);
      if (!scope.Ready()) return 1;
      ClipScope clip;
      gfxClipRect(&area);
      GfxColor white;
      white.SetRGB(RGB(255, 255, 255));
      note(gfxFillRect(&area, white, kGfxModeCopy));
      // The list is walked from its end to its start, so items near its start are drawn last and
      // lie on top. Items flagged as not printed are skipped and vanish from the page's port.
      for (std::uint32_t i = visibleList_->Count(); i-- > 0;) {
        auto* item = ListPointer<TWindowItem>(visibleList_->GetAt(i));
        if ((item->GetFlags() & kEntityNotPrinted) != 0) continue;
        if (auto* subPage = dynamic_cast<TPage*>(item)) {
          subPage->Display(0);
        } else {
          item->Draw(port_, &area);
        }
      }
    }

    GfxPort* previous = gfxSetPort(printer.get());
    // The page's palette, when it has one, is realised on the printer port so the copied colours
    // map through it.
    if (GfxPalette* palette = PortPalette()) {
      gfxSetPalette(palette);
      gfxRealizePalette(palette, 1);
    }
    gfxSetPortExtent(static_cast<std::int16_t>(Width(record->printableRect)),
                     static_cast<std::int16_t>(Height(record->printableRect)));
    // Pages repeat until gfxStartPage or gfxEndPage returns nonzero, and gfxEndDoc runs whenever
    // the document started.
    if (note(gfxStartDoc(reinterpret_cast<std::uintptr_t>(owner), callback, userValue)) == 0) {
      while (note(gfxStartPage()) == 0) {
        note(gfxCopyBits(printer.get(), port_, &target, &area, kGfxModeCopy));
        if (note(gfxEndPage(1)) != 0) break;
      }
      note(gfxEndDoc());
    }
    // The earlier port is restored unless it could not be read or was the printer port, which is
    // about to be disposed.
    gfxSetPort(previous != kGfxPortFailed && previous != printer.get() ? previous : nullptr);
  }
  if (window != nullptr && window->GetPort() != nullptr) gfxSetPort(window->GetPort());
  if (first != 0) {
    ReportError(kPlace, first, 0, "Failed to print");
    return static_cast<std::int16_t>(first);
  }
  // The port was redrawn for printing without unprinted items, so the area is invalidated to be
  // drawn again on screen.
  InvalidateRect(&area, 2);
  return 0;
}
