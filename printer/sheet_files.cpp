#include "sheet_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <new>

#include "win/print.h"

namespace pagebmp {
namespace {

constexpr std::size_t kMaxBaseName = 64;
constexpr std::uint32_t kHeadersSize = 14 + 40;

void PutU16(std::vector<std::uint8_t>& out, std::uint32_t value) {
  out.push_back(static_cast<std::uint8_t>(value));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
}
void PutU32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  PutU16(out, value & 0xFFFF);
  PutU16(out, value >> 16);
}

// A 24-bit bottom-up BMP of the rows, written field by field.
bool EncodeBmp(const std::uint8_t* rows, std::int32_t width, std::int32_t height, std::int32_t stride,
               std::vector<std::uint8_t>& out) {
  const std::uint64_t rowBytes = (static_cast<std::uint64_t>(width) * 3 + 3) & ~std::uint64_t{3};
  const std::uint64_t imageBytes = rowBytes * static_cast<std::uint64_t>(height);
  if (imageBytes > 0xFFFFFFFFu - kHeadersSize) return false;
  out.reserve(kHeadersSize + imageBytes);
  out.push_back('B');
  out.push_back('M');
  PutU32(out, static_cast<std::uint32_t>(kHeadersSize + imageBytes));
  PutU32(out, 0);
  PutU32(out, kHeadersSize);
  PutU32(out, 40);
  PutU32(out, static_cast<std::uint32_t>(width));
  PutU32(out, static_cast<std::uint32_t>(height));
  PutU16(out, 1);
  PutU16(out, 24);
  PutU32(out, 0);  // BI_RGB
  PutU32(out, static_cast<std::uint32_t>(imageBytes));
  PutU32(out, 0);
  PutU32(out, 0);
  PutU32(out, 0);
  PutU32(out, 0);
  for (std::int32_t y = height - 1; y >= 0; --y) {
    const std::uint8_t* row = rows + static_cast<std::ptrdiff_t>(y) * stride;
    out.insert(out.end(), row, row + static_cast<std::ptrdiff_t>(width) * 3);
    out.resize(out.size() + (rowBytes - static_cast<std::uint64_t>(width) * 3), 0);
  }
  return true;
}

int SpoolerCodeOf(int error) {
  switch (error) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return SP_OUTOFDISK;
    case ENOMEM:
      return SP_OUTOFMEMORY;
    default:
      return SP_ERROR;
  }
}

// 0, or the errno of the failure; a partial file is removed.
int WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return errno;
  std::size_t done = 0;
  int error = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      error = errno;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  if (close(fd) != 0 && error == 0) error = errno;
  if (error != 0) unlink(path.c_str());
  return error;
}

}  // namespace

std::string SafeBaseName(const char* document) {
  std::string name;
  for (const char* c = document != nullptr ? document : ""; *c != '\0' && name.size() < kMaxBaseName; ++c) {
    const unsigned char ch = static_cast<unsigned char>(*c);
    const bool plain = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == ' ' ||
                       ch == '-' || ch == '_' || (ch == '.' && !name.empty());
    name.push_back(plain ? static_cast<char>(ch) : '_');
  }
  return name.empty() ? std::string("document") : name;
}

int SheetFiles::Open(const char* folder, const char* document, SheetFiles** job) {
  struct stat info {};
  if (folder == nullptr || *folder == '\0' || stat(folder, &info) != 0 || !S_ISDIR(info.st_mode) ||
      access(folder, W_OK | X_OK) != 0) {
    return SP_ERROR;
  }
  auto* files = new (std::nothrow) SheetFiles();
  if (files == nullptr) return SP_OUTOFMEMORY;
  files->folder_ = folder;
  files->base_ = SafeBaseName(document);
  *job = files;
  return 1;
}

int SheetFiles::Write(const std::uint8_t* rows, std::int32_t width, std::int32_t height, std::int32_t stride) {
  if (rows == nullptr || width <= 0 || height <= 0 || stride < width * 3) return SP_ERROR;
  std::vector<std::uint8_t> bytes;
  try {
    if (!EncodeBmp(rows, width, height, stride, bytes)) return SP_ERROR;
  } catch (const std::bad_alloc&) {
    return SP_OUTOFMEMORY;
  }
  char number[16];
  std::snprintf(number, sizeof number, "-%03zu.bmp", written_.size() + 1);
  const std::string path = folder_ + "/" + base_ + number;
  const std::string partial = path + ".part";
  if (const int error = WriteFile(partial, bytes); error != 0) return SpoolerCodeOf(error);
  if (rename(partial.c_str(), path.c_str()) != 0) {
    const int error = errno;
    unlink(partial.c_str());
    return SpoolerCodeOf(error);
  }
  written_.push_back(path);
  return 1;
}

void SheetFiles::Close(bool keep) {
  if (!keep) {
    for (const std::string& path : written_) unlink(path.c_str());
  }
  delete this;
}

}  // namespace pagebmp
