#include "imaging/picture_dib_copy.h"

#include <cstddef>
#include <new>
#include <optional>
#include <vector>

#include "imaging/picture_drawing.h"
#include "imaging/picture_reader.h"

namespace movielib::imaging {
namespace {

constexpr int kMostEntries = 256;

// A palette made from the entries and realised in a context for a scope;
// the context's previous palette comes back and the made one goes at the
// end. In the background: its colours are the system palette's own, so
// realising it must not move them.
class RealisedPalette {
 public:
  RealisedPalette(HDC dc, const LOGPALETTE& entries) : dc_(dc), palette_(CreatePalette(&entries)) {
    if (palette_ == nullptr) return;
    previous_ = SelectPalette(dc_, palette_, TRUE);
    if (previous_ != nullptr) RealizePalette(dc_);
  }
  ~RealisedPalette() {
    if (previous_ != nullptr) SelectPalette(dc_, previous_, TRUE);
    if (palette_ != nullptr) DeleteObject(palette_);
  }
  RealisedPalette(const RealisedPalette&) = delete;
  RealisedPalette& operator=(const RealisedPalette&) = delete;
  bool Ready() const { return previous_ != nullptr; }

 private:
  HDC dc_;
  HPALETTE palette_;
  HPALETTE previous_ = nullptr;
};

// The DIB depth that holds a bitmap of that many bits a pixel.
WORD DibDepth(int bits) { return bits <= 1 ? 1 : bits <= 4 ? 4 : bits <= 8 ? 8 : 24; }

std::size_t RowFormulaSize(const BITMAPINFOHEADER& h) {
  const auto rowBytes = (static_cast<std::size_t>(h.biBitCount) * static_cast<std::size_t>(h.biWidth) + 31) / 32 * 4;
  return rowBytes * static_cast<std::size_t>(h.biHeight);
}

std::int32_t Copy(HDC target, HDC offscreen, HBITMAP bitmap, int x, int y) {
  // The system palette as the offscreen context sees it, for both contexts.
  const int entries = GetDeviceCaps(offscreen, SIZEPALETTE);
  if (entries <= 0 || entries > kMostEntries) return kPictureNoContext;
  std::vector<std::uint8_t> logBytes(offsetof(LOGPALETTE, palPalEntry) + kMostEntries * sizeof(PALETTEENTRY), 0);
  auto& log = *reinterpret_cast<LOGPALETTE*>(logBytes.data());
  log.palVersion = 0x300;
  log.palNumEntries = static_cast<WORD>(entries);
  if (GetSystemPaletteEntries(offscreen, 0, static_cast<UINT>(entries), log.palPalEntry) == 0)
    return kPictureNoContext;
  const RealisedPalette own(offscreen, log);
  if (!own.Ready()) return kPictureNoContext;
  std::optional<RealisedPalette> targets;
  if ((GetDeviceCaps(target, RASTERCAPS) & RC_PALETTE) != 0) {
    targets.emplace(target, log);
    if (!targets->Ready()) return kPictureNoContext;
  }

  BITMAP shape{};
  if (GetObjectA(bitmap, sizeof shape, &shape) == 0 || shape.bmWidth <= 0 || shape.bmHeight <= 0) return 0;
  const WORD depth = DibDepth(shape.bmPlanes * shape.bmBitsPixel);
  const std::size_t colours = depth <= 8 ? std::size_t{1} << depth : 0;
  std::vector<std::uint8_t> infoBytes(sizeof(BITMAPINFOHEADER) + colours * sizeof(RGBQUAD), 0);
  auto* info = reinterpret_cast<BITMAPINFO*>(infoBytes.data());
  BITMAPINFOHEADER& h = info->bmiHeader;
  h.biSize = sizeof(BITMAPINFOHEADER);
  h.biWidth = shape.bmWidth;
  h.biHeight = shape.bmHeight;  // bottom-up
  h.biPlanes = 1;
  h.biBitCount = depth;
  h.biCompression = BI_RGB;
  const auto lines = static_cast<UINT>(shape.bmHeight);
  // Once for the header and the size, then for the pixels.
  if (GetDIBits(offscreen, bitmap, 0, lines, nullptr, info, DIB_RGB_COLORS) == 0) return 0;
  const std::size_t size = h.biSizeImage != 0 ? h.biSizeImage : RowFormulaSize(h);
  std::vector<std::uint8_t> pixels(size);
  if (GetDIBits(offscreen, bitmap, 0, lines, pixels.data(), info, DIB_RGB_COLORS) == 0) return 0;
  SetDIBitsToDevice(target, x, y, static_cast<DWORD>(h.biWidth), static_cast<DWORD>(h.biHeight), 0, 0, 0, lines,
                    pixels.data(), info, DIB_RGB_COLORS);
  return 0;
}

}  // namespace

std::int32_t CopyThroughDib(HDC target, HDC offscreen, HBITMAP bitmap, int x, int y) {
  try {
    return Copy(target, offscreen, bitmap, x, y);
  } catch (const std::bad_alloc&) {
    return kPictureNoMemory;
  }
}

}  // namespace movielib::imaging
