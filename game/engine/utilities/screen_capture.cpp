/*
 * Copies a rectangle of a port into a memory bitmap with BitBlt, then reads that bitmap back as a
 * 16-bit DIB placed right after its header in one memAllocPtr block. The capture object owns each
 * GDI handle and the block from the moment it is made, so any early return that drops the
 * unique_ptr lets the destructor release whatever exists so far.
 */
#include "utilities/screen_capture.h"

#include <cstring>

#include "mem/mem.h"

namespace game {
namespace {

constexpr WORD kCaptureBits = 16;

// Returns the port's device context state when the capture is done.
class PortDc {
 public:
  explicit PortDc(GfxPort* port) : port_(port), dc_(gfxGetPortDC(port)) {}
  // Restores only when a DC was obtained, so a failed lookup leaves the port untouched.
  ~PortDc() {
    if (dc_ != nullptr) gfxRestorePortState(port_);
  }
  PortDc(const PortDc&) = delete;
  PortDc& operator=(const PortDc&) = delete;
  HDC get() const { return dc_; }

 private:
  GfxPort* port_;
  HDC dc_;
};

}  // namespace

ScreenCapture::~ScreenCapture() {
  if (dib_ != nullptr) memFreePtr(dib_);
  if (memoryDc_ != nullptr) {
    // The original object goes back into the memory DC before the DC is deleted; previous_ is null
    // when the capture has already put it back.
    if (previous_ != nullptr) SelectObject(memoryDc_, previous_);
    DeleteDC(memoryDc_);
  }
  if (bitmap_ != nullptr) DeleteObject(bitmap_);
}

std::unique_ptr<ScreenCapture> CaptureScreenRect(GfxPort* port, const Rect& rect) {
  const int width = rect.right - rect.left;
  const int height = rect.bottom - rect.top;
  if (port == nullptr || width <= 0 || height <= 0) return nullptr;
  const PortDc portDc(port);
  if (portDc.get() == nullptr) return nullptr;

  std::unique_ptr<ScreenCapture> capture(new ScreenCapture);
  capture->width_ = static_cast<std::int16_t>(width);
  capture->height_ = static_cast<std::int16_t>(height);
  capture->bitmap_ = CreateCompatibleBitmap(portDc.get(), width, height);
  capture->memoryDc_ = CreateCompatibleDC(portDc.get());
  if (capture->bitmap_ == nullptr || capture->memoryDc_ == nullptr) return nullptr;
  capture->previous_ = SelectObject(capture->memoryDc_, capture->bitmap_);
  BitBlt(capture->memoryDc_, 0, 0, width, height, portDc.get(), rect.left, rect.top, SRCCOPY);

  // Room for rows of three bytes a pixel: more than the 16-bit rows need.
  const std::uint32_t rowBytes = (static_cast<std::uint32_t>(width) * 3 + 3) & ~3u;
  // For a width of 5: 15 + 3 = 18, rounded down to 16 bytes a row here, while a 16-bit row needs
  // 10 bytes padded to 12.
  const std::uint32_t size = rowBytes * static_cast<std::uint32_t>(height) + sizeof(BITMAPINFOHEADER);
  capture->dib_ = static_cast<std::uint8_t*>(memAllocPtr(size));
  if (capture->dib_ == nullptr) return nullptr;
  std::memset(capture->dib_, 0, size);
  BITMAPINFOHEADER header{};
  header.biSize = sizeof(BITMAPINFOHEADER);
  header.biWidth = width;
  header.biHeight = height;
  header.biPlanes = 1;
  header.biBitCount = kCaptureBits;
  header.biCompression = BI_RGB;
  std::memcpy(capture->dib_, &header, sizeof header);
  // The bitmap is no longer selected while its rows are read.
  SelectObject(capture->memoryDc_, capture->previous_);
  // Cleared so the destructor does not select the original object a second time.
  capture->previous_ = nullptr;
  if (GetDIBits(capture->memoryDc_, capture->bitmap_, 0, static_cast<UINT>(height),
                capture->dib_ + sizeof(BITMAPINFOHEADER), reinterpret_cast<BITMAPINFO*>(capture->dib_),
                DIB_RGB_COLORS) == 0)
    return nullptr;
  return capture;
}

}  // namespace game
