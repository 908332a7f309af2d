// Offscreen surfaces: the pixel memory behind the surface ports. A surface
// is a GDI DIB section, or (derived from it) a DirectDraw surface; both give
// direct access to their pixels and can copy themselves into any port.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "gfx/gfx.h"
#include "gfx/palette/gfx_palette_record.h"

namespace vorlak::gfx {

struct PortRecord;

enum class SurfaceKind : std::uint32_t { kDibSection = 1, kDirectDraw = 3 };

// A rect in surface pixels; wide enough that logical rects moved by a
// port's origin never wrap.
struct PixelRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  int width() const { return right - left; }
  int height() const { return bottom - top; }
  bool empty() const { return left >= right || top >= bottom; }
  PixelRect Intersect(const PixelRect& other) const {
    return {left > other.left ? left : other.left, top > other.top ? top : other.top,
            right < other.right ? right : other.right, bottom < other.bottom ? bottom : other.bottom};
  }
};

// The part of a copy's source that lies on a surface of width x height,
// and the destination shrunk in proportion (mirrored axes cut from the
// other end); false when nothing is left.
bool CutToSurface(int width, int height, const PixelRect& source, const Rect& destination, std::uint16_t flags,
                  PixelRect* cutSource, Rect* cutDestination);

// Which colour table a surface's pixels are drawn with.
enum class SurfaceColors { kPaletteIndices, kRgb };

// A BITMAPINFO with room for any colour table or masks.
struct SurfaceHeader {
  BITMAPINFOHEADER header{};
  union {
    RGBQUAD colors[256];
    WORD indices[256];
    DWORD masks[3];
  } table{};
  const BITMAPINFO* info() const { return reinterpret_cast<const BITMAPINFO*>(this); }
};

class Surface {
 public:
  Surface(std::int16_t width, std::int16_t height, std::uint16_t depth)
      : width_(width), height_(height), depth_(depth) {}
  virtual ~Surface() = default;
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;

  // Copies a rect of the surface (in surface pixels, cut to the surface)
  // into a logical rect of a port with a raster op and the mirroring bits
  // of the copy flags.
  virtual GfxErr DrawToPort(PortRecord& destination, const Rect& destinationRect, const PixelRect& sourcePixels,
                            DWORD rop, std::uint16_t flags, SurfaceColors colors);
  virtual GfxErr GetDC(HDC* dc);
  virtual GfxErr Create(bool clear);
  // Makes bits, row bytes and last-row offset valid until EndAccess.
  virtual GfxErr BeginAccess();
  virtual void Release();
  // 1 when drawing it into the port needs its own RGB colours rather than
  // the port palette's indices.
  virtual bool NeedsOwnColors(const PortRecord& port) const;
  virtual void ReleaseDC(HDC dc);
  void SetColorsFromPalette(const PaletteRecord& palette);
  void SetColors(int first, int count, const RGBQUAD* colors);
  virtual void EndAccess();

  SurfaceKind kind() const { return kind_; }
  std::int16_t width() const { return width_; }
  std::int16_t height() const { return height_; }
  std::uint16_t depth() const { return depth_; }
  bool created() const { return created_; }
  bool writeOnly() const { return writeOnly_; }
  // Valid between BeginAccess and EndAccess (a DIB section's always).
  std::uint8_t* bits() const { return bits_; }
  // Subtracted from a row's address to reach the next row down: positive
  // for bottom-up rows, negative for top-down ones.
  std::int32_t rowBytes() const { return rowBytes_; }
  std::ptrdiff_t lastRowOffset() const { return lastRowOffset_; }
  // Row y (0 = top) of the pixels; needs access.
  std::uint8_t* Row(int y) const { return bits_ + lastRowOffset_ - static_cast<std::ptrdiff_t>(y) * rowBytes_; }
  PixelRect Bounds() const { return {0, 0, width_, height_}; }
  const SurfaceHeader& indexHeader() const { return *indexHeader_; }
  const SurfaceHeader& colorHeader() const { return *colorHeader_; }

 protected:
  // Row bytes padded to 4 bytes.
  std::int32_t PackedRowBytes() const;
  // Fills both headers for the depth (8, 16 or 24 bits; 8 bits start with
  // the default palette's colours), describing bottom-up rows when row
  // bytes is positive and top-down rows otherwise.
  GfxErr BuildHeaders();
  void FreeHeaders();
  // Puts the colour header's table into the DIB section (no-op for others).
  virtual void ApplyColorTable() {}
  void SetLayout(std::uint8_t* bits, std::int32_t rowBytes) {
    bits_ = bits;
    rowBytes_ = rowBytes;
    // Beyond 2 GiB for the largest bottom-up surfaces.
    lastRowOffset_ = rowBytes > 0 ? static_cast<std::ptrdiff_t>(height_ - 1) * rowBytes : 0;
  }

  SurfaceKind kind_ = SurfaceKind::kDibSection;
  std::int16_t width_;
  std::int16_t height_;
  std::uint16_t depth_;
  std::uint8_t* bits_ = nullptr;
  std::int32_t rowBytes_ = 0;
  std::ptrdiff_t lastRowOffset_ = 0;
  bool created_ = false;
  bool writeOnly_ = false;
  std::unique_ptr<SurfaceHeader> indexHeader_;
  std::unique_ptr<SurfaceHeader> colorHeader_;
};

// A GDI DIB section with its own memory device context.
class DibSurface : public Surface {
 public:
  using Surface::Surface;
  ~DibSurface() override { Release(); }
  GfxErr GetDC(HDC* dc) override;
  GfxErr Create(bool clear) override;
  GfxErr BeginAccess() override;
  void Release() override;

 protected:
  void ApplyColorTable() override;

 private:
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ displaced_ = nullptr;
};

// Holds a surface's access for a scope.
class SurfaceAccess {
 public:
  explicit SurfaceAccess(Surface& surface) : surface_(surface), error_(surface.BeginAccess()) {}
  ~SurfaceAccess() {
    if (error_ == 0) surface_.EndAccess();
  }
  SurfaceAccess(const SurfaceAccess&) = delete;
  SurfaceAccess& operator=(const SurfaceAccess&) = delete;
  GfxErr error() const { return error_; }

 private:
  Surface& surface_;
  GfxErr error_;
};

// Bytes per row of a depth, padded to 4 bytes.
std::int32_t SurfaceRowBytes(int width, int depth);

}  // namespace vorlak::gfx
