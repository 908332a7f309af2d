#include "resource_compiler.h"

#include <cstdio>
#include <map>
#include <sstream>
#include <utility>

#include "user/module_resource_table.h"

namespace rsrcw {
namespace {

using platform::user::CursorRowBytes;

struct Resource {
  std::uint16_t kind;
  std::uint16_t id;
  std::vector<std::uint8_t> data;
};

void PutU16(std::vector<std::uint8_t>* out, std::uint32_t value) {
  out->push_back(static_cast<std::uint8_t>(value >> 8));
  out->push_back(static_cast<std::uint8_t>(value));
}

void PutU32(std::vector<std::uint8_t>* out, std::uint32_t value) {
  PutU16(out, value >> 16);
  PutU16(out, value & 0xFFFF);
}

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
        case '.': andBit = true; break;
        case 'X': break;
        case 'o': xorBit = true; break;
        case '~': andBit = xorBit = true; break;
        default:
          *error = "a picture uses only . X o ~";
          return false;
      }
      const std::size_t byte = static_cast<std::size_t>(y) * rowBytes + x / 8;
      const auto bit = static_cast<std::uint8_t>(0x80 >> (x % 8));
      if (andBit) andPlane[byte] |= bit;
      if (xorBit) xorPlane[byte] |= bit;
    }
  }
  PutU16(out, static_cast<std::uint32_t>(width));
  PutU16(out, static_cast<std::uint32_t>(height));
  PutU16(out, static_cast<std::uint32_t>(hotX));
  PutU16(out, static_cast<std::uint32_t>(hotY));
  out->insert(out->end(), andPlane.begin(), andPlane.end());
  out->insert(out->end(), xorPlane.begin(), xorPlane.end());
  return true;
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
  if (text.back() == '.' || std::getline(parts, rest) || (words >> rest)) return false;
  for (int copy = 0; copy < 2; ++copy) {
    for (std::uint32_t value : values) PutU16(out, value);
  }
  return true;
}

}  // namespace

CompileResult CompileResources(const std::string& text) {
  CompileResult result;
  std::vector<Resource> resources;
  std::map<std::pair<std::uint16_t, std::uint16_t>, int> seen;
  std::istringstream lines(text);
  std::string line;
  int number = 0;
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
    if (!(words >> keyword) || keyword[0] == '#') continue;
    long id = 0;
    if (!ReadNumber(words, 1, 0xFFFF, &id)) return fail("an id from 1 to 65535 is missing");
    Resource resource{0, static_cast<std::uint16_t>(id), {}};
    std::string error;
    if (keyword == "string") {
      std::string rest;
      std::getline(words, rest);
      std::string value;
      if (!ReadQuoted(rest, &value, &error)) return fail(error);
      resource.kind = platform::user::kResourceString;
      resource.data.assign(value.begin(), value.end());
    } else if (keyword == "cursor" || keyword == "icon") {
      long hotX = 0;
      long hotY = 0;
      if (keyword == "cursor" && (!ReadNumber(words, 0, 255, &hotX) || !ReadNumber(words, 0, 255, &hotY))) {
        return fail("a cursor needs its hotspot");
      }
      std::vector<std::string> rows;
      bool ended = false;
      while (std::getline(lines, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::istringstream row(line);
        std::string first;
        if (!(row >> first)) continue;
        if (first == "end") {
          ended = true;
          break;
        }
        std::string value;
        if (!ReadQuoted(line, &value, &error)) return fail(error);
        rows.push_back(value);
      }
      if (!ended) return fail("a picture has no end");
      resource.kind = keyword == "cursor" ? platform::user::kResourceCursor : platform::user::kResourceIcon;
      if (!Picture(rows, hotX, hotY, &resource.data, &error)) return fail(error);
    } else if (keyword == "version") {
      if (!Version(words, &resource.data)) return fail("a version is four numbers a.b.c.d of 0 to 65535");
      resource.kind = platform::user::kResourceVersion;
    } else {
      return fail("unknown kind \"" + keyword + "\"");
    }
    if (!seen.emplace(std::make_pair(resource.kind, resource.id), number).second) return fail("the id is used twice");
    resources.push_back(std::move(resource));
  }
  if (resources.size() > 0xFFFF) return fail("too many resources");
  std::vector<std::uint8_t>& table = result.table;
  table.insert(table.end(), platform::user::kResourceTableMagic, platform::user::kResourceTableMagic + 4);
  PutU16(&table, platform::user::kResourceTableVersion);
  PutU16(&table, static_cast<std::uint32_t>(resources.size()));
  std::size_t offset = platform::user::kResourceHeaderBytes + resources.size() * platform::user::kResourceEntryBytes;
  for (const Resource& resource : resources) {
    PutU16(&table, resource.kind);
    PutU16(&table, resource.id);
    PutU32(&table, static_cast<std::uint32_t>(offset));
    PutU32(&table, static_cast<std::uint32_t>(resource.data.size()));
    offset += resource.data.size();
  }
  for (const Resource& resource : resources) table.insert(table.end(), resource.data.begin(), resource.data.end());
  return result;
}

std::string TableSource(const std::vector<std::uint8_t>& table, const std::string& from) {
  std::string source = "// The module's resource table, made by rsrcw from " + from + ".\n#include <cstdint>\n\n";
  source += "extern \"C\" {\n__attribute__((visibility(\"default\"), used)) extern const std::uint8_t "
            "VelmorModuleResources[] = {";
  for (std::size_t i = 0; i < table.size(); ++i) {
    if (i % 16 == 0) source += "\n   ";
    char byte[8];
    std::snprintf(byte, sizeof byte, " %u,", table[i]);
    source += byte;
  }
  source += "\n};\n__attribute__((visibility(\"default\"), used)) extern const std::uint32_t "
            "VelmorModuleResourcesSize = " + std::to_string(table.size()) + ";\n}\n";
  return source;
}

}  // namespace rsrcw
