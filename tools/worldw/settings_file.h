// Settings files in the engine's INI syntax (sections, key = value lines,
// CR LF line ends): the game's velmor.ini, velmor.cfg and velmor.usr and the
// engine's own configuration.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace worldw {

struct SettingsSection {
  std::string name;
  std::vector<std::pair<std::string, std::string>> values;
};

struct SettingsFile {
  std::string fileName;  // relative to the world's folder
  std::vector<SettingsSection> sections;

  // The section of that name (compared without regard to case), added at
  // the end when missing.
  SettingsSection& Section(const std::string& name);
  // Sets the key (compared without regard to case), adding it when missing.
  void Set(const std::string& section, const std::string& key, const std::string& value);
};

std::string SettingsText(const SettingsFile& file);

}  // namespace worldw
