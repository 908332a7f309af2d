// rsrcw's compiler: a module's resources from their text form into the
// resource table the layer reads (platform/user/module_resource_table.h).
//
// The text form, one item per line ('#' starts a comment line):
//   string ID "text"          \" \\ \n \t are escapes
//   cursor ID HOTX HOTY       then one quoted row per line of the picture,
//   icon ID                   then "end"; in a row '.' is transparent, 'X'
//                             black, 'o' white and '~' the screen inverted.
//   version 1 A.B.C.D         the module's file and product version
// Ids are 1 to 65535 and unique per kind; every row of a picture has the
// same length (1 to 256), and so at most 256 rows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace rsrcw {

struct CompileResult {
  std::vector<std::uint8_t> table;
  std::string error;  // "line N: what", empty on success
};

CompileResult CompileResources(const std::string& text);

// C++ source defining the table under the symbols the layer looks up.
std::string TableSource(const std::vector<std::uint8_t>& table, const std::string& from);

}  // namespace rsrcw
