// rsrcw's compiler: a module's resources from their text form into the
// resource table the layer reads (platform/user/resources/module_resource_table.h,
// platform/user/resources/ui_resource_formats.h).
//
// The text form, one item per line ('#' starts a comment line):
//   string ID "text"          \" \\ \n \t are escapes
//   cursor ID HOTX HOTY       then one quoted row per line of the picture,
//   icon ID                   then "end"; in a row '.' is transparent, 'X'
//                             black, 'o' white and '~' the screen inverted.
//   bitmap ID                 then one quoted row per line, then "end": a
//                             colour picture, 'X' black, 'o' white, 'l'
//                             light grey, 'g' grey, 'd' dark grey, 'b' dark
//                             blue, 'G' green (at most 1024 pixels each way)
//   rcdata ID                 then lines of bytes as hexadecimal digit pairs
//                             ('#' lines are comments), then "end"
//   version 1 A.B.C.D         the module's file and product version
//   menu ID                   then its lines, then "end":
//     item ID "text" [grayed] [disabled] [checked] [break] [barbreak]
//     separator
//     popup "text" [grayed] [disabled]   then its lines, then "end"
//   accelerators ID           then one key a line, then "end":
//     KEY COMMAND [ctrl] [shift] [alt]   KEY: "A" (a letter or digit), F1..F24,
//                                        Esc, Enter, Tab, Space, Backspace,
//                                        Insert, Delete, Home, End, PgUp,
//                                        PgDn, Left, Right, Up, Down, Pause
//     char "c" COMMAND [alt]             a typed character
//   dialog ID X Y WIDTH HEIGHT "caption" [center]   then one control a line,
//                             then "end" (dialog units: a quarter of the
//                             font's mean character width, an eighth of
//                             its height):
//     static ID X Y WIDTH HEIGHT "text" [center|right]
//     button ID X Y WIDTH HEIGHT "text" [default]
//     edit ID X Y WIDTH HEIGHT "text"
//     icon ID X Y WIDTH HEIGHT ICON      an icon of the module, by id
// '#' also starts a comment at the end of these lines. In a text, '&' marks
// the next letter as the item's mnemonic ("&&" is an '&').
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
