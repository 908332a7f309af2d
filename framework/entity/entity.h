// TEntity: the base of every framework and game object that takes part in
// event handling. Entities form a tree: each has a parent and children,
// kept twice, in a child list (oldest first, used for deleting) and in a
// sibling chain (newest first, used for searching, dumping and passing the
// page down). Each carries an id, flags and a type code, and receives
// TMessage records through HandleMessage.
//
// An entity is deleted only when none of its handlers is running; deleting
// it deletes its children first and leaves no queued or timed message that
// names it.
#pragma once

#include <cstddef>
#include <cstdint>

class ObjectStream;
class TList;
class TPage;
struct TMessage;

// Entity type codes the framework itself uses (names: GetEntityTypeName).
inline constexpr std::int16_t kEntityTypeEntity = 0;
inline constexpr std::int16_t kEntityTypeVisible = 1;
inline constexpr std::int16_t kEntityTypeApplication = 2;

// Flag bits with a meaning to the framework.
inline constexpr std::uint32_t kEntityClickOnRelease = 0x4;
inline constexpr std::uint32_t kEntityNotClickable = 0x10;
inline constexpr std::uint32_t kEntityMouseUp = 0x20;
inline constexpr std::uint32_t kEntityMouseTracking = 0x40;
inline constexpr std::uint32_t kEntityKeptWhenCentred = 0x100;
inline constexpr std::uint32_t kEntityDraggable = 0x8000;
inline constexpr std::uint32_t kEntityVisible = 0x10000;
inline constexpr std::uint32_t kEntityClickOnPress = 0x100000;
inline constexpr std::uint32_t kEntityPassMouseUp = 0x2000000;

class TEntity {
 public:
  // Attached to the parent through its AttachEntity; a null parent means
  // the application.
  explicit TEntity(TEntity* parent);
  // No parent.
  TEntity();
  virtual ~TEntity();
  TEntity(const TEntity&) = delete;
  TEntity& operator=(const TEntity&) = delete;

  // Makes child a child of this entity (moving it from another parent).
  // 0 on success or when it already is one; 1 for a null child, for this
  // entity itself or one of its ancestors (the tree would become a loop),
  // or when the child list cannot take it.
  virtual std::int16_t AttachEntity(TEntity* child);
  // The child list; null while there are no children.
  virtual TList* GetChildren();
  // Deletes every child, oldest first, then the child list.
  virtual void DeleteChildren();
  virtual void DetachEntity(TEntity* child);
  // 0 when the entity handled the message, 1 when it did not.
  virtual std::int16_t HandleMessage(TMessage* message);
  // 1 when construction failed; otherwise attaches itself to the parent
  // (when given), sets the id (SetId) and returns 0.
  virtual std::int16_t Init(TEntity* parent, std::int32_t id);
  // Takes the other's parent pointer (without attaching) and id where this
  // one has none, and its flags and type.
  virtual void CopyFrom(const TEntity& other);
  virtual std::int16_t SetPage(TPage* page, std::int16_t recurse);
  // Id and flags from the stream's current object record.
  virtual void ReadFromStream(ObjectStream& stream, const char* name);

  // flags = (flags | set) & ~clear; returns the low 16 bits.
  std::uint16_t ChangeFlags(std::uint32_t set, std::uint32_t clear);
  // The nearest ancestor, parent first, with that id; null when none.
  TEntity* FindAncestor(std::int32_t id) const;
  // This entity or the first of its descendants (pre-order, newest child
  // first) with the id, and of the type unless type is 0; null when none.
  TEntity* FindById(std::int32_t id, std::int16_t type);
  // 0 takes the next value of a process-wide counter that starts at 1.
  void SetId(std::int32_t id);
  std::int32_t GetId() const { return id_; }
  std::int32_t* GetIdPtr() { return &id_; }
  TEntity* GetParent() const { return parent_; }
  std::int16_t GetType() const { return type_; }
  std::uint32_t GetFlags() const { return flags_; }
  TEntity* GetFirstChild() const { return firstChild_; }
  TEntity* GetNextSibling() const { return nextSibling_; }
  TEntity* GetPreviousSibling() const { return previousSibling_; }

 protected:
  TEntity* parent_ = nullptr;
  TList* children_ = nullptr;
  std::int32_t id_ = 0;
  std::int16_t storedValue_ = 0;  // kept by a controller from event 122
  TEntity* firstChild_ = nullptr;
  TEntity* previousSibling_ = nullptr;
  std::int16_t constructionFailed_ = 0;
  std::uint32_t flags_ = 0;
  std::int16_t type_ = kEntityTypeEntity;
  TEntity* nextSibling_ = nullptr;
};

// The one application object while it exists (it sets this pointer): the
// parent of entities made without one and the sender of timed messages
// scheduled without one.
extern TEntity* gApplication;

// Called with every entity that goes, but the application itself, so that
// the application keeps no target that names it; set by the application.
using EntityGoneHook = void (*)(TEntity* entity);
void SetEntityGoneHook(EntityGoneHook hook);

// The name of an entity type code ("Window"), or "Custom(%d)"; written into
// the buffer, which is returned.
char* GetEntityTypeName(std::int32_t type, char* buffer, std::size_t size);
