// The movie library's display settings, section "Video 32" of "CVW.INI",
// and what it records of its choice in "Cinevo for Windows 32".
#pragma once

#include <string>

namespace movielib::imaging {

inline constexpr const char* kSettingsFile = "CVW.INI";
inline constexpr const char* kVideoSection = "Video 32";
inline constexpr const char* kRecordSection = "Cinevo for Windows 32";

// "Optimize": how far the library goes in writing the screen's own pixels.
enum class Optimize {
  kHardware,  // probe the mode and look for a video-hardware component
  kDriver,    // probe the mode, no component
  kBmp,       // the same
  kRaw,       // probe the mode, no component, direct output off
  kDib,       // no probe: draw through device-independent bitmaps
};

// Compared without regard to case; anything else counts as "Hardware".
Optimize ParseOptimize(const std::string& value);
// The settings read at the library's start.
Optimize ReadOptimize();
int ReadHardwareStretch();
std::string ReadPreferredComponent();

}  // namespace movielib::imaging
