/*
 * Reads the video section of the settings file through the imaging services and turns its Optimize
 * text into the enum. Optimize falls back to kHardware when the text matches none of the five
 * names.
 */
#include "imaging/video_settings.h"

#include <strings.h>

#include "imaging/imaging_services.h"

namespace movielib::imaging {

Optimize ParseOptimize(const std::string& value) {
  struct Name {
    const char* text;
    Optimize value;
  };
  const Name names[] = {{"Hardware", Optimize::kHardware},
                        {"Driver", Optimize::kDriver},
                        {"BMP", Optimize::kBmp},
                        {"RAW", Optimize::kRaw},
                        {"DIB", Optimize::kDib}};
  // Matching ignores case, so "dib", "Dib" and "DIB" all give kDib.
  for (const Name& name : names) {
    if (strcasecmp(value.c_str(), name.text) == 0) return name.value;
  }
  return Optimize::kHardware;
}

Optimize ReadOptimize() {
  return ParseOptimize(Services().ReadSetting(kVideoSection, "Optimize", "Hardware", 19, kSettingsFile));
}

int ReadHardwareStretch() { return Services().ReadSettingInt(kVideoSection, "HardwareStretch", 1, kSettingsFile); }

std::string ReadPreferredComponent() {
  return Services().ReadSetting(kVideoSection, "PreferredComponent", "", 263, kSettingsFile);
}

}  // namespace movielib::imaging
