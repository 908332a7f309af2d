#include "entity/entity.h"

#include "entity/object_stream.h"
#include "lists/lists.h"
#include "messages/message_queue.h"
#include "support/report_error.h"
#include "timed/timer.h"

TEntity* gApplication = nullptr;

namespace {

// Ids handed out by SetId(0), process-wide.
std::int32_t gNextId = 1;
EntityGoneHook gEntityGone = nullptr;

bool IsSelfOrAncestor(const TEntity* candidate, const TEntity* entity) {
  for (const TEntity* e = entity; e != nullptr; e = e->GetParent())
    if (e == candidate) return true;
  return false;
}

}  // namespace

TEntity::TEntity(TEntity* parent) {
  TEntity* const home = parent != nullptr ? parent : gApplication;
  if (home != nullptr) home->AttachEntity(this);
}

TEntity::TEntity() = default;

TEntity::~TEntity() {
  DeleteChildren();
  if (parent_ != nullptr) parent_->DetachEntity(this);
  if (gMessageQueue != nullptr) {
    gMessageQueue->RemoveForTarget(this, 0);
    gMessageQueue->RemoveForSender(this, 0);
  }
  if (gTimer != nullptr) gTimer->RemoveEntity(this);
  if (gEntityGone != nullptr && this != gApplication) gEntityGone(this);
}

void SetEntityGoneHook(EntityGoneHook hook) { gEntityGone = hook; }

std::int16_t TEntity::AttachEntity(TEntity* child) {
  if (child == nullptr) {
    ReportError("TEntity::AttachEntity", 0, 0, "Invalid entity");
    return 1;
  }
  if (child->parent_ == this) return 0;
  // A tree holding itself would send every search and every deletion round
  // in circles.
  if (IsSelfOrAncestor(child, this)) {
    ReportError("TEntity::AttachEntity", 0, 0, "Entity would contain itself");
    return 1;
  }
  // The child list takes the child first, so that a list that cannot grow
  // leaves the child where it was.
  if (children_ == nullptr) {
    children_ = new TList;
    if (children_->Init(0) != 0) {
      delete children_;
      children_ = nullptr;
      return 1;
    }
  }
  if (children_->IndexOf(ListItemOf(child)) < 0 && children_->Append(ListItemOf(child)) < 0) {
    if (children_->Count() == 0) {
      delete children_;
      children_ = nullptr;
    }
    return 1;
  }
  if (child->parent_ != nullptr) child->parent_->DetachEntity(child);

  child->parent_ = this;
  child->previousSibling_ = nullptr;
  child->nextSibling_ = firstChild_;
  if (firstChild_ != nullptr) firstChild_->previousSibling_ = child;
  firstChild_ = child;
  return 0;
}

TList* TEntity::GetChildren() { return children_; }

void TEntity::DeleteChildren() {
  while (children_ != nullptr && children_->Count() > 0) {
    // The child's destructor detaches it, which deletes the list once it is
    // empty.
    delete ListPointer<TEntity>(children_->RemoveAt(0));
  }
  delete children_;
  children_ = nullptr;
}

void TEntity::DetachEntity(TEntity* child) {
  if (child == nullptr || child->parent_ != this) return;
  // Only a child that is in the chain is unlinked from it: one that merely
  // took this entity as its parent through CopyFrom never was.
  if (child->previousSibling_ != nullptr) child->previousSibling_->nextSibling_ = child->nextSibling_;
  else if (firstChild_ == child) firstChild_ = child->nextSibling_;
  if (child->nextSibling_ != nullptr) child->nextSibling_->previousSibling_ = child->previousSibling_;
  child->previousSibling_ = nullptr;
  child->nextSibling_ = nullptr;
  child->parent_ = nullptr;
  if (children_ != nullptr) {
    children_->Remove(ListItemOf(child));
    if (children_->Count() == 0) {
      delete children_;
      children_ = nullptr;
    }
  }
}

std::int16_t TEntity::HandleMessage(TMessage*) { return 1; }

std::int16_t TEntity::Init(TEntity* parent, std::int32_t id) {
  if (constructionFailed_ != 0) return 1;
  if (parent != nullptr) parent->AttachEntity(this);
  SetId(id);
  return 0;
}

void TEntity::CopyFrom(const TEntity& other) {
  if (parent_ == nullptr) parent_ = other.parent_;
  if (id_ == 0) id_ = other.id_;
  flags_ = other.flags_;
  type_ = other.type_;
}

std::int16_t TEntity::SetPage(TPage* page, std::int16_t recurse) {
  if (recurse != 0)
    for (TEntity* child = firstChild_; child != nullptr; child = child->nextSibling_) child->SetPage(page, 1);
  return 0;
}

void TEntity::ReadFromStream(ObjectStream& stream, const char*) {
  const ObjectRecord& record = stream.GetHeader();
  id_ = record.id;
  flags_ = (record.flags & record.flagMask) | (flags_ & ~record.flagMask);
}

std::uint16_t TEntity::ChangeFlags(std::uint32_t set, std::uint32_t clear) {
  flags_ = (flags_ | set) & ~clear;
  return static_cast<std::uint16_t>(flags_);
}

TEntity* TEntity::FindAncestor(std::int32_t id) const {
  for (TEntity* e = parent_; e != nullptr; e = e->parent_)
    if (e->id_ == id) return e;
  return nullptr;
}

TEntity* TEntity::FindById(std::int32_t id, std::int16_t type) {
  // Pre-order over this entity's own subtree, newest child first. The walk
  // never passes this entity's siblings: a search from a root stays below
  // it.
  TEntity* node = this;
  while (true) {
    if (node->id_ == id && (type == 0 || node->type_ == type)) return node;
    if (node->firstChild_ != nullptr) {
      node = node->firstChild_;
      continue;
    }
    while (node != this && node->nextSibling_ == nullptr) node = node->parent_;
    if (node == this) return nullptr;
    node = node->nextSibling_;
  }
}

void TEntity::SetId(std::int32_t id) { id_ = id != 0 ? id : gNextId++; }
