/*
 * Grow and Fit both reach Reallocate, which frees the old block before asking the installed
 * services for a new one, so a failed request leaves the buffer empty.
 */
#include "imaging/grown_buffer.h"

#include "imaging/imaging_services.h"

namespace movielib::imaging {

bool GrownBuffer::Grow(std::size_t wanted) { return wanted <= size_ || Reallocate(wanted); }

bool GrownBuffer::Fit(std::size_t wanted) {
  // With 100 bytes held, wants of 50 to 100 keep the block, while 49 or 101 reallocate.
  if (wanted <= size_ && wanted >= size_ / 2 && data_ != nullptr) return true;
  if (wanted == 0) return false;
  return Reallocate(wanted);
}

void GrownBuffer::Release() {
  if (data_ != nullptr) Services().FreeMemory(data_);
  data_ = nullptr;
  size_ = 0;
}

bool GrownBuffer::Reallocate(std::size_t bytes) {
  Release();
  data_ = static_cast<std::uint8_t*>(Services().GetMemory(bytes));
  if (data_ == nullptr) return false;
  size_ = bytes;
  return true;
}

}  // namespace movielib::imaging
