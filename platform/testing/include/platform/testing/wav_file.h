// Writes what a test recorded from the null audio device (interleaved
// 16-bit stereo frames) as a WAV file, for a listen to it outside the suite.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "platform/byte_fields.h"

namespace platform::test_hooks {

inline void WriteStereoWav(const std::string& path, const std::vector<std::int16_t>& samples, std::uint32_t rate) {
  const auto bytes = static_cast<std::uint32_t>(samples.size() * 2);
  std::uint8_t header[44] = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' '};
  StoreLittleEndianU32(header + 4, 36 + bytes);
  StoreLittleEndianU32(header + 16, 16);      // the format record's size
  StoreLittleEndianU16(header + 20, 1);       // PCM
  StoreLittleEndianU16(header + 22, 2);       // channels
  StoreLittleEndianU32(header + 24, rate);
  StoreLittleEndianU32(header + 28, rate * 4);  // bytes a second
  StoreLittleEndianU16(header + 32, 4);       // bytes a frame
  StoreLittleEndianU16(header + 34, 16);      // bits a sample
  header[36] = 'd';
  header[37] = 'a';
  header[38] = 't';
  header[39] = 'a';
  StoreLittleEndianU32(header + 40, bytes);
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(header), sizeof header);
  // The samples in the machine's own order, which is little-endian here.
  out.write(reinterpret_cast<const char*>(samples.data()), bytes);
}

}  // namespace platform::test_hooks
