// Writes object-tree resources ("tMFO"): a whole entity tree as the
// framework's loader reads it, from a readable description or from parts
// built in code. The writer writes what it is told, also values the loader
// refuses (a newer version, word indexes outside its table, long names), so
// that tests can make damaged resources too.
//
// Description, one statement a line; "#" starts a comment:
//   version N                  the format version (default 2)
//   word INDEX VALUE           an entry of the word table
//   object TYPE ID PARENT      starts an object: type code, id, parent id
//   flags FLAGS MASK           its flags and flag mask (default 0 0)
//   name TEXT                  its name: the rest of the line ("" if absent)
//   unused N                   its first, unused word (default 0)
//   short N...                 its own fields: 16-bit values,
//   long N...                  32-bit values,
//   bytes XX...                or bytes in hex, in the order given
// Numbers are decimal or 0x hexadecimal and may be negative; a name cannot
// hold "#", which starts the comment.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace mfow {

struct ObjectPart {
  std::uint16_t unused = 0;
  std::int16_t type = 0;
  std::int16_t id = 0;
  std::int16_t parentId = 0;
  std::uint32_t flags = 0;
  std::uint32_t flagMask = 0;
  std::string name;
  std::vector<std::uint8_t> fields;  // big-endian already
};

struct ObjectTreeParts {
  std::uint16_t version = 2;
  std::vector<std::pair<std::int16_t, std::uint16_t>> words;  // index, value
  std::vector<ObjectPart> objects;
};

// The resource: header, word table, object list. Empty when the parts do
// not fit the format (more than 32,767 words, a name holding a NUL).
std::vector<std::uint8_t> WriteObjectTree(const ObjectTreeParts& parts);

struct ParsedTree {
  ObjectTreeParts parts;
  std::string error;  // "line N: ..." when the description is wrong
};
ParsedTree ParseObjectTree(std::string_view description);

}  // namespace mfow
