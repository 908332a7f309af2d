/*
 * Builds an entity tree from object-tree data. Load checks the header, fills the stream's record
 * with the word table and bounds the object count. For each record it then makes an object through
 * the factory, lets the object read its own fields, and attaches it below the parent found by id.
 * ObjectsMade holds every object made until the load finishes and deletes them all if any step
 * fails; Fail records the reason and reports it.
 */
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "entity/object_tree.h"
#include "os/os.h"
#include "support/report_error.h"

namespace {

// The smallest object record: four 16-bit words (unused, type, id, parent
// id), flags and mask, and an empty name with its pad byte.
constexpr std::size_t kSmallestObjectRecord = 2 * 4 + 4 * 2 + 2;
// Each word-table entry is a 16-bit index and a 16-bit value.
constexpr std::size_t kWordEntryBytes = 4;
// Lowercase, since name characters are compared after tolower.
constexpr char kSubclassMarker[] = "subclass:";

// The objects one load made; unless the load finishes, they are deleted
// again, newest first, so that each leaves a parent that still exists.
class ObjectsMade {
 public:
  ObjectsMade() = default;
  ObjectsMade(const ObjectsMade&) = delete;
  ObjectsMade& operator=(const ObjectsMade&) = delete;
  // Deleting newest first means any parent this load made still exists when its child goes.
  ~ObjectsMade() {
    if (kept_) return;
    for (auto made = made_.rbegin(); made != made_.rend(); ++made) delete *made;
  }

  void Add(TEntity* entity) { made_.push_back(entity); }
  TEntity* First() const { return made_.empty() ? nullptr : made_.front(); }
  // Marks the objects as kept, so the destructor leaves them, and returns the first one made.
  TEntity* Keep() {
    kept_ = true;
    return First();
  }

 private:
  std::vector<TEntity*> made_;
  bool kept_ = false;
};

// The text after "Subclass:" (any case) up to the next "|", or "" when the
// name has none.
std::string SubclassOf(const char* name) {
  const std::size_t length = std::strlen(name);
  const std::size_t marker = sizeof kSubclassMarker - 1;
  // Tries each start where the marker still fits: in "Btn|SUBCLASS:Fancy|x" it matches at 4 and
  // gives "Fancy". Without a later "|", the rest of the name is taken.
  for (std::size_t at = 0; at + marker <= length; ++at) {
    std::size_t i = 0;
    while (i < marker && std::tolower(static_cast<unsigned char>(name[at + i])) == kSubclassMarker[i]) ++i;
    if (i < marker) continue;
    const char* start = name + at + marker;
    const char* end = std::strchr(start, '|');
    return end != nullptr ? std::string(start, end) : std::string(start);
  }
  return {};
}

// Counts steps up from entity to root: root itself gives 0 and a child of root gives 1. The entity
// must be root or below it. The loader passes only root or what FindById found below it.
int DepthBelow(const TEntity* root, const TEntity* entity) {
  int depth = 0;
  for (const TEntity* e = entity; e != root; e = e->GetParent()) ++depth;
  return depth;
}

class Loader {
 public:
  Loader(ObjectStream& stream, TEntity* root, TPage* page, TEntityFactory& factory)
      : stream_(stream), root_(root), page_(page), factory_(factory) {}

  // The steps run in this order because each seeks to an offset the header gave. An early return
  // destroys made, which deletes every object this load made.
  TEntity* Load() {
    if (root_ == nullptr) {
      Fail(ObjectTreeError::kNoRoot, "No root to attach the objects to");
      return nullptr;
    }
    std::uint16_t version = 0;
    std::uint32_t wordsAt = 0;
    std::uint32_t objectsAt = 0;
    if (!ReadHeader(&version, &wordsAt, &objectsAt)) return nullptr;
    if (!ReadWords(wordsAt)) return nullptr;
    if (!ReadObjectCount(objectsAt)) return nullptr;

    ObjectsMade made;
    for (std::uint32_t i = 0; i < objectCount_; ++i)
      if (!LoadObject(version, made)) return nullptr;
    return made.Keep();
  }

  ObjectTreeError error() const { return error_; }

 private:
  bool Fail(ObjectTreeError error, const char* message) {
    error_ = error;
    ReportError("LoadEntityTree", static_cast<std::int32_t>(error), 0, message);
    return false;
  }

  bool ReadHeader(std::uint16_t* version, std::uint32_t* wordsAt, std::uint32_t* objectsAt) {
    // All fields are read before one check. A read past the end fails the stream and yields zeros,
    // which the Failed test catches.
    const std::uint32_t magic = stream_.ReadULong();
    const std::uint16_t zero = stream_.ReadWord();
    *version = stream_.ReadWord();
    *wordsAt = stream_.ReadULong();
    *objectsAt = stream_.ReadULong();
    if (stream_.Failed() || magic != kObjectTreeMagic || zero != 0 || *version > kObjectTreeNewestVersion)
      return Fail(ObjectTreeError::kBadHeader, "Not an object tree");
    return true;
  }

  bool ReadObjectCount(std::uint32_t objectsAt) {
    if (!stream_.Seek(objectsAt)) return Fail(ObjectTreeError::kPastEnd, "Object list past the data");
    objectCount_ = stream_.ReadULong();
    // Each record takes at least 18 bytes, so a count above the remaining bytes divided by 18
    // cannot fit: with 36 bytes left, at most 2.
    if (stream_.Failed() || objectCount_ > stream_.Remaining() / kSmallestObjectRecord)
      return Fail(ObjectTreeError::kPastEnd, "More objects than the data holds");
    return true;
  }

  bool ReadWords(std::uint32_t wordsAt) {
    ObjectRecord& record = stream_.GetHeader();
    // Cleared so that no word or root from an earlier load remains; words not listed in the table
    // stay 0.
    record = ObjectRecord{};
    record.root = root_;
    if (!stream_.Seek(wordsAt)) return Fail(ObjectTreeError::kPastEnd, "Word table past the data");
    const std::int16_t count = stream_.ReadShort();
    // Each entry is 4 bytes, so 10 bytes left allow at most 2 entries.
    if (stream_.Failed() || count < 0 || static_cast<std::size_t>(count) > stream_.Remaining() / kWordEntryBytes)
      return Fail(ObjectTreeError::kPastEnd, "More words than the data holds");
    for (std::int16_t i = 0; i < count; ++i) {
      const std::int16_t index = stream_.ReadShort();
      const std::uint16_t value = stream_.ReadWord();
      if (index < 0 || static_cast<std::size_t>(index) >= kObjectWordCount)
        return Fail(ObjectTreeError::kBadWordIndex, "Word index outside the table");
      record.words[index] = value;
    }
    return true;
  }

  bool LoadObject(std::uint16_t version, ObjectsMade& made) {
    osYield();
    ObjectRecord& record = stream_.GetHeader();
    stream_.ReadWord();  // not used
    record.type = stream_.ReadShort();
    record.id = stream_.ReadShort();
    record.parentId = stream_.ReadShort();
    record.flags = stream_.ReadULong();
    record.flagMask = stream_.ReadULong();
    char name[kObjectNameLimit];
    // Names longer than 1023 characters are cut. The rest is skipped, so the next record still
    // starts in place.
    if (!stream_.ReadString(name, static_cast<std::int32_t>(sizeof name)) || stream_.Failed())
      return Fail(ObjectTreeError::kPastEnd, "Object record past the data");

    const std::string className = SubclassOf(name);
    TEntity* object = factory_.CreateEntity(record.type, className.empty() ? nullptr : className.c_str());
    if (object == nullptr) return Fail(ObjectTreeError::kNotMade, "The controller made no object");
    // Recorded before its fields are read or it is attached, so any later failure deletes it.
    made.Add(object);
    object->ReadFromStream(stream_, name);
    if (stream_.Failed()) return Fail(ObjectTreeError::kPastEnd, "Object fields past the data");

    // FindById searches root and everything below it, including the objects made so far. An id
    // found nowhere puts the object under root.
    TEntity* parent = root_->FindById(record.parentId, 0);
    if (parent == nullptr) parent = root_;
    // In version 1 data, an object naming the first object made as its parent goes under root
    // instead.
    if (version == 1 && parent == made.First()) parent = root_;
    // The parent may sit at most 63 steps below root, so no object ends deeper than 64.
    if (DepthBelow(root_, parent) >= kObjectTreeMaxDepth)
      return Fail(ObjectTreeError::kTooDeep, "Object tree too deep");
    if (parent->AttachEntity(object) != 0) return Fail(ObjectTreeError::kNotAttached, "Object not attached");
    if (page_ != nullptr) object->SetPage(page_, 1);
    return true;
  }

  ObjectStream& stream_;
  TEntity* root_;
  TPage* page_;
  TEntityFactory& factory_;
  std::uint32_t objectCount_ = 0;
  ObjectTreeError error_ = ObjectTreeError::kNone;
};

}  // namespace

TEntity* LoadEntityTree(ObjectStream& stream, TEntity* root, TPage* page, TEntityFactory& factory,
                        ObjectTreeError* error) {
  Loader loader(stream, root, page, factory);
  TEntity* first = loader.Load();
  // The error is written on success too, as kNone.
  if (error != nullptr) *error = loader.error();
  return first;
}

TEntity* LoadEntityTreeResource(ResRef ref, TEntity* root, TPage* page, TEntityFactory& factory,
                                ObjectTreeError* error) {
  const MemHandle data = resLoad(ref, 1);
  if (data == 0) {
    if (error != nullptr) *error = ObjectTreeError::kNoData;
    ReportError("LoadEntityTreeResource", resGetError(), 0, "Failed to load the object tree");
    return nullptr;
  }
  // Locked while the objects are made: making them may allocate, and the
  // loader lets cooperative threads run between objects. An empty resource
  // has no block to lock and reads as a broken header.
  const std::int32_t size = memGetHandleSize(data);
  const auto* bytes = size > 0 ? static_cast<const std::uint8_t*>(memLock(data)) : nullptr;
  const std::size_t readable = bytes != nullptr ? static_cast<std::size_t>(size) : 0;
  ObjectStream stream(std::span<const std::uint8_t>(bytes, readable));
  TEntity* first = LoadEntityTree(stream, root, page, factory, error);
  // Unlocked and released whether or not the load succeeded.
  if (bytes != nullptr) memUnlock(data);
  resRelease(ref, 1);
  return first;
}
