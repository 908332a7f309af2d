// Settings files as the profile calls read and edit them: whatever the bytes,
// every lookup and edit stays inside the text, and an edit followed by a
// lookup finds what was written.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "kernel/profiles/profile_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  platform::kernel::ProfileText profile(text);
  std::size_t total = 0;
  for (const std::string& section : profile.SectionNames()) {
    for (const std::string& key : profile.KeyNames(section)) {
      if (profile.Find(section, key)) ++total;
    }
  }
  // Names from the text itself are the ones the edits must meet.
  const std::vector<std::string> sections = profile.SectionNames();
  const std::string section = sections.empty() ? std::string("s") : sections.back();
  const std::vector<std::string> keys = profile.KeyNames(section);
  const std::string key = keys.empty() ? std::string("k") : keys.front();

  // Values that could not be read back as written (blanks or quotes at their
  // ends, line breaks) are the caller's business, not the text's.
  profile.Set(section, key, "value");
  const std::optional<std::string> found = profile.Find(section, key);
  const bool plainNames = section.find_first_of("]\r\n") == std::string::npos &&
                          key.find_first_of("=\r\n") == std::string::npos && !section.empty() && !key.empty() &&
                          key.front() != ';' && key.front() != '[';
  if (plainNames && found != "value") std::abort();
  profile.RemoveKey(section, key);
  profile.RemoveSection(section);
  total += profile.Text().size();
  return total == static_cast<std::size_t>(-1);
}
