// A buffer of the core's memory that grows as its users need: the shared
// band buffers of the blit paths, and the image and mask buffers a
// decompression session decodes into. Contents do not survive a change of
// size; a failed growth leaves the buffer empty.
#pragma once

#include <cstddef>
#include <cstdint>

namespace movielib::imaging {

class GrownBuffer {
 public:
  GrownBuffer() = default;
  ~GrownBuffer() { Release(); }
  GrownBuffer(const GrownBuffer&) = delete;
  GrownBuffer& operator=(const GrownBuffer&) = delete;
  GrownBuffer(GrownBuffer&& other) noexcept : data_(other.data_), size_(other.size_) {
    other.data_ = nullptr;
    other.size_ = 0;
  }

  // Makes the buffer hold at least `wanted` bytes, reallocating only to
  // grow. False (the buffer empty) when memory runs out.
  bool Grow(std::size_t wanted);
  // Makes it hold `wanted` bytes, kept when that is at most its size and at
  // least half of it, else reallocated to exactly that size. False for a
  // wanted size of 0 that needs a reallocation, or when memory runs out.
  bool Fit(std::size_t wanted);
  void Release();

  std::uint8_t* data() const { return data_; }
  std::size_t size() const { return size_; }

 private:
  bool Reallocate(std::size_t bytes);

  std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace movielib::imaging
