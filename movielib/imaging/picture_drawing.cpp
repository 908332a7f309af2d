/*
 * Places each picture part in a destination rectangle and draws it into a GDI device context. The
 * part's rectangle is scaled by the extended header's resolution and mapped from the picture frame
 * onto the destination. A fill rectangle is painted with the part's colour, and image data is
 * decoded by a decompression session clipped to, and offset at, the mapped rectangle. When the
 * context's planes or bits per pixel differ from the screen's, the image is decoded into an
 * Offscreen bitmap at (0, 0) and then copied to its place. LastEdges carries each part's right and
 * bottom edges to the next call, and every call excludes the drawn area from the clip region, so
 * parts are drawn in order starting with index 0.
 */
#include "imaging/picture_drawing.h"

#include <cstdlib>
#include <memory>

#include "imaging/decompression_session.h"
#include "imaging/grown_buffer.h"
#include "imaging/imaging_services.h"
#include "imaging/picture_dib_copy.h"
#include "win/kernel.h"

namespace movielib::imaging {
namespace {

// The mapped right and bottom edges of the part drawn last, for the whole
// library (drawing runs under its lock).
struct LastEdges {
  LONG right = 0;
  LONG bottom = 0;
};
LastEdges& Remembered() {
  static LastEdges edges;
  return edges;
}

// The extended header's resolution scales a part's rectangle to 72 dpi. A
// resolution below 1 (whose MulDiv would fail as -1) leaves it as stored.
PictureRect ScaledByResolution(PictureRect r, const PictureHeader& h) {
  if (h.headerVersion != kExtendedHeader) return r;
  // Only the integer part of the 16.16 resolutions is used: at 144 dpi, a left edge of 100 becomes
  // MulDiv(100, 72, 144) = 50.
  const int horizontal = static_cast<int>(h.hRes >> 16);
  const int vertical = static_cast<int>(h.vRes >> 16);
  if (horizontal > 0) {
    r.left = MulDiv(r.left, 72, horizontal);
    r.right = MulDiv(r.right, 72, horizontal);
  }
  if (vertical > 0) {
    r.top = MulDiv(r.top, 72, vertical);
    r.bottom = MulDiv(r.bottom, 72, vertical);
  }
  return r;
}

// Keeps the caller's DC state (clip region, viewport) for a scope.
class SavedDc {
 public:
  // SaveDC returns 0 on failure, and then the destructor restores nothing.
  explicit SavedDc(HDC dc) : dc_(dc), saved_(SaveDC(dc)) {}
  ~SavedDc() {
    if (saved_ != 0) RestoreDC(dc_, saved_);
  }
  SavedDc(const SavedDc&) = delete;
  SavedDc& operator=(const SavedDc&) = delete;

 private:
  HDC dc_;
  int saved_;
};

// A memory context with a bitmap of the screen's format, for contexts the
// decoded image cannot be drawn into directly.
class Offscreen {
 public:
  Offscreen(HDC target, int width, int height) {
    HDC screen = GetDC(nullptr);
    memory_ = CreateCompatibleDC(screen);
    bitmap_ = memory_ != nullptr ? CreateCompatibleBitmap(screen, width, height) : nullptr;
    previous_ = bitmap_ != nullptr ? SelectObject(memory_, bitmap_) : nullptr;
    ReleaseDC(nullptr, screen);
    (void)target;
  }
  ~Offscreen() {
    // The previous object is selected back first, so the bitmap is no longer in the DC when
    // DeleteObject runs.
    if (previous_ != nullptr) SelectObject(memory_, previous_);
    if (bitmap_ != nullptr) DeleteObject(bitmap_);
    if (memory_ != nullptr) DeleteDC(memory_);
  }
  Offscreen(const Offscreen&) = delete;
  Offscreen& operator=(const Offscreen&) = delete;
  bool Ready() const { return previous_ != nullptr; }
  HDC dc() const { return memory_; }
  HBITMAP bitmap() const { return bitmap_; }

 private:
  HDC memory_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ previous_ = nullptr;
};

bool MatchesScreen(HDC dc) {
  HDC screen = GetDC(nullptr);
  const bool same = GetDeviceCaps(dc, PLANES) == GetDeviceCaps(screen, PLANES) &&
                    GetDeviceCaps(dc, BITSPIXEL) == GetDeviceCaps(screen, BITSPIXEL);
  ReleaseDC(nullptr, screen);
  return same;
}

bool IsMemoryDc(HDC dc) { return GetObjectType(dc) == OBJ_MEMDC; }

std::int32_t DrawImageData(HDC dc, const RECT& mapped, const PicturePart& part) {
  std::int16_t made = 0;
  DecompressionSession* session = NewDecompressionSession(part.description, &made);
  if (session == nullptr) return kPictureNoContext;
  RECT before{};
  // The clip box after the intersection tells the session whether the part is wholly visible: a
  // complex region, or a box smaller than mapped, counts as clipped.
  IntersectClipRect(dc, mapped.left, mapped.top, mapped.right, mapped.bottom);
  const int kind = GetClipBox(dc, &before);
  const bool clipped = !(kind == SIMPLEREGION && before.left == mapped.left && before.top == mapped.top &&
                         before.right == mapped.right && before.bottom == mapped.bottom);
  POINT origin{};
  GetViewportOrgEx(dc, &origin);
  // The session draws at (0, 0) from the mapped corner; the caller's SavedDc puts the old origin
  // back.
  SetViewportOrgEx(dc, origin.x + mapped.left, origin.y + mapped.top, nullptr);
  const int width = mapped.right - mapped.left;
  const int height = mapped.bottom - mapped.top;
  // For example, a 160x120 session drawn into 320x240 is kScaleDouble, and into 200x120 is
  // kScaleOther.
  const int scale = session->width() == width && session->height() == height           ? kScaleSame
                    : session->width() * 2 == width && session->height() * 2 == height ? kScaleDouble
                                                                                       : kScaleOther;
  std::int32_t result = PrepareDecompressionSession(session, clipped, scale, IsMemoryDc(dc), true);
  if (result == 0) {
    GrownBuffer image;
    GrownBuffer mask;
    bool pending = false;
    result = DecompressFrame(session, dc, part.data.data(), static_cast<std::uint32_t>(part.data.size()), image, mask,
                             width, height, &pending, false);
  }
  // The session is disposed whatever preparation or decoding returned.
  DisposeDecompressionSession(session);
  return result;
}

}  // namespace

RECT MapPictureRect(const PictureRect& r, const PictureRect& frame, const RECT& dest) {
  const int fw = static_cast<int>(frame.Width());
  const int fh = static_cast<int>(frame.Height());
  const int dw = dest.right - dest.left;
  const int dh = dest.bottom - dest.top;
  if (fw <= 0 || fh <= 0) return RECT{dest.left, dest.top, dest.left, dest.top};
  const int w = static_cast<int>(r.Width());
  const int h = static_cast<int>(r.Height());
  RECT out;
  out.left = dest.left + MulDiv(r.left - frame.left, dw, fw);
  out.top = dest.top + MulDiv(r.top - frame.top, dh, fh);
  // The size changes by an even count so it moves equally on both sides: w 30 with frame 100 and
  // dest 150 gives MulDiv 45, (45 - 30) / 2 = 7, so the width is 30 + 14 = 44.
  out.right = out.left + w + 2 * ((MulDiv(w, dw, fw) - w) / 2);
  out.bottom = out.top + h + 2 * ((MulDiv(h, dh, fh) - h) / 2);
  return out;
}

std::int32_t DrawPicturePart(HDC dc, const RECT& dest, const PicturePart& part, int partIndex) {
  const PictureHeader& h = part.header;
  RECT mapped = MapPictureRect(ScaledByResolution(h.destRect, h), h.frame, dest);
  // mapped becomes (0, 0, width, height) when drawing offscreen, so onTarget keeps the position on
  // the caller's context.
  const RECT onTarget = mapped;
  RECT fill{};
  if (!h.fillRect.Empty()) {
    // A fill that continues the previous part's right edge starts below it.
    fill = MapPictureRect(h.fillRect, h.frame, dest);
    const LastEdges& last = Remembered();
    // For example, if the last part ended at right 300 and bottom 120, a fill whose right is 300
    // starts at top 120.
    if (partIndex != 0 && last.right != 0 && last.right == fill.right) fill.top = last.bottom;
  }
  std::int32_t result = 0;
  {
    // Parts go through an offscreen bitmap of the screen's format when the
    // context has another; the part is drawn there at (0, 0).
    const bool offscreen = !MatchesScreen(dc);
    const int width = mapped.right - mapped.left;
    const int height = mapped.bottom - mapped.top;
    std::unique_ptr<Offscreen> road;
    HDC target = dc;
    if (offscreen && h.dataEnd > 0 && width > 0 && height > 0) {
      road = std::make_unique<Offscreen>(dc, width, height);
      // This returns before anything is drawn or excluded from the clip region.
      if (!road->Ready()) return Services().RecordError(static_cast<std::int16_t>(kPictureNoContext));
      target = road->dc();
      mapped = RECT{0, 0, width, height};
    }
    {
      SavedDc saved(dc);
      if (!h.fillRect.Empty()) {
        IntersectClipRect(dc, fill.left, fill.top, fill.right, fill.bottom);
        HBRUSH brush = CreateSolidBrush(h.fillColor);
        FillRect(dc, &fill, brush);
        DeleteObject(brush);
      }
      // The edges are stored for every part, including one with no image data.
      Remembered() = {onTarget.right, onTarget.bottom};
      if (h.dataEnd > 0 && width > 0 && height > 0) {
        // This undoes the clip and viewport changes DrawImageData makes on the target.
        SavedDc savedTarget(target);
        result = DrawImageData(target, mapped, part);
      }
    }
    if (road != nullptr && result == 0) {
      // The offscreen bitmap is copied only after a successful decode; a palette device takes it
      // through a DIB rather than BitBlt.
      if ((GetDeviceCaps(dc, RASTERCAPS) & RC_PALETTE) != 0) {
        result = CopyThroughDib(dc, road->dc(), road->bitmap(), onTarget.left, onTarget.top);
      } else {
        BitBlt(dc, onTarget.left, onTarget.top, width, height, road->dc(), 0, 0, SRCCOPY);
      }
    }
  }
  // This runs after both SavedDc scopes end, so the exclusion stays in the caller's context and
  // keeps later drawing off this part.
  if (!h.fillRect.Empty()) {
    ExcludeClipRect(dc, fill.left, fill.top, fill.right, fill.bottom);
  } else {
    ExcludeClipRect(dc, onTarget.left, onTarget.top, onTarget.right, onTarget.bottom);
  }
  // Errors are recorded with the library services as well as returned.
  if (result != 0) Services().RecordError(static_cast<std::int16_t>(result));
  return result;
}

}  // namespace movielib::imaging
