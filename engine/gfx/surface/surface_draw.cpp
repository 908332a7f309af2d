// A surface drawn into a port through GDI, and the ports' StretchDib with
// the 8-bit surface port's index-preserving variant.
#include <array>

#include "gfx/palette/gfx_palette_record.h"
#include "gfx/gfx_state.h"
#include "gfx/surface/surface_port.h"

namespace vorlak::gfx {

// Takes effect only for images of palette indices drawn into an 8-bit surface port that has a
// device context. Both the GDI palette and the surface's colour table become the grey ramp, so
// each index i names the colour (i, i, i) in both, and no two entries share a colour.
IndexPreservingScope::IndexPreservingScope(PortRecord& port, bool paletteIndices) : port_(port) {
  if (!paletteIndices || port.type != PortType::kSurface8 || port.dc == nullptr) return;
  std::array<PALETTEENTRY, kPaletteSize> entries{};
  std::array<RGBQUAD, kPaletteSize> colors{};
  for (int i = 0; i < kPaletteSize; ++i) {
    const auto level = static_cast<BYTE>(i);
    entries[static_cast<std::size_t>(i)] = {level, level, level, 0};
    colors[static_cast<std::size_t>(i)] = {level, level, level, 0};
  }
  ramp_.reset(CreateGdiPalette(entries.data(), kPaletteSize));
  // If the ramp palette cannot be made, active_ stays false. Nothing has been changed, the
  // destructor does nothing, and drawing goes on with the port's usual colours.
  if (ramp_.get() == nullptr) return;
  port.surface->SetColors(0, kPaletteSize, colors.data());
  // TRUE asks GDI to select the ramp as a background palette.
  SelectPalette(port.dc, ramp_.get(), TRUE);
  active_ = true;
}

IndexPreservingScope::~IndexPreservingScope() {
  if (!active_) return;
  // This undoes both changes: the surface's colour table follows the port's palette again, and the
  // palette's own GDI palette is selected again. ramp_ is destroyed only after this body runs, so
  // it is no longer selected by then.
  SurfaceColorsFollowPalette(port_);
  SelectPalette(port_.dc, port_.palette->gdiPalette, TRUE);
}

int StretchDib(PortRecord& port, int x, int y, int width, int height, int sourceX, int sourceY, int sourceWidth,
               int sourceHeight, const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop) {
  // The scope lasts across the StretchDIBits call below. Only 8-bit images in DIB_PAL_COLORS
  // qualify. info must not be null, because its header is read before anything is drawn.
  IndexPreservingScope keep(port, usage == DIB_PAL_COLORS && info->bmiHeader.biBitCount == 8);
  return StretchDIBits(port.dc, x, y, width, height, sourceX, sourceY, sourceWidth, sourceHeight, bits, info, usage,
                       rop);
}

// CutAxis limits the source to the surface's 0..width and 0..height on each axis and moves the
// destination edges with it. Each axis follows its own mirror flag. The function returns false
// when either axis leaves nothing to draw.
bool CutToSurface(int width, int height, const PixelRect& source, const Rect& destination, std::uint16_t flags,
                  PixelRect* cutSource, Rect* cutDestination) {
  AxisCut x{}, y{};
  if (!CutAxis(source.left, source.right, 0, width, destination.left, destination.right,
               (flags & kCopyMirrorX) != 0, &x) ||
      !CutAxis(source.top, source.bottom, 0, height, destination.top, destination.bottom,
               (flags & kCopyMirrorY) != 0, &y)) {
    return false;
  }
  *cutSource = {x.from, y.from, x.to, y.to};
  *cutDestination = {static_cast<std::int16_t>(x.destinationFrom), static_cast<std::int16_t>(y.destinationFrom),
                     static_cast<std::int16_t>(x.destinationTo), static_cast<std::int16_t>(y.destinationTo)};
  return true;
}

GfxErr Surface::DrawToPort(PortRecord& destination, const Rect& destinationRect, const PixelRect& sourcePixels,
                           DWORD rop, std::uint16_t flags, SurfaceColors colors) {
  PixelRect from{};
  Rect to{};
  // A source lying wholly outside the surface draws nothing and counts as success.
  if (!CutToSurface(width_, height_, sourcePixels, destinationRect, flags, &from, &to)) return 0;
  const AxisCut x{from.left, from.right, to.left, to.right};
  const AxisCut y{from.top, from.bottom, to.top, to.bottom};
  // Locking a surface port makes no device context, so DrawScope supplies one here. SurfaceAccess
  // then gives access to the pixels. Either step's error ends the draw.
  DrawScope draw(destination);
  if (draw.error() != 0) return draw.error();
  SurfaceAccess access(*this);
  if (access.error() != 0) return access.error();
  // COLORONCOLOR drops the rows and columns a shrink removes instead of blending them, so no new
  // colours are made up.
  SetStretchBltMode(destination.dc, COLORONCOLOR);

  // Palette indices are used only for surfaces of at most 8 bits. Every other case goes through
  // the RGB header.
  const bool indices = colors == SurfaceColors::kPaletteIndices && depth_ <= 8;
  const SurfaceHeader& header = indices ? *indexHeader_ : *colorHeader_;
  const int width = x.to - x.from;
  const int height = y.to - y.from;
  const BlitSpan target = MirroredDestination(
      {static_cast<std::int16_t>(x.destinationFrom), static_cast<std::int16_t>(y.destinationFrom),
       static_cast<std::int16_t>(x.destinationTo), static_cast<std::int16_t>(y.destinationTo)},
      flags);
  const int sourceY = DibSourceRow(destination.dc, target, header.info()->bmiHeader, width, y.from, y.to);
  const int drawn = StretchDib(destination, target.x, target.y, target.width, target.height, x.from, sourceY, width,
                               height, bits_, header.info(), indices ? DIB_PAL_COLORS : DIB_RGB_COLORS, rop);
  // StretchDIBits returns 0 on failure, which is turned into kGfxErrGdiFailed.
  return drawn != 0 ? 0 : kGfxErrGdiFailed;
}

}  // namespace vorlak::gfx
