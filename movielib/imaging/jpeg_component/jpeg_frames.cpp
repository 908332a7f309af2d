#include "jpeg_frames.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include <jpeglib.h>

namespace jpeg_component {
namespace {

// libjpeg reports fatal errors through error_exit, which must not return:
// it jumps back to the call that started the work, so a bad stream fails
// that call. Warnings are ignored; nothing is printed.
struct ErrorTrap {
  jpeg_error_mgr manager;
  std::jmp_buf back;
};

[[noreturn]] void JumpBack(j_common_ptr info) { std::longjmp(reinterpret_cast<ErrorTrap*>(info->err)->back, 1); }
// Warnings (corrupt or missing data, which libjpeg fills in) are counted,
// not printed: a stream that drew any fails.
void CountWarnings(j_common_ptr info, int level) {
  if (level < 0) ++info->err->num_warnings;
}

// A decompressor over the bytes, destroyed on every way out.
class Decompressor {
 public:
  explicit Decompressor(std::span<const std::uint8_t> data) {
    info_.err = jpeg_std_error(&trap_.manager);
    trap_.manager.error_exit = JumpBack;
    trap_.manager.emit_message = CountWarnings;
    jpeg_create_decompress(&info_);
    jpeg_mem_src(&info_, data.data(), static_cast<unsigned long>(data.size()));
  }
  ~Decompressor() { jpeg_destroy_decompress(&info_); }
  Decompressor(const Decompressor&) = delete;
  Decompressor& operator=(const Decompressor&) = delete;

  jpeg_decompress_struct& info() { return info_; }
  std::jmp_buf& back() { return trap_.back; }

 private:
  ErrorTrap trap_{};
  jpeg_decompress_struct info_{};
};

}  // namespace

bool ReadJpegSize(std::span<const std::uint8_t> data, JpegSize& size) {
  if (data.empty()) return false;
  Decompressor d(data);
  if (setjmp(d.back()) != 0) return false;
  if (jpeg_read_header(&d.info(), TRUE) != JPEG_HEADER_OK) return false;
  size = {d.info().image_width, d.info().image_height};
  return true;
}

bool DecodeJpegRows(std::span<const std::uint8_t> data, const JpegSize& expected, std::uint32_t firstRow,
                    std::uint32_t lastRow, std::uint32_t left, std::uint32_t right, std::uint8_t* dest,
                    std::size_t destRowBytes) {
  if (data.empty() || dest == nullptr || firstRow >= lastRow || lastRow > expected.height || left >= right ||
      right > expected.width || destRowBytes < 3 * std::size_t{right - left}) {
    return false;
  }
  Decompressor d(data);
  // Nothing this frame holds changes between the jump's mark and a jump
  // back: the row buffer is sized first, for the width the stream must have.
  std::vector<std::uint8_t> row(3 * std::size_t{expected.width});
  if (setjmp(d.back()) != 0) return false;
  jpeg_decompress_struct& info = d.info();
  if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) return false;
  if (info.image_width != expected.width || info.image_height != expected.height) return false;
  info.out_color_space = JCS_RGB;
  jpeg_start_decompress(&info);
  if (info.output_components != 3) {
    jpeg_abort_decompress(&info);
    return false;
  }
  while (info.output_scanline < lastRow) {
    const std::uint32_t y = info.output_scanline;
    JSAMPROW rows[1] = {row.data()};
    if (jpeg_read_scanlines(&info, rows, 1) != 1) {
      jpeg_abort_decompress(&info);
      return false;
    }
    if (y >= firstRow) {
      std::memcpy(dest + (y - firstRow) * destRowBytes, row.data() + 3 * std::size_t{left},
                  3 * std::size_t{right - left});
    }
  }
  const bool whole = info.err->num_warnings == 0;
  jpeg_abort_decompress(&info);
  return whole;
}

}  // namespace jpeg_component
