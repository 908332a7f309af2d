/*
 * Two byte sources for the movie readers: one over a span of memory, one over a file descriptor
 * read with pread. Each reports a read it cannot complete as kEndOfData. Each clips the size it
 * reports to the 32-bit range that reader offsets can address.
 */
#include "core/moviefile/movie_data.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <limits>

namespace movielib::core::moviefile {

std::int16_t MemoryMovieData::Read(std::uint32_t offset, void* destination, std::uint32_t count) {
  // The test never computes offset + count. With 100 bytes, offset 90 and count 20, 20 > 10 and
  // the read fails. An offset equal to the size with count 0 succeeds.
  if (offset > bytes_.size() || count > bytes_.size() - offset) return kEndOfData;
  if (count > 0) std::memcpy(destination, bytes_.data() + offset, count);
  return 0;
}

std::int16_t MemoryMovieData::GetSize(std::uint32_t* size) {
  // Movie files are addressed with 32-bit offsets; more is never seen.
  *size = static_cast<std::uint32_t>(std::min<std::size_t>(bytes_.size(), std::numeric_limits<std::uint32_t>::max()));
  return 0;
}

std::int16_t DescriptorMovieData::Read(std::uint32_t offset, void* destination, std::uint32_t count) {
  auto* out = static_cast<std::uint8_t*>(destination);
  std::uint64_t done = 0;
  while (done < count) {
    // pread may return fewer bytes than asked for, so the loop asks again for the rest at the
    // advanced offset.
    const ssize_t got = pread(descriptor_, out + done, count - done, static_cast<off_t>(offset + done));
    // A call interrupted by a signal is retried rather than reported.
    if (got < 0 && errno == EINTR) continue;
    // A return of 0 means the file ended before count bytes arrived.
    if (got <= 0) return kEndOfData;
    done += static_cast<std::uint64_t>(got);
  }
  return 0;
}

std::int16_t DescriptorMovieData::GetSize(std::uint32_t* size) {
  struct stat facts {};
  if (fstat(descriptor_, &facts) != 0) return kEndOfData;
  const auto length = static_cast<std::uint64_t>(facts.st_size);
  *size = static_cast<std::uint32_t>(std::min<std::uint64_t>(length, std::numeric_limits<std::uint32_t>::max()));
  return 0;
}

}  // namespace movielib::core::moviefile
