/*
 * Collects the distinct names a FreeType face can be looked up by, and compares such names
 * loosely. FaceNamesOf starts with FreeType's own family name, then walks the sfnt name table. It
 * keeps the family and full-name records of the Windows platform and of Macintosh Roman, decodes
 * each to 8-bit text, and drops blank names and names already held under SameFaceName.
 */
#include "gdi/text/face_names.h"

#include <algorithm>
#include <cctype>

#include FT_SFNT_NAMES_H
#include FT_TRUETYPE_IDS_H
#include "platform/byte_fields.h"

namespace platform::gdi::text {
namespace {

std::string_view Trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

// A name table string as 8-bit text: UTF-16BE for the Windows platform,
// single bytes for the Macintosh one; characters beyond Latin-1 become '?'.
std::string Decode(const FT_SfntName& name) {
  std::string text;
  if (name.platform_id == TT_PLATFORM_MICROSOFT) {
    // The test i + 1 < string_len stops before an odd trailing byte, so a length of 5 decodes two
    // units and ignores the last byte.
    for (FT_UInt i = 0; i + 1 < name.string_len; i += 2) {
      const unsigned unit = platform::LoadBigEndianU16(name.string + i);
      text.push_back(unit < 0x100 ? static_cast<char>(unit) : '?');
    }
  } else {
    text.assign(reinterpret_cast<const char*>(name.string), name.string_len);
  }
  return text;
}

bool WantedName(const FT_SfntName& name) {
  const bool kind = name.name_id == TT_NAME_ID_FONT_FAMILY || name.name_id == TT_NAME_ID_FULL_NAME;
  const bool platform = name.platform_id == TT_PLATFORM_MICROSOFT ||
                        (name.platform_id == TT_PLATFORM_MACINTOSH && name.encoding_id == TT_MAC_ID_ROMAN);
  return kind && platform;
}

}  // namespace

bool SameFaceName(std::string_view a, std::string_view b) {
  a = Trim(a);
  b = Trim(b);
  return std::ranges::equal(a, b, [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
  });
}

std::vector<std::string> FaceNamesOf(FT_Face face) {
  std::vector<std::string> names;
  auto add = [&names](std::string name) {
    if (Trim(name).empty()) return;
    // The first spelling wins: "ARIAL" after "Arial" is dropped, so the family name, added first,
    // keeps its place at the front.
    if (std::ranges::none_of(names, [&](const std::string& n) { return SameFaceName(n, name); })) {
      names.push_back(std::move(name));
    }
  };
  if (face->family_name != nullptr) add(face->family_name);
  const FT_UInt count = FT_Get_Sfnt_Name_Count(face);
  for (FT_UInt i = 0; i < count; ++i) {
    FT_SfntName name;
    // A record FreeType fails to return (a nonzero error) is skipped, and the walk goes on to the
    // next index.
    if (FT_Get_Sfnt_Name(face, i, &name) == 0 && WantedName(name)) add(Decode(name));
  }
  return names;
}

}  // namespace platform::gdi::text
