// Object-tree resources (type "tMFO"): a whole entity tree stored as a list
// of object records, each built by asking the controller to make an object
// of its type and attached below the root the caller gives; and the debug
// dump of a tree.
//
// Resource layout (big-endian): magic "tMFO"; a 16-bit 0; the version (0,
// 1 or 2); the offset of the word table; the offset of the object list.
// Word table: a 16-bit count, then {16-bit index, 16-bit value} pairs.
// Object list: a 32-bit count, then per object a 16-bit word (unused),
// type code, id and parent id (16 bits each), flags and flag mask (32 bits
// each), a NUL-terminated name padded to even length, then the object's own
// fields, read by its ReadFromStream.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "entity/entity.h"
#include "entity/object_stream.h"
#include "res/res.h"

inline constexpr ResType kObjectTreeType = ResTypeFromText("tMFO");
inline constexpr std::uint32_t kObjectTreeMagic = kObjectTreeType;
inline constexpr std::uint16_t kObjectTreeNewestVersion = 2;
// Bytes of a name kept, its NUL included; longer names are cut.
inline constexpr std::size_t kObjectNameLimit = 1024;
// How deep below the root a loaded object may sit.
inline constexpr int kObjectTreeMaxDepth = 64;

// Makes the object for a type code; the class name is what a name's
// "Subclass:" part says, or null. Null when it cannot make that type. The
// main controller is the program's factory.
class TEntityFactory {
 public:
  virtual TEntity* CreateEntity(std::int16_t type, const char* className) = 0;

 protected:
  ~TEntityFactory() = default;
};

enum class ObjectTreeError : std::int16_t {
  kNone = 0,
  kBadHeader,     // wrong magic, a non-zero second word, or a newer version
  kPastEnd,       // an offset, count, string or object's fields past the data
  kBadWordIndex,  // a word-table index outside 0 to 22
  kNoRoot,        // no root to attach the objects below
  kNotMade,       // the factory made no object for a type code
  kTooDeep,       // an object deeper than kObjectTreeMaxDepth below the root
  kNotAttached,   // the parent refused the object
  kNoData,        // the resource could not be loaded
};

// Builds the stream's objects below root and returns the first one made.
// On any failure nothing stays attached and every object made is deleted:
// null, with the reason in *error when given. When page is given, every
// object gets it (SetPage(page, 1)).
TEntity* LoadEntityTree(ObjectStream& stream, TEntity* root, TPage* page, TEntityFactory& factory,
                        ObjectTreeError* error = nullptr);
// The same, from a resource read through the resource manager.
TEntity* LoadEntityTreeResource(ResRef ref, TEntity* root, TPage* page, TEntityFactory& factory,
                                ObjectTreeError* error = nullptr);

// The tree below an entity, one line per entity, each handed to writeLine
// (the debug log in the program). At depth 0 the dump is framed by its
// title and rules.
void DumpEntityTree(const TEntity* entity, const char* title, int depth,
                    const std::function<void(const std::string&)>& writeLine);
