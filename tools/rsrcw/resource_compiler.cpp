/*
 * Compiles the text form of a module's resources into one resource table. CompileResources reads
 * the text line by line; each resource starts with a kind keyword and an id. string and version
 * are parsed from the rest of their line. cursor, icon, bitmap and rcdata read the following lines
 * up to "end". menu, accelerators and dialog read their block through BlockLines, which tokenizes
 * and advances the shared line counter. Each resource is kept as its kind, id and encoded data,
 * and a repeated kind and id is refused. The table is a header, one entry per resource and then
 * all the data in the same order, and TableSource renders it as C++ source. The first error stops
 * the whole compile, empties the table and reports the current line number.
 */
#include "resource_compiler.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>
#include <sstream>
#include <utility>

#include "platform/byte_fields.h"
#include "user/resources/module_resource_table.h"
#include "user/resources/ui_resource_formats.h"

namespace rsrcw {
namespace {

using platform::user::CursorRowBytes;

// data is the encoded body exactly as it goes into the table.
struct Resource {
  std::uint16_t kind;
  std::uint16_t id;
  std::vector<std::uint8_t> data;
};

// A quoted string at the start of rest (after blanks); false when there is
// none or it is not closed.
bool ReadQuoted(const std::string& rest, std::string* out, std::string* error) {
  std::size_t at = rest.find_first_not_of(" \t");
  if (at == std::string::npos || rest[at] != '"') {
    *error = "a quoted string is missing";
    return false;
  }
  out->clear();
  for (++at; at < rest.size(); ++at) {
    char c = rest[at];
    if (c == '"') {
      if (rest.find_first_not_of(" \t", at + 1) != std::string::npos) {
        *error = "text after the closing quote";
        return false;
      }
      return true;
    }
    if (c == '\\') {
      // A backslash at the very end leaves the loop and is reported as an unclosed string.
      if (++at == rest.size()) break;
      switch (rest[at]) {
        case 'n': c = '\n'; break;
        case 't': c = '\t'; break;
        case '"': c = '"'; break;
        case '\\': c = '\\'; break;
        default:
          *error = "unknown escape";
          return false;
      }
    }
    out->push_back(c);
  }
  *error = "the string is not closed";
  return false;
}

// Takes the next blank-separated word, which as a whole must be a decimal number within [low,
// high]. "0x10" and "12a" fail, and an overflowing strtol result falls outside any range used
// here. No error text is set; the caller supplies it.
bool ReadNumber(std::istringstream& words, long low, long high, long* out) {
  std::string word;
  if (!(words >> word)) return false;
  char* end = nullptr;
  const long value = std::strtol(word.c_str(), &end, 10);
  if (end == word.c_str() || *end != '\0' || value < low || value > high) return false;
  *out = value;
  return true;
}

// The AND and XOR planes of the rows.
bool Picture(const std::vector<std::string>& rows, long hotX, long hotY, std::vector<std::uint8_t>* out,
             std::string* error) {
  // The width comes from the first row, and the loop below checks every row against it. The
  // hotspot coordinates arrive non-negative, from ReadNumber for cursors and as 0 for icons.
  const int height = static_cast<int>(rows.size());
  const int width = rows.empty() ? 0 : static_cast<int>(rows[0].size());
  if (height < 1 || height > platform::user::kMaxResourceCursorSide || width < 1 ||
      width > platform::user::kMaxResourceCursorSide) {
    *error = "a picture is 1 to 256 pixels each way";
    return false;
  }
  if (hotX >= width || hotY >= height) {
    *error = "the hotspot lies outside the picture";
    return false;
  }
  const int rowBytes = CursorRowBytes(width);
  std::vector<std::uint8_t> andPlane(static_cast<std::size_t>(rowBytes) * height, 0);
  std::vector<std::uint8_t> xorPlane(andPlane.size(), 0);
  for (int y = 0; y < height; ++y) {
    if (static_cast<int>(rows[y].size()) != width) {
      *error = "the rows of a picture differ in length";
      return false;
    }
    for (int x = 0; x < width; ++x) {
      bool andBit = false;
      bool xorBit = false;
      switch (rows[y][x]) {
        // Each character sets the two planes: '.' sets AND only, 'X' sets neither, 'o' sets XOR
        // only and '~' sets both.
        case '.': andBit = true; break;
        case 'X': break;
        case 'o': xorBit = true; break;
        case '~': andBit = xorBit = true; break;
        default:
          *error = "a picture uses only . X o ~";
          return false;
      }
      // Rows are CursorRowBytes(width) bytes long, and pixel 0 is the most significant bit of the
      // first byte.
      const std::size_t byte = static_cast<std::size_t>(y) * rowBytes + x / 8;
      const auto bit = static_cast<std::uint8_t>(0x80 >> (x % 8));
      if (andBit) andPlane[byte] |= bit;
      if (xorBit) xorPlane[byte] |= bit;
    }
  }
  // The output is width, height, hotX and hotY as big-endian 16-bit values, then the whole AND
  // plane, then the whole XOR plane.
  platform::AppendBigEndianU16(*out, static_cast<std::uint32_t>(width));
  platform::AppendBigEndianU16(*out, static_cast<std::uint32_t>(height));
  platform::AppendBigEndianU16(*out, static_cast<std::uint32_t>(hotX));
  platform::AppendBigEndianU16(*out, static_cast<std::uint32_t>(hotY));
  out->insert(out->end(), andPlane.begin(), andPlane.end());
  out->insert(out->end(), xorPlane.begin(), xorPlane.end());
  return true;
}

// A bitmap's pixels from rows of the colour key's letters.
bool ColourPicture(const std::vector<std::string>& rows, std::vector<std::uint8_t>* out, std::string* error) {
  // The output is width and height as big-endian 16-bit values, then three bytes (red, green,
  // blue) per pixel, row by row: a row "Xo" adds 00 00 00 FF FF FF.
  const int height = static_cast<int>(rows.size());
  const int width = rows.empty() ? 0 : static_cast<int>(rows[0].size());
  if (height < 1 || height > platform::user::kMaxResourceBitmapSide || width < 1 ||
      width > platform::user::kMaxResourceBitmapSide) {
    *error = "a bitmap is 1 to 1024 pixels each way";
    return false;
  }
  platform::AppendBigEndianU16(*out, static_cast<std::uint32_t>(width));
  platform::AppendBigEndianU16(*out, static_cast<std::uint32_t>(height));
  for (const std::string& row : rows) {
    if (static_cast<int>(row.size()) != width) {
      *error = "the rows of a bitmap differ in length";
      return false;
    }
    for (char c : row) {
      std::uint32_t rgb = 0;
      switch (c) {
        case 'X': rgb = 0x000000; break;
        case 'o': rgb = 0xFFFFFF; break;
        case 'l': rgb = 0xC0C0C0; break;
        case 'g': rgb = 0x808080; break;
        case 'd': rgb = 0x404040; break;
        case 'b': rgb = 0x000080; break;
        case 'G': rgb = 0x008000; break;
        default:
          *error = "a bitmap uses only X o l g d b G";
          return false;
      }
      out->push_back(static_cast<std::uint8_t>(rgb >> 16));
      out->push_back(static_cast<std::uint8_t>(rgb >> 8));
      out->push_back(static_cast<std::uint8_t>(rgb));
    }
  }
  return true;
}

// Raw data: bytes as pairs of hexadecimal digits, blanks between them free.
bool HexBytes(const std::string& line, std::vector<std::uint8_t>* out) {
  // Appends to out, which gathers the bytes of every data line. Blanks may split a byte, so "A B"
  // gives 0xAB. Any other character, '#' included, fails, and so does an odd digit count on a
  // line; bytes already appended stay in out.
  int high = -1;
  for (char c : line) {
    if (c == ' ' || c == '\t') continue;
    int digit = -1;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    if (digit < 0) return false;
    if (high < 0) {
      high = digit;
    } else {
      out->push_back(static_cast<std::uint8_t>(high << 4 | digit));
      high = -1;
    }
  }
  return high < 0;
}

// "a.b.c.d", written twice: as the file version and as the product version.
bool Version(std::istringstream& words, std::vector<std::uint8_t>* out) {
  std::string text;
  if (!(words >> text)) return false;
  std::istringstream parts(text);
  std::uint32_t values[4];
  for (int i = 0; i < 4; ++i) {
    std::string part;
    if (!std::getline(parts, part, '.') || part.empty() || part.size() > 5 ||
        part.find_first_not_of("0123456789") != std::string::npos) {
      return false;
    }
    values[i] = static_cast<std::uint32_t>(std::stoul(part));
    if (values[i] > 0xFFFF) return false;
  }
  // getline takes the fourth number's closing dot with it: a fifth, empty
  // part ("2.1.0.42.") shows only as a dot at the end.
  std::string rest;
  // A fifth non-empty part remains in parts, and any further word remains in words; either one
  // fails.
  if (text.back() == '.' || std::getline(parts, rest) || (words >> rest)) return false;
  for (int copy = 0; copy < 2; ++copy) {
    for (std::uint32_t value : values) platform::AppendBigEndianU16(*out, value);
  }
  return true;
}


// A line's words and quoted texts, in order.
struct Token {
  std::string text;
  bool quoted = false;
};

// Splits a line at blanks. A '#' ends the line only at the start of a token, so a#b stays one
// word. A quoted text needs no blank after it: "a"b gives the text a, then the word b. Quoted
// texts are limited to kMaxResourceText bytes after their escapes are decoded.
bool Tokenize(const std::string& line, std::vector<Token>* out, std::string* error) {
  out->clear();
  std::size_t at = 0;
  while (true) {
    at = line.find_first_not_of(" \t", at);
    if (at == std::string::npos || line[at] == '#') return true;
    if (line[at] != '"') {
      const std::size_t end = line.find_first_of(" \t", at);
      out->push_back(Token{line.substr(at, end == std::string::npos ? std::string::npos : end - at), false});
      if (end == std::string::npos) return true;
      at = end;
      continue;
    }
    // A quoted text ends at its closing quote; ReadQuoted checks the escapes.
    std::size_t end = at + 1;
    while (end < line.size() && line[end] != '"') end += line[end] == '\\' ? 2 : 1;
    if (end >= line.size()) {
      *error = "the string is not closed";
      return false;
    }
    Token token{"", true};
    if (!ReadQuoted(line.substr(at, end - at + 1), &token.text, error)) return false;
    if (token.text.size() > platform::user::kMaxResourceText) {
      *error = "a text is longer than 255 bytes";
      return false;
    }
    out->push_back(std::move(token));
    at = end + 1;
  }
}

// The token counterpart of ReadNumber; a quoted token is never a number.
bool Number(const Token& token, long low, long high, long* out) {
  if (token.quoted) return false;
  char* end = nullptr;
  const long value = std::strtol(token.text.c_str(), &end, 10);
  if (end == token.text.c_str() || *end != '\0' || value < low || value > high) return false;
  *out = value;
  return true;
}

// Reads the lines of a block up to its "end", tokenized, with their numbers.
class BlockLines {
 public:
  // Shares the stream and the line counter with CompileResources, so the lines a block uses are
  // gone from the outer loop and errors name the right line.
  BlockLines(std::istringstream& lines, int* number) : lines_(lines), number_(number) {}
  // False at the end of the text; tokens empty for "end".
  bool Next(std::vector<Token>* tokens, std::string* error, bool* failed) {
    std::string line;
    // Lines that are blank or hold only a comment are skipped, and a trailing CR is dropped.
    while (std::getline(lines_, line)) {
      ++*number_;
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (!Tokenize(line, tokens, error)) {
        *failed = true;
        return false;
      }
      if (tokens->empty()) continue;
      // Only the first token is checked, so "end" followed by more words still ends the block.
      if (!(*tokens)[0].quoted && (*tokens)[0].text == "end") tokens->clear();
      return true;
    }
    *error = "a block has no end";
    *failed = true;
    return false;
  }

 private:
  std::istringstream& lines_;
  int* number_;
};

// Item flag words of a menu line, from the given token on.
bool MenuItemFlags(const std::vector<Token>& tokens, std::size_t from, UINT* flags) {
  for (std::size_t i = from; i < tokens.size(); ++i) {
    const std::string& word = tokens[i].text;
    if (tokens[i].quoted) return false;
    if (word == "grayed") *flags |= MF_GRAYED;
    else if (word == "disabled") *flags |= MF_DISABLED;
    else if (word == "checked") *flags |= MF_CHECKED;
    else if (word == "break") *flags |= MF_MENUBREAK;
    else if (word == "barbreak") *flags |= MF_MENUBARBREAK;
    else return false;
  }
  return true;
}

// The items of a menu block up to its "end"; popups nest.
bool MenuBlock(BlockLines& block, int depth, std::size_t* total, std::vector<platform::user::MenuTemplateItem>* out,
               std::string* error) {
  // Recurses for each popup, so a nested block uses the lines up to its own "end". total counts
  // items, separators and popups across all levels against kMaxMenuItems. The caller starts with
  // depth 1, and a popup is refused once depth reaches kMaxMenuDepth.
  std::vector<Token> tokens;
  bool failed = false;
  while (block.Next(&tokens, error, &failed)) {
    // The "end" of this level; it is the only way to return true.
    if (tokens.empty()) return true;
    if (++*total > platform::user::kMaxMenuItems) {
      *error = "a menu has more than 1024 items";
      return false;
    }
    platform::user::MenuTemplateItem item;
    const std::string& kind = tokens[0].text;
    // "separator" with words after it falls through to the error at the end of the chain.
    if (kind == "separator" && tokens.size() == 1) {
      item.flags = MF_SEPARATOR;
    } else if (kind == "item") {
      long id = 0;
      // item ID "text" [flags], with the id from 1 to 65535.
      if (tokens.size() < 3 || !Number(tokens[1], 1, 0xFFFF, &id) || !tokens[2].quoted ||
          !MenuItemFlags(tokens, 3, &item.flags)) {
        *error = "a menu item is: item ID \"text\" [grayed] [disabled] [checked] [break] [barbreak]";
        return false;
      }
      item.id = static_cast<UINT>(id);
      item.text = tokens[2].text;
    } else if (kind == "popup") {
      if (tokens.size() < 2 || !tokens[1].quoted || !MenuItemFlags(tokens, 2, &item.flags)) {
        *error = "a popup is: popup \"text\" [grayed] [disabled], its items, then end";
        return false;
      }
      if (depth >= platform::user::kMaxMenuDepth) {
        *error = "menus nest at most 8 deep";
        return false;
      }
      item.flags |= MF_POPUP;
      item.text = tokens[1].text;
      if (!MenuBlock(block, depth + 1, total, &item.children, error)) return false;
    } else {
      *error = "a menu holds item, popup and separator lines";
      return false;
    }
    out->push_back(std::move(item));
  }
  // Reached only when Next fails, with the error it set.
  return false;
}

// A key by name: a letter or digit in quotes, or F1 to F24, and the named
// keys below.
bool KeyByName(const Token& token, WORD* key) {
  // A quoted letter or digit becomes its uppercase character code, so "a" and "A" are the same
  // key. Names are matched exactly against the table. "F" with one or two digits gives VK_F1 + n -
  // 1, so F12 is VK_F1 + 11, while F0, F25 and F007 fail.
  const std::string& name = token.text;
  if (token.quoted) {
    if (name.size() != 1 || std::isalnum(static_cast<unsigned char>(name[0])) == 0) return false;
    *key = static_cast<WORD>(std::toupper(static_cast<unsigned char>(name[0])));
    return true;
  }
  static const std::pair<const char*, BYTE> kNamed[] = {
      {"Backspace", VK_BACK}, {"Tab", VK_TAB},     {"Enter", VK_RETURN}, {"Esc", VK_ESCAPE},
      {"Space", VK_SPACE},    {"PgUp", VK_PRIOR},  {"PgDn", VK_NEXT},    {"End", VK_END},
      {"Home", VK_HOME},      {"Left", VK_LEFT},   {"Up", VK_UP},        {"Right", VK_RIGHT},
      {"Down", VK_DOWN},      {"Insert", VK_INSERT}, {"Delete", VK_DELETE}, {"Pause", VK_PAUSE}};
  for (const auto& [named, vk] : kNamed) {
    if (name == named) {
      *key = vk;
      return true;
    }
  }
  if (name.size() >= 2 && name[0] == 'F' && name.find_first_not_of("0123456789", 1) == std::string::npos &&
      name.size() <= 3) {
    // The digit and length checks above keep stoi within range here.
    const int number = std::stoi(name.substr(1));
    if (number < 1 || number > 24) return false;
    *key = static_cast<WORD>(VK_F1 + number - 1);
    return true;
  }
  return false;
}

bool AcceleratorBlock(BlockLines& block, std::vector<ACCEL>* out, std::string* error) {
  // The line form is KEY COMMAND [modifiers], or char "c" COMMAND [alt]. Entries are appended in
  // the order of their lines.
  std::vector<Token> tokens;
  bool failed = false;
  const char* form = "an accelerator is: KEY COMMAND [ctrl] [shift] [alt], or char \"c\" COMMAND [alt]";
  while (block.Next(&tokens, error, &failed)) {
    if (tokens.empty()) return true;
    // A virtual-key entry by default. The char form clears fVirt, and ctrl and shift are then
    // refused, because the test below allows them only for virtual keys.
    ACCEL entry{FVIRTKEY, 0, 0};
    std::size_t at = 0;
    if (!tokens[0].quoted && tokens[0].text == "char") {
      if (tokens.size() < 2 || !tokens[1].quoted || tokens[1].text.size() != 1) {
        *error = form;
        return false;
      }
      entry.fVirt = 0;
      // The unsigned char cast keeps a byte of 0x80 or above from turning negative.
      entry.key = static_cast<unsigned char>(tokens[1].text[0]);
      at = 2;
    } else {
      if (!KeyByName(tokens[0], &entry.key)) {
        *error = "unknown key \"" + tokens[0].text + "\"";
        return false;
      }
      at = 1;
    }
    long command = 0;
    if (at >= tokens.size() || !Number(tokens[at], 1, 0xFFFF, &command)) {
      *error = form;
      return false;
    }
    entry.cmd = static_cast<WORD>(command);
    for (++at; at < tokens.size(); ++at) {
      const std::string& word = tokens[at].text;
      const bool virtualKey = (entry.fVirt & FVIRTKEY) != 0;
      if (word == "alt" && !tokens[at].quoted) entry.fVirt |= FALT;
      else if (word == "ctrl" && virtualKey && !tokens[at].quoted) entry.fVirt |= FCONTROL;
      else if (word == "shift" && virtualKey && !tokens[at].quoted) entry.fVirt |= FSHIFT;
      else {
        *error = form;
        return false;
      }
    }
    out->push_back(entry);
  }
  return false;
}

// X Y WIDTH HEIGHT from the given token on, in dialog units.
bool Placement(const std::vector<Token>& tokens, std::size_t from, int* x, int* y, int* width, int* height) {
  // X and Y range over -32768..32767, and WIDTH and HEIGHT over 0..32767. Four tokens must follow
  // from.
  long values[4];
  if (tokens.size() < from + 4) return false;
  for (int i = 0; i < 4; ++i) {
    if (!Number(tokens[from + i], i < 2 ? -32768 : 0, 32767, &values[i])) return false;
  }
  *x = static_cast<int>(values[0]);
  *y = static_cast<int>(values[1]);
  *width = static_cast<int>(values[2]);
  *height = static_cast<int>(values[3]);
  return true;
}

bool DialogBlock(BlockLines& block, platform::user::DialogTemplate* dialog, std::string* error) {
  using platform::user::ControlKind;
  // Each control line is KIND ID X Y WIDTH HEIGHT TEXT [options]. Controls are appended in order,
  // and the kMaxDialogItems check comes before each new one.
  std::vector<Token> tokens;
  bool failed = false;
  const char* form =
      "a control is: KIND ID X Y WIDTH HEIGHT \"text\" [options] (static: center, right; button: default), "
      "or icon ID X Y WIDTH HEIGHT ICON";
  while (block.Next(&tokens, error, &failed)) {
    if (tokens.empty()) return true;
    if (dialog->items.size() >= platform::user::kMaxDialogItems) {
      *error = "a dialog has more than 255 controls";
      return false;
    }
    platform::user::DialogItemTemplate item;
    const std::string& kind = tokens[0].text;
    long id = 0;
    // The size check comes first, so tokens[6] exists in every branch below.
    if (tokens.size() < 7 || !Number(tokens[1], 0, 0xFFFF, &id) ||
        !Placement(tokens, 2, &item.x, &item.y, &item.width, &item.height)) {
      *error = form;
      return false;
    }
    item.id = static_cast<int>(id);
    std::vector<std::string> options;
    // A quoted option is kept as a lone quote mark, so it never matches an option word and always
    // fails only().
    for (std::size_t i = 7; i < tokens.size(); ++i) options.push_back(tokens[i].quoted ? "\"" : tokens[i].text);
    // only() is true when every option given is one of the allowed words; has() tells whether a
    // word is present.
    auto only = [&](std::initializer_list<const char*> allowed) {
      for (const std::string& option : options) {
        bool known = false;
        for (const char* word : allowed) known = known || option == word;
        if (!known) return false;
      }
      return true;
    };
    auto has = [&](const char* word) { return std::find(options.begin(), options.end(), word) != options.end(); };
    const DWORD child = WS_CHILD | WS_VISIBLE;
    if (kind == "icon") {
      long icon = 0;
      if (!Number(tokens[6], 1, 0xFFFF, &icon) || !options.empty()) {
        *error = form;
        return false;
      }
      item.kind = ControlKind::kStatic;
      item.style = child | SS_ICON;
      // An icon control gets no text, only its icon id after '#': icon 5 gives "#5".
      item.text = "#" + std::to_string(icon);
    } else if (!tokens[6].quoted) {
      *error = form;
      return false;
    } else if (kind == "static" && only({"center", "right"})) {
      item.kind = ControlKind::kStatic;
      // center wins when both center and right are given.
      item.style = child | (has("center") ? SS_CENTER : has("right") ? SS_RIGHT : SS_LEFT);
    } else if (kind == "button" && only({"default"})) {
      item.kind = ControlKind::kButton;
      item.style = child | WS_TABSTOP | (has("default") ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
    } else if (kind == "edit" && options.empty()) {
      item.kind = ControlKind::kEdit;
      item.style = child | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL;
    } else {
      *error = form;
      return false;
    }
    if (kind != "icon") item.text = tokens[6].text;
    dialog->items.push_back(std::move(item));
  }
  return false;
}

}  // namespace

CompileResult CompileResources(const std::string& text) {
  CompileResult result;
  std::vector<Resource> resources;
  // Maps kind and id to the line of their first definition; only the insert's success is used.
  std::map<std::pair<std::uint16_t, std::uint16_t>, int> seen;
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  // Empties the table and puts the current line number in front of the message; inside blocks that
  // is the line where the error was found.
  auto fail = [&](const std::string& what) {
    result.table.clear();
    result.error = "line " + std::to_string(number) + ": " + what;
    return result;
  };
  while (std::getline(lines, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream words(line);
    std::string keyword;
    // A line is skipped when it is blank or its first word starts with '#'.
    if (!(words >> keyword) || keyword[0] == '#') continue;
    long id = 0;
    // The id is read before the keyword is checked, so an unknown keyword with no id is reported
    // as a missing id.
    if (!ReadNumber(words, 1, 0xFFFF, &id)) return fail("an id from 1 to 65535 is missing");
    Resource resource{0, static_cast<std::uint16_t>(id), {}};
    std::string error;
    if (keyword == "string") {
      std::string rest;
      // The whole rest of the line must be one quoted string. This path goes through ReadQuoted
      // alone, not Tokenize, so the kMaxResourceText check does not apply.
      std::getline(words, rest);
      std::string value;
      if (!ReadQuoted(rest, &value, &error)) return fail(error);
      resource.kind = platform::user::kResourceString;
      resource.data.assign(value.begin(), value.end());
    } else if (keyword == "cursor" || keyword == "icon" || keyword == "bitmap" || keyword == "rcdata") {
      long hotX = 0;
      long hotY = 0;
      // Only cursors take a hotspot, each coordinate from 0 to 255.
      if (keyword == "cursor" && (!ReadNumber(words, 0, 255, &hotX) || !ReadNumber(words, 0, 255, &hotY))) {
        return fail("a cursor needs its hotspot");
      }
      const bool raw = keyword == "rcdata";
      std::vector<std::string> rows;
      bool ended = false;
      while (std::getline(lines, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::istringstream row(line);
        std::string first;
        // Blank lines are skipped in every block, but comment lines only in raw data; a picture
        // row starting with '#' fails in ReadQuoted.
        if (!(row >> first) || (raw && first[0] == '#')) continue;
        // An "end" first word closes the block; the rest of its line is ignored.
        if (first == "end") {
          ended = true;
          break;
        }
        if (raw) {
          // Hex lines accumulate straight into the resource's data.
          if (!HexBytes(line, &resource.data)) return fail("raw data is pairs of hexadecimal digits");
          continue;
        }
        std::string value;
        if (!ReadQuoted(line, &value, &error)) return fail(error);
        rows.push_back(value);
      }
      if (!ended) return fail(raw ? "raw data has no end" : "a picture has no end");
      if (keyword == "bitmap") {
        resource.kind = platform::user::kResourceBitmap;
        if (!ColourPicture(rows, &resource.data, &error)) return fail(error);
      } else if (raw) {
        resource.kind = platform::user::kResourceRawData;
      } else {
        resource.kind = keyword == "cursor" ? platform::user::kResourceCursor : platform::user::kResourceIcon;
        if (!Picture(rows, hotX, hotY, &resource.data, &error)) return fail(error);
      }
    } else if (keyword == "menu" || keyword == "accelerators" || keyword == "dialog") {
      std::vector<Token> tokens;
      // Tokenizes the head line again, so tokens[0] is the keyword and tokens[1] the id; menu and
      // accelerators allow nothing more.
      if (!Tokenize(line, &tokens, &error)) return fail(error);
      BlockLines block(lines, &number);
      if (keyword == "menu") {
        std::vector<platform::user::MenuTemplateItem> items;
        std::size_t total = 0;
        if (tokens.size() != 2) return fail("a menu is: menu ID, its items, then end");
        // Depth starts at 1 for the top level.
        if (!MenuBlock(block, 1, &total, &items, &error)) return fail(error);
        resource.kind = platform::user::kResourceMenu;
        platform::user::WriteMenuTemplate(items, &resource.data);
      } else if (keyword == "accelerators") {
        std::vector<ACCEL> entries;
        if (tokens.size() != 2) return fail("a table is: accelerators ID, its keys, then end");
        if (!AcceleratorBlock(block, &entries, &error)) return fail(error);
        resource.kind = platform::user::kResourceAccelerators;
        platform::user::WriteAcceleratorTable(entries, &resource.data);
      } else {
        platform::user::DialogTemplate dialog;
        // The head line is dialog ID X Y WIDTH HEIGHT "caption" [center]; center may appear any
        // number of times.
        if (tokens.size() < 7 || !Placement(tokens, 2, &dialog.x, &dialog.y, &dialog.width, &dialog.height) ||
            !tokens[6].quoted) {
          return fail("a dialog is: dialog ID X Y WIDTH HEIGHT \"caption\" [center], its controls, then end");
        }
        dialog.caption = tokens[6].text;
        dialog.style = WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
        for (std::size_t i = 7; i < tokens.size(); ++i) {
          if (tokens[i].quoted || tokens[i].text != "center") return fail("a dialog's only option is center");
          dialog.style |= DS_CENTER;
        }
        if (!DialogBlock(block, &dialog, &error)) return fail(error);
        resource.kind = platform::user::kResourceDialog;
        platform::user::WriteDialogTemplate(dialog, &resource.data);
      }
    } else if (keyword == "version") {
      if (!Version(words, &resource.data)) return fail("a version is four numbers a.b.c.d of 0 to 65535");
      resource.kind = platform::user::kResourceVersion;
    } else {
      return fail("unknown kind \"" + keyword + "\"");
    }
    // Only a repeated kind and id together is refused, so a string 1 and a menu 1 may both exist.
    // The check runs after parsing, so for a block the error names the block's last line.
    if (!seen.emplace(std::make_pair(resource.kind, resource.id), number).second) return fail("the id is used twice");
    resources.push_back(std::move(resource));
  }
  // The count must fit the 16-bit field in the header.
  if (resources.size() > 0xFFFF) return fail("too many resources");
  std::vector<std::uint8_t>& table = result.table;
  table.insert(table.end(), platform::user::kResourceTableMagic, platform::user::kResourceTableMagic + 4);
  platform::AppendBigEndianU16(table, platform::user::kResourceTableVersion);
  platform::AppendBigEndianU16(table, static_cast<std::uint32_t>(resources.size()));
  // Offsets count from the start of the table; the first data begins right after the header and
  // all the entries. As written here the header is 8 bytes and each entry 12.
  std::size_t offset = platform::user::kResourceHeaderBytes + resources.size() * platform::user::kResourceEntryBytes;
  for (const Resource& resource : resources) {
    platform::AppendBigEndianU16(table, resource.kind);
    platform::AppendBigEndianU16(table, resource.id);
    platform::AppendBigEndianU32(table, static_cast<std::uint32_t>(offset));
    platform::AppendBigEndianU32(table, static_cast<std::uint32_t>(resource.data.size()));
    offset += resource.data.size();
  }
  // The data goes in the same order as the entries, so each offset lands on its resource.
  for (const Resource& resource : resources) table.insert(table.end(), resource.data.begin(), resource.data.end());
  return result;
}

std::string TableSource(const std::vector<std::uint8_t>& table, const std::string& from) {
  // from is copied into the generated comment unchanged.
  std::string source = "// The module's resource table, made by rsrcw from " + from + ".\n#include <cstdint>\n\n";
  source += "extern \"C\" {\n__attribute__((visibility(\"default\"), used)) extern const std::uint8_t "
            "VelmorModuleResources[] = {";
  for (std::size_t i = 0; i < table.size(); ++i) {
    // Sixteen decimal bytes per line, each followed by a comma, the last one included.
    if (i % 16 == 0) source += "\n   ";
    char byte[8];
    // Eight bytes hold the longest entry, " 255,", and its terminator.
    std::snprintf(byte, sizeof byte, " %u,", table[i]);
    source += byte;
  }
  source += "\n};\n__attribute__((visibility(\"default\"), used)) extern const std::uint32_t "
            "VelmorModuleResourcesSize = " + std::to_string(table.size()) + ";\n}\n";
  return source;
}

}  // namespace rsrcw
