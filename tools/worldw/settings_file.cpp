/*
 * Keeps an INI-style settings file as ordered sections of key/value pairs, finding sections and
 * keys without regard to case, and writes it out as CR LF text.
 */
#include "settings_file.h"

#include <strings.h>

namespace worldw {
namespace {

bool SameName(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) == 0; }

}  // namespace

SettingsSection& SettingsFile::Section(const std::string& name) {
  for (SettingsSection& section : sections)
    if (SameName(section.name, name)) return section;
  sections.push_back(SettingsSection{name, {}});
  return sections.back();
}

void SettingsFile::Set(const std::string& section, const std::string& key, const std::string& value) {
  SettingsSection& target = Section(section);
  for (auto& [name, old] : target.values) {
    if (SameName(name, key)) {
      // A match keeps the key's first spelling; only its value changes.
      old = value;
      return;
    }
  }
  target.values.emplace_back(key, value);
}

std::string SettingsText(const SettingsFile& file) {
  std::string text;
  for (const SettingsSection& section : file.sections) {
    // An empty line separates sections, with none before the first.
    if (!text.empty()) text += "\r\n";
    text += "[" + section.name + "]\r\n";
    for (const auto& [key, value] : section.values) text += key + "=" + value + "\r\n";
  }
  return text;
}

}  // namespace worldw
