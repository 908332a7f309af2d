// A sound played through the mixer and one of its drivers onto the null
// device, in the output's own format, and what the device made of it: the
// cases (driver, waveOut device setting, rate, channels, sample size), the
// mixer's settings for each, the sound, and a reading of the frames played.
// The device mixes at the mixer's rate, so every frame it played can be
// compared with the sound's.
#pragma once

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "audio/drivers/drivers_test_support.h"

namespace vorlak::audio::drivers::test_support {

struct FeedCase {
  bool directSound = false;
  const char* deviceInfo = nullptr;  // the waveOut driver's "default" device setting; null for its own
  DWORD rate = 44100;
  WORD channels = 1;
  WORD bits = 16;
};

inline void PrintTo(const FeedCase& c, std::ostream* out) {
  *out << (c.directSound ? "DirectSound " : "waveOut ") << c.rate << " Hz, " << c.channels << " channel(s), " << c.bits
       << " bits";
  if (c.deviceInfo != nullptr) *out << ", \"" << c.deviceInfo << "\"";
}

// A test name: rate, layout and size, and the setting's numbers.
inline std::string FeedCaseName(const FeedCase& c) {
  std::string name = std::to_string(c.rate) + (c.channels == 2 ? "Stereo" : "Mono") + std::to_string(c.bits);
  if (c.deviceInfo != nullptr) {
    name += "Setting";
    bool inNumber = false;
    for (const char* at = c.deviceInfo; *at != '\0'; ++at) {
      const bool digit = *at >= '0' && *at <= '9';
      if (digit && !inNumber) name += '_';
      if (digit) name += *at;
      inNumber = digit;
    }
  }
  return name;
}

// The mixer renders in the case's format on the null device.
inline std::string FeedSettings(const FeedCase& c) {
  std::string settings = "[DadoRez]\r\nulFrameRate=" + std::to_string(c.rate) +
                         "\r\nuSampleSize=" + std::to_string(c.bits) + "\r\nfStereo=" + (c.channels == 2 ? "1" : "0") +
                         "\r\n[DirectSound]\r\nfEnable=" + (c.directSound ? "1" : "0") + "\r\n";
  if (c.deviceInfo != nullptr) settings += std::string("[DadoRez.DeviceInfo]\r\ndefault=") + c.deviceInfo + "\r\n";
  return settings;
}

// Linear PCM of the given rate, channels and sample size.
inline WAVEFORMATEX PcmFormat(DWORD rate, WORD channels, WORD bits) {
  WAVEFORMATEX format{};
  format.wFormatTag = WAVE_FORMAT_PCM;
  format.nChannels = channels;
  format.nSamplesPerSec = rate;
  format.wBitsPerSample = bits;
  format.nBlockAlign = static_cast<WORD>(channels * bits / 8);
  format.nAvgBytesPerSec = rate * format.nBlockAlign;
  return format;
}

inline WAVEFORMATEX FeedFormat(const FeedCase& c) { return PcmFormat(c.rate, c.channels, c.bits); }

// Frame i of the sound on its left side as the device plays it (the right
// side is its negative in stereo, the same in mono; 8-bit samples as the
// device widens them): never 0, so silence
// shows, and no two neighbours alike, so a frame played twice or skipped
// shows. An 8-bit sound keeps away from its silence, 128.
inline std::int16_t HeardSampleOf(const FeedCase& c, std::size_t frame) {
  if (c.bits == 16) return static_cast<std::int16_t>(1 + (frame * 37) % 20011);
  const int byte = 1 + static_cast<int>((frame * 37) % 127);  // 1..127 below the silence
  return static_cast<std::int16_t>((byte - 128) * 256);
}

// The sound's bytes in the case's format.
inline std::vector<std::uint8_t> FeedSound(const FeedCase& c, std::size_t frames) {
  std::vector<std::uint8_t> bytes;
  for (std::size_t frame = 0; frame < frames; ++frame) {
    const std::int16_t left = HeardSampleOf(c, frame);
    for (WORD side = 0; side < c.channels; ++side) {
      const std::int16_t sample = side == 0 ? left : static_cast<std::int16_t>(-left);
      if (c.bits == 8) {
        bytes.push_back(static_cast<std::uint8_t>(sample / 256 + 128));
      } else {
        bytes.push_back(static_cast<std::uint8_t>(sample & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>((sample >> 8) & 0xFF));
      }
    }
  }
  return bytes;
}

inline std::int16_t HeardRightOf(const FeedCase& c, std::size_t frame) {
  const std::int16_t left = HeardSampleOf(c, frame);
  return c.channels == 1 ? left : static_cast<std::int16_t>(-left);
}

// What the device played of the sound, from its first frame on: how many
// of the sound's frames came, one after the other, with only silence
// between them; the silence between them (a gap); and whether anything
// else came before the sound's last frame (a frame of another time, one
// skipped or played twice).
struct Hearing {
  std::size_t frames = 0;      // of the sound, in order
  std::size_t gapFrames = 0;   // silence between them
  std::size_t longestGap = 0;  // frames
  bool onlySound = true;       // nothing but the sound's frames and silence
};

inline Hearing Hear(const FeedCase& c, const std::vector<std::int16_t>& played, std::size_t soundFrames) {
  Hearing hearing;
  const std::size_t total = played.size() / 2;
  std::size_t at = 0;
  while (at < total && played[2 * at] == 0) ++at;
  std::size_t gap = 0;
  for (; at < total && hearing.frames < soundFrames; ++at) {
    const std::int16_t left = played[2 * at];
    const std::int16_t right = played[2 * at + 1];
    if (left == 0 && right == 0) {
      ++gap;
      continue;
    }
    if (left != HeardSampleOf(c, hearing.frames) || right != HeardRightOf(c, hearing.frames)) {
      hearing.onlySound = false;
      return hearing;
    }
    if (hearing.frames > 0) {
      hearing.gapFrames += gap;
      hearing.longestGap = std::max(hearing.longestGap, gap);
    }
    gap = 0;
    ++hearing.frames;
  }
  return hearing;
}

inline void PrintTo(const Hearing& h, std::ostream* out) {
  *out << h.frames << " frames of the sound in order, " << h.gapFrames << " frames of silence between them (longest "
       << h.longestGap << ")" << (h.onlySound ? "" : ", then a frame not of the sound");
}

}  // namespace vorlak::audio::drivers::test_support
