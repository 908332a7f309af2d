// MPEG-1 audio (Layers I to III) through libmpg123: frame bytes in, 16-bit
// stereo samples out at the stream's own rate (mono is doubled).
#pragma once

#include <cstdint>
#include <vector>

namespace mpeg_component {

class SoundDecoder {
 public:
  explicit SoundDecoder(long rate);
  ~SoundDecoder();
  SoundDecoder(const SoundDecoder&) = delete;
  SoundDecoder& operator=(const SoundDecoder&) = delete;

  // Appends the sample frames (left, right) the bytes complete.
  void Feed(const std::uint8_t* data, std::size_t size, std::vector<std::int16_t>* samples);
  void Reset();
  bool Valid() const { return handle_ != nullptr; }

 private:
  void Open();
  void Close();

  long rate_;
  void* handle_ = nullptr;  // libmpg123's handle
};

}  // namespace mpeg_component
