/*
 * Turns command-line text into engine values and back. It packs four-character types into a
 * ResType, reads decimal ids and comma-separated flag lists, and turns Linux paths into FileSpecs.
 * Each parser throws BadInput naming the bad text. TypeText and FlagsText are the printing side.
 */
#include "arguments.h"

#include <filesystem>
#include <sstream>

namespace vlk {
namespace {

struct FlagName {
  const char* name;
  std::uint8_t bit;
};
// Shared by ParseFlags and FlagsText, so flags always print in this order whatever the bit values.
constexpr FlagName kFlagNames[] = {
    {"fixed", kResFixed}, {"preload", kResPreload}, {"protected", kResProtected}, {"purgeable", kResPurgeable}};

}  // namespace

ResType ParseType(const std::string& text) {
  if (text.size() != 4) throw BadInput{"a type is four characters, not \"" + text + "\""};
  ResType type = 0;
  for (char c : text) {
    if (c < 0x20 || c > 0x7E) throw BadInput{"a type holds printable characters only"};
    // The first character ends up in the top byte: "ABCD" gives 0x41424344.
    type = type << 8 | static_cast<unsigned char>(c);
  }
  return type;
}

bool LooksLikeId(const std::string& text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

std::uint16_t ParseId(const std::string& text) {
  // The five-digit limit is checked before stoul runs, so a long digit string cannot make stoul
  // throw out_of_range. "65536" passes the length test and fails the value test.
  if (!LooksLikeId(text) || text.size() > 5 || std::stoul(text) > 0xFFFF)
    throw BadInput{"an id is a number from 0 to 65535, not \"" + text + "\""};
  return static_cast<std::uint16_t>(std::stoul(text));
}

std::uint8_t ParseFlags(const std::string& text) {
  std::uint8_t flags = 0;
  std::stringstream list(text);
  // An empty text yields no items and 0. An empty item, as in "fixed,,preload", matches no name
  // and is refused.
  for (std::string item; std::getline(list, item, ',');) {
    bool known = false;
    for (const FlagName& flag : kFlagNames) {
      if (item == flag.name) {
        flags |= flag.bit;
        known = true;
      }
    }
    if (!known) throw BadInput{"unknown flag \"" + item + "\" (flags: purgeable, preload, protected, fixed)"};
  }
  return flags;
}

FileSpec ArchiveSpec(const std::string& path) {
  std::error_code error;
  // A relative path resolves against the current directory, and "a/../b" folds to "b" before the
  // length check.
  const std::string absolute = std::filesystem::absolute(path, error).lexically_normal().string();
  if (error || absolute.size() > kFileMaxPathText) throw BadInput{"bad path \"" + path + "\""};
  FileSpec spec(absolute.c_str());
  if (spec.IsEmpty()) throw BadInput{"bad path \"" + path + "\" (file error " + std::to_string(fileGetError()) + ")"};
  return spec;
}

std::string TypeText(ResType type) {
  std::string text;
  for (int shift = 24; shift >= 0; shift -= 8) {
    const char c = static_cast<char>(type >> shift);
    // Unprintable bytes show as '?', so the text always has four characters.
    text += c >= 0x20 && c <= 0x7E ? c : '?';
  }
  return text;
}

std::string FlagsText(std::uint8_t flags) {
  std::string text;
  for (const FlagName& flag : kFlagNames) {
    if ((flags & flag.bit) == 0) continue;
    text += text.empty() ? "" : ",";
    text += flag.name;
  }
  // A dash stands for no flags, like the dash the listing prints for a missing name.
  return text.empty() ? "-" : text;
}

}  // namespace vlk
