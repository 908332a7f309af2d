/*
 * Writes a bitmap to a .bmp file in three pieces: the file header, the info header, then the pixel
 * rows. The info header is copied with its image size recomputed. The 14-byte file header stores
 * the total size and the pixel offset in little-endian order. The file is opened truncated, so a
 * shorter image leaves nothing of an older file.
 */
#include "utilities/bitmap_file.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/byte_fields.h"

namespace game {
namespace {

constexpr std::uint32_t kFileHeaderSize = 14;
// Written in pieces no larger than this.
constexpr std::uint32_t kWritePiece = 32767;

// Closes the handle on every return path of WriteBitmapFile.
class OpenedFile {
 public:
  explicit OpenedFile(const FileSpec& spec)
      : file_(fileOpen(spec, kFileModeWrite | kFileModeOpenAlways | kFileModeTruncate)) {}
  ~OpenedFile() {
    if (file_ != nullptr) fileClose(file_, 0);
  }
  OpenedFile(const OpenedFile&) = delete;
  OpenedFile& operator=(const OpenedFile&) = delete;
  bool ok() const { return file_ != nullptr; }

  // Writes in pieces and fails on an error or a short count. For example, 70000 bytes go out as
  // 32767, 32767 and 4466. A size of 0 returns true.
  bool Write(const std::uint8_t* bytes, std::uint32_t size) {
    for (std::uint32_t done = 0; done < size;) {
      std::uint32_t length = std::min(kWritePiece, size - done);
      const std::uint32_t asked = length;
      if (fileWrite(file_, bytes + done, &length) != 0 || length != asked) return false;
      done += length;
    }
    return true;
  }

 private:
  FileHandle* file_;
};

}  // namespace

std::uint32_t BitmapImageSize(const BITMAPINFOHEADER& header) {
  if (header.biCompression == 1 || header.biCompression == 2) return header.biSizeImage;
  // The bits per row are rounded up to a multiple of 32 and turned into bytes. Width 3 at 16 bits
  // gives (48+31)>>5 = 2 words, which is 8 bytes.
  const std::uint32_t rowBytes = ((static_cast<std::uint32_t>(header.biBitCount) *
                                       static_cast<std::uint32_t>(header.biWidth) + 31) >> 5) << 2;
  // Top-down pictures have a negative height, so only its magnitude counts.
  const std::int32_t height = header.biHeight < 0 ? -header.biHeight : header.biHeight;
  return rowBytes * static_cast<std::uint32_t>(height);
}

bool WriteBitmapFile(const FileSpec& spec, const BITMAPINFOHEADER& header, const std::uint8_t* pixels) {
  OpenedFile file(spec);
  if (!file.ok()) return false;
  // Working on a copy leaves the caller's header untouched.
  BITMAPINFOHEADER info = header;
  const std::uint32_t imageSize = BitmapImageSize(info);
  info.biSizeImage = imageSize;
  std::array<std::uint8_t, kFileHeaderSize> fileHeader{'B', 'M'};
  // With a 40-byte header and 16 image bytes, the file size is 70 and the pixel offset is 54.
  // Bytes 6 to 9 stay zero from the array's initialiser. The offset counts no color table, and
  // none is written.
  platform::StoreWord<std::uint32_t>(fileHeader.data() + 2, kFileHeaderSize + info.biSize + imageSize, platform::ByteOrder::kLittle);
  platform::StoreWord<std::uint32_t>(fileHeader.data() + 10, info.biSize + kFileHeaderSize, platform::ByteOrder::kLittle);
  std::array<std::uint8_t, sizeof(BITMAPINFOHEADER)> infoBytes{};
  std::memcpy(infoBytes.data(), &info, sizeof info);
  return file.Write(fileHeader.data(), kFileHeaderSize) && file.Write(infoBytes.data(), sizeof infoBytes) &&
         file.Write(pixels, imageSize);
}

std::string ScreenDumpName(const char* stackName, std::int16_t cardIndex) {
  // A null stack name gives only the index, so (nullptr, 3) gives "3.bmp".
  return std::string(stackName != nullptr ? stackName : "") + std::to_string(cardIndex) + ".bmp";
}

}  // namespace game
