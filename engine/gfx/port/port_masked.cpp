// Drawing an indexed image whose colour index 0 is transparent.
#include <cstring>
#include <vector>

#include "gfx/port/port_record.h"

namespace vorlak::gfx {
namespace {

constexpr WORD kMaskKeep = 255;  // white in the palette: AND keeps the destination
constexpr WORD kMaskClear = 0;   // black: AND clears it for the image to be ORed in

}  // namespace

GfxErr DrawMasked(PortRecord& port, const Rect& destination, const Rect& source, const BITMAPINFO* info,
                  const void* bits, UINT usage) {
  if (info == nullptr || bits == nullptr) return SetError(kGfxErrNotSupported);
  const BITMAPINFOHEADER& header = info->bmiHeader;
  const int depth = header.biBitCount;
  if ((depth != 1 && depth != 4 && depth != 8) || header.biCompression != BI_RGB) {
    return SetError(kGfxErrNotSupported);
  }
  const std::size_t entries =
      header.biClrUsed != 0 && header.biClrUsed < (1u << depth) ? header.biClrUsed : std::size_t{1} << depth;

  // The same pixels read through a table of palette indices: 0 keeps,
  // every other index clears.
  std::vector<std::uint8_t> mask(header.biSize + entries * sizeof(WORD));
  std::memcpy(mask.data(), &header, sizeof(header));
  reinterpret_cast<BITMAPINFOHEADER*>(mask.data())->biClrUsed = static_cast<DWORD>(entries);
  for (std::size_t i = 0; i < entries; ++i) {
    const WORD index = i == 0 ? kMaskKeep : kMaskClear;
    std::memcpy(mask.data() + header.biSize + i * sizeof(WORD), &index, sizeof(index));
  }

  DrawScope draw(port);
  if (draw.error() != 0) return SetError(draw.error());
  const int width = destination.right - destination.left;
  const int height = destination.bottom - destination.top;
  const int sourceWidth = source.right - source.left;
  const int sourceHeight = source.bottom - source.top;
  const int sourceY = DibSourceRow(port.dc, BlitSpan{destination.left, destination.top, width, height}, header,
                                   sourceWidth, source.top, source.bottom);
  auto stretch = [&](const BITMAPINFO* table, UINT tableUsage, DWORD rop) {
    return StretchDIBits(port.dc, destination.left, destination.top, width, height, source.left, sourceY,
                         sourceWidth, sourceHeight, bits, table, tableUsage, rop) != 0;
  };
  if (!stretch(reinterpret_cast<const BITMAPINFO*>(mask.data()), DIB_PAL_COLORS, SRCAND) ||
      !stretch(info, usage, SRCPAINT)) {
    return SetError(kGfxErrGdiFailed);
  }
  return SetError(0);
}

}  // namespace vorlak::gfx
