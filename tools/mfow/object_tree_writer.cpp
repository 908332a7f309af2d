/*
 * Turns the text description into ObjectTreeParts and those parts into a big-endian tMFO resource.
 * ParseObjectTree feeds each line to ParseLine, which throws BadLine at the first wrong statement.
 * The catch stops parsing there and reports the line number, keeping the parts read so far.
 * Statements other than version, word and object change the object most recently started, so their
 * place in the text decides which object they belong to. WriteObjectTree writes a 16-byte header,
 * the word table and the object list, and patches the list's offset once the table's length is
 * known.
 */
#include "object_tree_writer.h"

#include <cstdlib>
#include <sstream>

#include "common/big_endian.h"

namespace mfow {
namespace {

constexpr std::uint32_t kMagic = 0x744D464F;  // "tMFO"
constexpr std::size_t kHeaderBytes = 16;
constexpr std::size_t kMaxWords = 0x7FFF;

struct BadLine {
  std::string message;
};

long long Number(const std::string& text, long long low, long long high) {
  const bool negative = !text.empty() && text[0] == '-';
  const std::string digits = negative ? text.substr(1) : text;
  const bool hex = digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X');
  char* end = nullptr;
  const long long magnitude = digits.empty() ? -1 : std::strtoll(digits.c_str() + (hex ? 2 : 0), &end, hex ? 16 : 10);
  if (digits.empty() || end == nullptr || *end != '\0' || magnitude < 0) throw BadLine{"bad number \"" + text + "\""};
  const long long value = negative ? -magnitude : magnitude;
  if (value < low || value > high) throw BadLine{"number out of range: " + text};
  return value;
}

std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

void Expect(const std::vector<std::string>& words, std::size_t count, const char* usage) {
  if (words.size() != count) throw BadLine{std::string("expected \"") + usage + "\""};
}

ObjectPart& CurrentObject(ObjectTreeParts& parts, const std::string& keyword) {
  if (parts.objects.empty()) throw BadLine{keyword + " before the first object"};
  return parts.objects.back();
}

void ParseLine(const std::string& raw, ObjectTreeParts& parts) {
  // Everything from the first '#' is dropped before the line is split, which is why a name cannot
  // hold '#'.
  const std::string line = raw.substr(0, raw.find('#'));
  const std::vector<std::string> words = Words(line);
  if (words.empty()) return;
  const std::string& keyword = words[0];
  if (keyword == "version") {
    Expect(words, 2, "version N");
    parts.version = static_cast<std::uint16_t>(Number(words[1], 0, 0xFFFF));
  } else if (keyword == "word") {
    Expect(words, 3, "word INDEX VALUE");
    // Ranges run from the lowest signed value to the highest unsigned one, so either spelling is
    // accepted: 0xFFFF and -1 give the same 16 bits.
    parts.words.emplace_back(static_cast<std::int16_t>(Number(words[1], -0x8000, 0x7FFF)),
                             static_cast<std::uint16_t>(Number(words[2], -0x8000, 0xFFFF)));
  } else if (keyword == "object") {
    Expect(words, 4, "object TYPE ID PARENT");
    ObjectPart object;
    object.type = static_cast<std::int16_t>(Number(words[1], -0x8000, 0xFFFF));
    object.id = static_cast<std::int16_t>(Number(words[2], -0x8000, 0xFFFF));
    object.parentId = static_cast<std::int16_t>(Number(words[3], -0x8000, 0xFFFF));
    parts.objects.push_back(object);
  } else if (keyword == "flags") {
    Expect(words, 3, "flags FLAGS MASK");
    // A flags, unused, name, short, long or bytes statement applies to the last object line and
    // throws if no object line has come yet.
    ObjectPart& object = CurrentObject(parts, keyword);
    object.flags = static_cast<std::uint32_t>(Number(words[1], -0x80000000LL, 0xFFFFFFFFLL));
    object.flagMask = static_cast<std::uint32_t>(Number(words[2], -0x80000000LL, 0xFFFFFFFFLL));
  } else if (keyword == "unused") {
    Expect(words, 2, "unused N");
    CurrentObject(parts, keyword).unused = static_cast<std::uint16_t>(Number(words[1], -0x8000, 0xFFFF));
  } else if (keyword == "name") {
    // The rest of the line as written, spaces inside it kept.
    const std::size_t start = line.find_first_not_of(" \t", line.find("name") + 4);
    // Trailing blanks and a carriage return are cut, so a CR LF line keeps the CR out of the name;
    // a bare "name" gives "".
    const std::size_t end = line.find_last_not_of(" \t\r");
    CurrentObject(parts, keyword).name = start == std::string::npos ? "" : line.substr(start, end + 1 - start);
  } else if (keyword == "short" || keyword == "long" || keyword == "bytes") {
    ObjectPart& object = CurrentObject(parts, keyword);
    vorlak::BigEndianWriter fields;
    // Values are appended big-endian in the order written, and repeated statements keep adding to
    // the same fields; a bytes word is read as hex digits, so "ff" gives 255.
    for (std::size_t i = 1; i < words.size(); ++i) {
      if (keyword == "short") fields.U16(static_cast<std::uint16_t>(Number(words[i], -0x8000, 0xFFFF)));
      else if (keyword == "long") fields.U32(static_cast<std::uint32_t>(Number(words[i], -0x80000000LL, 0xFFFFFFFFLL)));
      else fields.U8(static_cast<std::uint8_t>(Number("0x" + words[i], 0, 0xFF)));
    }
    object.fields.insert(object.fields.end(), fields.Data().begin(), fields.Data().end());
  } else {
    throw BadLine{"unknown statement \"" + keyword + "\""};
  }
}

}  // namespace

std::vector<std::uint8_t> WriteObjectTree(const ObjectTreeParts& parts) {
  // The count is written as a signed 16-bit word, so at most 0x7FFF entries can be stated; names
  // are written with a NUL terminator, so a NUL inside one would split it.
  if (parts.words.size() > kMaxWords) return {};
  for (const ObjectPart& object : parts.objects)
    if (object.name.find('\0') != std::string::npos) return {};

  vorlak::BigEndianWriter out;
  out.U32(kMagic);
  out.U16(0);
  out.U16(parts.version);
  // The header is magic, a zero word, the version and then two offsets: 4+2+2+4+4 = 16 bytes, so
  // the table starts right after it.
  out.U32(static_cast<std::uint32_t>(kHeaderBytes));  // the word table follows the header
  const std::size_t objectListOffset = out.Size();
  // This is a placeholder for the object list's offset, which is filled in once the word table is
  // written.
  out.U32(0);

  out.I16(static_cast<std::int16_t>(parts.words.size()));
  for (const auto& [index, value] : parts.words) {
    out.I16(index);
    out.U16(value);
  }

  out.PatchU32(objectListOffset, static_cast<std::uint32_t>(out.Size()));
  out.U32(static_cast<std::uint32_t>(parts.objects.size()));
  for (const ObjectPart& object : parts.objects) {
    out.U16(object.unused);
    out.I16(object.type);
    out.I16(object.id);
    out.I16(object.parentId);
    out.U32(object.flags);
    out.U32(object.flagMask);
    out.Bytes(object.name.data(), object.name.size());
    out.U8(0);
    // The name and its terminator are padded to an even length: "ab" takes 3 bytes plus one zero,
    // and "abc" takes exactly 4.
    if ((object.name.size() + 1) % 2 != 0) out.U8(0);
    out.Bytes(object.fields.data(), object.fields.size());
  }
  return out.Take();
}

ParsedTree ParseObjectTree(std::string_view description) {
  ParsedTree result;
  std::istringstream in{std::string(description)};
  int number = 0;
  for (std::string line; std::getline(in, line);) {
    ++number;
    try {
      ParseLine(line, result.parts);
    } catch (const BadLine& bad) {
      // Lines are counted from 1, blank and comment lines included, so the number matches the
      // text.
      result.error = "line " + std::to_string(number) + ": " + bad.message;
      return result;
    }
  }
  return result;
}

}  // namespace mfow
