/*
 * Two kinds of pixel storage sit behind SurfaceBacking. ScreenBacking shares the emulated screen:
 * it copies window contents onto the screen before reads, copies writes back to the windows, and
 * records the display mode at construction so a later mode can be compared. BitmapBacking owns a
 * handle to a DIB-section bitmap object in the layer's GDI table. It looks the pixels up through
 * that handle on each call and draws through a memory device context with the bitmap selected.
 * MakeBitmapBacking builds that bitmap object and inserts it under the GDI lock.
 */
#include "ddraw/surface_backing.h"

#include <optional>

#include "ddraw/screen_windows.h"
#include "gdi/gdi_objects.h"

namespace platform::ddraw {
namespace {

class ScreenBacking final : public SurfaceBacking {
 public:
  // The mode is captured once, so FitsDisplayMode compares against the mode in force when this
  // backing was made, not when the surface was last restored.
  ScreenBacking() : madeFor_(gdi::ReadDisplayMode()) {}

  // Hands out the shared screen surface itself, so writes through it land directly on the emulated
  // screen.
  gdi::Surface* Pixels() override { return &gdi::ScreenSurface(); }
  void BeforeRead(const RECT& area) override { PullWindowsOntoScreen(area); }
  void AfterWrite(const RECT& area) override { PushScreenToWindows(area); }

  // The whole screen is pulled first so that a DISPLAY device context reads what the windows
  // currently show.
  HDC OpenDc() override {
    PullWindowsOntoScreen(ScreenBounds());
    return CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
  }
  // When keep is false, whatever was drawn through the DC is not copied back to the windows.
  void CloseDc(HDC dc, bool keep) override {
    DeleteDC(dc);
    if (keep) PushScreenToWindows(ScreenBounds());
  }

  // Only width, height and bit depth are compared; a mode that differs in any of them makes the
  // screen backing unfit.
  bool FitsDisplayMode() const override {
    const gdi::DisplayMode now = gdi::ReadDisplayMode();
    return now.width == madeFor_.width && now.height == madeFor_.height &&
           now.bitsPerPixel == madeFor_.bitsPerPixel;
  }

  // The pin lives exactly as long as the hold; releasing it with reset lets display mode changes
  // move the screen's pixels again.
  void HoldPixels(bool hold) override {
    if (hold) {
      pin_.emplace();
    } else {
      pin_.reset();
    }
  }

 private:
  gdi::DisplayMode madeFor_;
  std::optional<gdi::ScreenPin> pin_;
};

// Kept as a top-down DIB section, so that GetDC can select it into a
// memory device context and GDI draws on the same memory Lock hands out.
class BitmapBacking final : public SurfaceBacking {
 public:
  explicit BitmapBacking(HBITMAP bitmap) : bitmap_(bitmap) {}
  ~BitmapBacking() override { DeleteObject(bitmap_); }
  BitmapBacking(const BitmapBacking&) = delete;
  BitmapBacking& operator=(const BitmapBacking&) = delete;

  // The handle is looked up on every call, so once the bitmap is gone from the GDI table this
  // returns null rather than a stale pointer.
  gdi::Surface* Pixels() override {
    gdi::BitmapObject* bitmap = gdi::FindBitmap(bitmap_);
    return bitmap != nullptr ? &bitmap->surface : nullptr;
  }
  void BeforeRead(const RECT&) override {}
  void AfterWrite(const RECT&) override {}

  // A memory DC with the bitmap selected; the bitmap it displaced is kept in previous_ so CloseDc
  // can put it back before deleting the DC.
  HDC OpenDc() override {
    HDC dc = CreateCompatibleDC(nullptr);
    if (dc == nullptr) return nullptr;
    previous_ = SelectObject(dc, bitmap_);
    if (previous_ == nullptr) {
      DeleteDC(dc);
      return nullptr;
    }
    return dc;
  }
  // keep is ignored because the bitmap's pixels belong to this surface alone and need no copying
  // anywhere.
  void CloseDc(HDC dc, bool) override {
    SelectObject(dc, previous_);
    DeleteDC(dc);
  }

  bool FitsDisplayMode() const override { return true; }
  void HoldPixels(bool) override {}  // a bitmap's pixels never move

 private:
  HBITMAP bitmap_;
  HGDIOBJ previous_ = nullptr;
};

// A negative height makes the DIB top-down, so row 0 is first in memory, matching how Lock walks
// rows. For example, 7x5 pixels at 16 bits with a stride of 16 bytes gives biSizeImage 80. Only
// 16-bit uses BI_BITFIELDS; other depths use BI_RGB.
BITMAPINFOHEADER TopDownHeader(const gdi::Surface& pixels) {
  BITMAPINFOHEADER header{};
  header.biSize = sizeof header;
  header.biWidth = pixels.width;
  header.biHeight = -pixels.height;
  header.biPlanes = 1;
  header.biBitCount = static_cast<WORD>(pixels.bitsPerPixel);
  header.biCompression = pixels.bitsPerPixel == 16 ? BI_BITFIELDS : BI_RGB;
  header.biSizeImage = static_cast<DWORD>(pixels.stride) * static_cast<DWORD>(pixels.height);
  return header;
}

}  // namespace

std::unique_ptr<SurfaceBacking> MakeScreenBacking() { return std::make_unique<ScreenBacking>(); }

std::unique_ptr<SurfaceBacking> MakeBitmapBacking(gdi::Surface pixels) {
  auto bitmap = std::make_unique<gdi::BitmapObject>();
  bitmap->dibSection = true;
  // The header must be computed before the next line moves the pixels away, since TopDownHeader
  // reads them.
  bitmap->header = TopDownHeader(pixels);
  bitmap->surface = std::move(pixels);
  HBITMAP handle = nullptr;
  {
    // The GDI lock is held only for the insertion and released before the backing is constructed.
    auto lock = gdi::LockGdi();
    handle = static_cast<HBITMAP>(gdi::InsertObject(std::move(bitmap)));
  }
  // A null handle becomes a null backing, which Hand turns into DDERR_OUTOFMEMORY.
  if (handle == nullptr) return nullptr;
  return std::make_unique<BitmapBacking>(handle);
}

}  // namespace platform::ddraw
