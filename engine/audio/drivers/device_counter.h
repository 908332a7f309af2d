// A device's 32-bit position counter followed into 64 bits: each reading
// is taken as the counter having moved forward by less than 2^32 since the
// one before, so the sum keeps growing across the counter's wrap.
#pragma once

#include <cstdint>

namespace vorlak::audio::drivers {

class DeviceCounter {
 public:
  // The reading that stands for 0.
  void Restart(std::uint32_t reading = 0) {
    last_ = reading;
    total_ = 0;
  }
  std::uint64_t Follow(std::uint32_t reading) {
    total_ += static_cast<std::uint32_t>(reading - last_);
    last_ = reading;
    return total_;
  }

 private:
  std::uint32_t last_ = 0;
  std::uint64_t total_ = 0;
};

}  // namespace vorlak::audio::drivers
