// The names a face answers to: its family, and for TrueType faces the
// family and full names of its name table ("Arial", "Arial Bold").
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "gdi/text/freetype_library.h"

namespace platform::gdi::text {

// Face names compare without regard to case or surrounding blanks, as on
// the original.
bool SameFaceName(std::string_view a, std::string_view b);

// (FreeType lock held.)
std::vector<std::string> FaceNamesOf(FT_Face face);

}  // namespace platform::gdi::text
