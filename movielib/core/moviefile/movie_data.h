// Where a movie file's bytes come from while it is read: the movie's data
// handler in the library, memory or a file descriptor in tools and tests.
// The readers ask for nothing else, so they can be tried on their own.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace movielib::core::moviefile {

class MovieData {
 public:
  virtual ~MovieData() = default;
  // Reads count bytes at offset into destination: 0, or the source's error
  // (nothing partial counts as read).
  virtual std::int16_t Read(std::uint32_t offset, void* destination, std::uint32_t count) = 0;
  // The file's length in bytes: 0, or the source's error.
  virtual std::int16_t GetSize(std::uint32_t* size) = 0;
  // Tells the source which stretch is about to be read; 0 or its error.
  virtual std::int16_t HintRange(std::uint32_t offset, std::uint32_t size) {
    (void)offset;
    (void)size;
    return 0;
  }
};

// The error a memory or descriptor source gives for a read it cannot make
// in full (the end of the data, or the system's refusal).
inline constexpr std::int16_t kEndOfData = -39;

class MemoryMovieData final : public MovieData {
 public:
  explicit MemoryMovieData(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  std::int16_t Read(std::uint32_t offset, void* destination, std::uint32_t count) override;
  std::int16_t GetSize(std::uint32_t* size) override;

 private:
  std::span<const std::uint8_t> bytes_;
};

// Reads with pread: the descriptor stays the caller's, and reads from
// several readers of one descriptor do not disturb each other.
class DescriptorMovieData final : public MovieData {
 public:
  explicit DescriptorMovieData(int descriptor) : descriptor_(descriptor) {}
  std::int16_t Read(std::uint32_t offset, void* destination, std::uint32_t count) override;
  std::int16_t GetSize(std::uint32_t* size) override;

 private:
  int descriptor_;
};

}  // namespace movielib::core::moviefile
