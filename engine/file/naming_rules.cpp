// Which names a volume's file system accepts, byte by byte.
#include <cstring>
#include <string_view>

#include "file/file_state.h"

namespace vorlak::file {

namespace {

bool IsAsciiAlnum(unsigned char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool LongNameByte(unsigned char c) {
  return c >= 0x80 || IsAsciiAlnum(c) || std::strchr(" .!#$%&'()+,-;=@[]^_{}~`", c) != nullptr;
}

bool ShortNameByte(unsigned char c) {
  return c >= 0x80 || IsAsciiAlnum(c) || std::strchr(" `!#$%&'()-@^_{}~", c) != nullptr;
}

bool HasLongNames(const MediumInfo& medium) {
  const std::string_view fileSystem(medium.fileSystem, strnlen(medium.fileSystem, sizeof medium.fileSystem));
  return fileSystem == "NTFS" || fileSystem == "HPFS" || medium.maxNameLength > 13;
}

// The 8.3 rule: at most one dot, not first, 8 characters before it and 3 after.
bool IsValidShortName(std::string_view name) {
  const std::size_t dot = name.find('.');
  if (dot == std::string_view::npos) {
    if (name.size() > 8) return false;
  } else {
    if (dot == 0 || dot > 8 || name.size() - dot - 1 > 3) return false;
    if (name.find('.', dot + 1) != std::string_view::npos) return false;
  }
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (i != dot && !ShortNameByte(static_cast<unsigned char>(name[i]))) return false;
  }
  return true;
}

}  // namespace

bool IsValidName(std::string_view name, const MediumInfo& medium) {
  // An empty name would stand for the folder that holds it. Windows drops a
  // trailing dot or space, so "a." would be the file "a" there and another
  // one here: such names are refused everywhere.
  if (name.empty() || name.back() == '.' || name.back() == ' ') return false;
  if (!HasLongNames(medium)) return IsValidShortName(name);
  for (const char c : name) {
    if (!LongNameByte(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

}  // namespace vorlak::file

int fileIsValidName(const char* name, std::uint16_t length, FileVolume* handle) {
  using namespace vorlak::file;
  if (name == nullptr) return 0;
  if (handle == nullptr) handle = State().current.Volume();
  const VolumeRecord* volume = CheckVolume(handle);
  if (volume == nullptr) return 0;
  const std::size_t size = length != 0 ? strnlen(name, length) : std::strlen(name);
  return IsValidName(std::string_view(name, size), volume->medium) ? 1 : 0;
}
