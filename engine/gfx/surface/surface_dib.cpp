// The surface base and the DIB-section surface: headers, the pixel memory
// and its device context, colours.
#include <algorithm>
#include <cstring>

#include "gfx/surface/surface.h"
#include "gfx/surface/surface_port.h"

namespace vorlak::gfx {
namespace {

RGBQUAD QuadOf(const PaletteEntry& entry) { return {entry.blue, entry.green, entry.red, 0}; }

}  // namespace

std::int32_t SurfaceRowBytes(int width, int depth) {
  const std::int64_t bits = static_cast<std::int64_t>(width) * depth;
  return static_cast<std::int32_t>(((bits + 31) / 32) * 4);
}

std::int32_t Surface::PackedRowBytes() const { return SurfaceRowBytes(width_, depth_); }

GfxErr Surface::BuildHeaders() {
  indexHeader_ = std::make_unique<SurfaceHeader>();
  colorHeader_ = std::make_unique<SurfaceHeader>();
  for (SurfaceHeader* h : {indexHeader_.get(), colorHeader_.get()}) {
    h->header.biSize = sizeof(BITMAPINFOHEADER);
    h->header.biWidth = width_;
    // Top-down rows (DirectDraw) are described by a negative height.
    h->header.biHeight = rowBytes_ < 0 ? -height_ : height_;
    h->header.biPlanes = 1;
    h->header.biBitCount = depth_;
    h->header.biCompression = BI_RGB;
  }
  switch (depth_) {
    case 8: {
      for (WORD i = 0; i < 256; ++i) indexHeader_->table.indices[i] = i;
      const PaletteRecord* palette = State().defaultPalette;
      for (int i = 0; i < kPaletteSize; ++i) {
        colorHeader_->table.colors[i] =
            palette != nullptr ? QuadOf(palette->entries[static_cast<std::size_t>(i)]) : RGBQUAD{};
      }
      break;
    }
    case 16:
      for (SurfaceHeader* h : {indexHeader_.get(), colorHeader_.get()}) {
        h->header.biCompression = BI_BITFIELDS;
        h->table.masks[0] = 0x7C00;
        h->table.masks[1] = 0x03E0;
        h->table.masks[2] = 0x001F;
      }
      break;
    case 24:
      break;
    default:
      FreeHeaders();
      return kGfxErrNotSupported;
  }
  if (depth_ <= 8) {
    indexHeader_->header.biClrUsed = colorHeader_->header.biClrUsed = 1u << depth_;
  }
  return 0;
}

void Surface::FreeHeaders() {
  indexHeader_.reset();
  colorHeader_.reset();
}

GfxErr Surface::GetDC(HDC*) { return kGfxErrNotSupported; }
GfxErr Surface::Create(bool) { return kGfxErrNotSupported; }
GfxErr Surface::BeginAccess() { return 0; }
void Surface::Release() { FreeHeaders(); }
void Surface::ReleaseDC(HDC) {}
void Surface::EndAccess() {}

bool Surface::NeedsOwnColors(const PortRecord& port) const { return !SharesPalette(port) && depth_ < 16; }

void Surface::SetColorsFromPalette(const PaletteRecord& palette) {
  RGBQUAD colors[kPaletteSize];
  for (int i = 0; i < kPaletteSize; ++i) colors[i] = QuadOf(palette.entries[static_cast<std::size_t>(i)]);
  SetColors(0, kPaletteSize, colors);
}

void Surface::SetColors(int first, int count, const RGBQUAD* colors) {
  if (colorHeader_ == nullptr || depth_ != 8 || first < 0 || count <= 0) return;
  count = std::min(count, kPaletteSize - first);
  if (count <= 0) return;
  RGBQUAD* table = colorHeader_->table.colors + first;
  if (std::memcmp(table, colors, sizeof(RGBQUAD) * static_cast<std::size_t>(count)) == 0) return;
  std::memcpy(table, colors, sizeof(RGBQUAD) * static_cast<std::size_t>(count));
  ApplyColorTable();
}

// ---- DIB section -------------------------------------------------------

GfxErr DibSurface::Create(bool clear) {
  Release();
  // Bottom-up rows, as GDI makes DIB sections by default: the pointer is
  // the bottom row, the first in memory.
  rowBytes_ = PackedRowBytes();
  if (const GfxErr error = BuildHeaders(); error != 0) return error;
  dc_ = CreateCompatibleDC(nullptr);
  void* bits = nullptr;
  if (dc_ != nullptr) bitmap_ = CreateDIBSection(dc_, colorHeader_->info(), DIB_RGB_COLORS, &bits, nullptr, 0);
  if (bitmap_ != nullptr) displaced_ = SelectObject(dc_, bitmap_);
  if (displaced_ == nullptr || bits == nullptr) {
    Release();
    return kGfxErrGdiFailed;
  }
  SetLayout(static_cast<std::uint8_t*>(bits), rowBytes_);
  if (clear) std::memset(bits_, 0, static_cast<std::size_t>(rowBytes_) * static_cast<std::size_t>(height_));
  created_ = true;
  return 0;
}

GfxErr DibSurface::GetDC(HDC* dc) {
  *dc = dc_;
  return dc_ != nullptr ? 0 : kGfxErrGdiFailed;
}

// The layer's GDI draws synchronously, so there is no batch to flush
// before the pixels are read or written directly.
GfxErr DibSurface::BeginAccess() { return created_ ? 0 : kGfxErrGdiFailed; }

void DibSurface::Release() {
  if (displaced_ != nullptr) SelectObject(dc_, displaced_);
  if (bitmap_ != nullptr) DeleteObject(bitmap_);
  if (dc_ != nullptr) DeleteDC(dc_);
  displaced_ = nullptr;
  bitmap_ = nullptr;
  dc_ = nullptr;
  bits_ = nullptr;
  created_ = false;
  Surface::Release();
}

// The DIB section's colour table follows the colour header; the pixels
// stay where they are, so this may happen while they are handed out.
void DibSurface::ApplyColorTable() {
  if (!created_ || depth_ > 8) return;
  SetDIBColorTable(dc_, 0, 1u << depth_, colorHeader_->table.colors);
}

}  // namespace vorlak::gfx
