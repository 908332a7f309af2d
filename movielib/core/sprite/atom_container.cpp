/*
 * Keeps atom containers in movable memory blocks: a tree of atoms, each with a big-endian header
 * giving size, type, id, child count and parent offset, with the root at kRootOffset. AtomTree
 * reads a block's bytes and bounds every offset by the block's size. Finds walk a parent's
 * children and climb to its ancestors, and edits shift bytes and then resize the block through the
 * current block calls. Blocks are resized only while no BlockAccess to them is open. A lock count
 * kept in the block tracks nested LockContainer calls.
 */
#include "sprite/atom_container.h"

#include <cstring>
#include <vector>

#include "platform/byte_fields.h"
#include "sprite/block_calls.h"

namespace cincore {
namespace {

// The lock count sits at byte 10 of the block in native byte order, unlike the big-endian atom
// fields.
constexpr std::uint32_t kLockCountOffset = 10;

// The bytes of a container, read with every offset bounded by the block.
class AtomTree {
 public:
  AtomTree(std::uint8_t* bytes, std::uint32_t size) : bytes_(bytes), size_(size) {}

  // A container is valid when the root atom fits in the block and has the root type and id 1.
  bool Valid() const {
    return bytes_ != nullptr && size_ >= kEmptyContainerBytes && IsAtom(kRootOffset) &&
           Type(kRootOffset) == kRootAtomType && Id(kRootOffset) == 1;
  }

  bool IsAtom(std::uint32_t at) const {
    // The sum is taken in 64 bits so it cannot wrap. The header must fit, and the atom's size must
    // cover the header and end inside the block.
    if (at < kRootOffset || std::uint64_t{at} + kAtomHeaderBytes > size_) return false;
    const std::uint32_t atomSize = Size(at);
    return atomSize >= kAtomHeaderBytes && std::uint64_t{at} + atomSize <= size_;
  }

  // Header layout: size at 0, type at 4, id at 6, child count at 10, parent offset at 12.
  std::uint32_t Size(std::uint32_t at) const { return platform::LoadBigEndianU32(bytes_ + at); }
  std::uint16_t Type(std::uint32_t at) const { return platform::LoadBigEndianU16(bytes_ + at + 4); }
  std::int16_t Id(std::uint32_t at) const {
    return static_cast<std::int16_t>(platform::LoadBigEndianU16(bytes_ + at + 6));
  }
  std::uint16_t ChildCount(std::uint32_t at) const { return platform::LoadBigEndianU16(bytes_ + at + 10); }
  std::uint32_t Parent(std::uint32_t at) const { return platform::LoadBigEndianU32(bytes_ + at + 12); }

  void SetSize(std::uint32_t at, std::uint32_t v) { platform::StoreBigEndianU32(bytes_ + at, v); }
  void SetChildCount(std::uint32_t at, std::uint16_t v) { platform::StoreBigEndianU16(bytes_ + at + 10, v); }
  void SetParent(std::uint32_t at, std::uint32_t v) { platform::StoreBigEndianU32(bytes_ + at + 12, v); }

  // Calls visit(child) for each child in order while it answers true. A
  // child smaller than a header or reaching past its parent ends the walk.
  template <typename Visit>
  void ForEachChild(std::uint32_t parent, Visit visit) const {
    // Children lie back to back after the parent's header, and the parent's own size bounds them.
    const std::uint64_t end = std::uint64_t{parent} + Size(parent);
    std::uint64_t at = std::uint64_t{parent} + kAtomHeaderBytes;
    for (std::uint32_t i = 0, n = ChildCount(parent); i < n; ++i) {
      if (at + kAtomHeaderBytes > end) return;
      const std::uint32_t childSize = Size(static_cast<std::uint32_t>(at));
      if (childSize < kAtomHeaderBytes || at + childSize > end) return;
      if (!visit(static_cast<std::uint32_t>(at))) return;
      at += childSize;
    }
  }

  // The parent a find goes on in: the parent's own parent, when it lies
  // before it (atoms follow their parents, so a later one is no parent and
  // the climb cannot loop); 0 at the root or on a bad offset.
  std::uint32_t Ancestor(std::uint32_t at) const {
    if (at == kRootOffset) return 0;
    const std::uint32_t parent = Parent(at);
    return parent >= kRootOffset && parent < at && IsAtom(parent) ? parent : 0;
  }

  // The atoms from the root down to the one at `target`, found by the
  // tree's own sizes; empty when no atom of the tree starts there.
  std::vector<std::uint32_t> PathTo(std::uint32_t target) const {
    std::vector<std::uint32_t> path{kRootOffset};
    while (path.back() != target) {
      std::uint32_t next = 0;
      ForEachChild(path.back(), [&](std::uint32_t child) {
        // Descends into the child whose bytes contain the target.
        if (target >= child && target < child + Size(child)) {
          next = child;
          return false;
        }
        return true;
      });
      // A target inside a leaf's data, rather than at an atom's start, also ends here, because the
      // leaf has no children to descend into.
      if (next == 0) return {};
      path.push_back(next);
    }
    return path;
  }

  // Every child's parent offset set to where its parent now lies.
  void RenumberParents() {
    // Depth first with an explicit stack; leaves are never pushed, since they have no children to
    // renumber.
    std::vector<std::uint32_t> pending{kRootOffset};
    while (!pending.empty()) {
      const std::uint32_t parent = pending.back();
      pending.pop_back();
      ForEachChild(parent, [&](std::uint32_t child) {
        SetParent(child, parent);
        if (ChildCount(child) > 0) pending.push_back(child);
        return true;
      });
    }
  }

  std::uint16_t LockCount() const {
    // memcpy avoids an unaligned 16-bit read.
    std::uint16_t count;
    std::memcpy(&count, bytes_ + kLockCountOffset, sizeof count);
    return count;
  }
  void SetLockCount(std::uint16_t count) { std::memcpy(bytes_ + kLockCountOffset, &count, sizeof count); }

  std::uint8_t* bytes() const { return bytes_; }

 private:
  std::uint8_t* bytes_;
  std::uint32_t size_;
};

// Offset 0 stands for the root.
std::uint32_t AtomAt(AtomOffset atom) { return atom == 0 ? kRootOffset : static_cast<std::uint32_t>(atom); }

// The memset zeroes the root's child count and parent along with the lock count.
void WriteEmptyContainer(std::uint8_t* bytes) {
  std::memset(bytes, 0, kEmptyContainerBytes);
  platform::StoreBigEndianU32(bytes + kRootOffset, kAtomHeaderBytes);
  platform::StoreBigEndianU16(bytes + kRootOffset + 4, kRootAtomType);
  platform::StoreBigEndianU16(bytes + kRootOffset + 6, 1);
}

// The leaf at `atom` in a valid container: its data's place and size.
bool FindLeaf(const AtomTree& tree, AtomOffset atom, std::uint32_t* at) {
  // Negative offsets are refused; a leaf is an atom with no children.
  if (atom < 0) return false;
  *at = AtomAt(atom);
  return tree.IsAtom(*at) && tree.ChildCount(*at) == 0;
}

template <typename Match>
AtomOffset FindInAncestry(AtomContainer container, AtomOffset parent, Match match) {
  // Searches the parent's children and, when nothing matches, climbs to each ancestor in turn.
  // Restart clears the matcher's count for each level, so an index counts from 1 again at every
  // level.
  if (container == 0 || parent < 0) return 0;
  const BlockAccess access(container);
  const AtomTree tree(access.bytes(), access.size());
  // The tree is built before ok() is checked; Valid itself refuses null bytes.
  if (!access.ok() || !tree.Valid()) return 0;
  std::uint32_t at = AtomAt(parent);
  if (!tree.IsAtom(at)) return 0;
  while (at != 0) {
    std::uint32_t found = 0;
    match.Restart();
    tree.ForEachChild(at, [&](std::uint32_t child) {
      if (!match(tree, child)) return true;
      found = child;
      return false;
    });
    // Any child lies past the root's header, so a found offset is never 0.
    if (found != 0) return static_cast<AtomOffset>(found);
    at = tree.Ancestor(at);
  }
  return 0;
}

}  // namespace

std::int32_t NewAtomContainer(AtomContainer* out) {
  // *out is cleared first, so every failure after this leaves it 0.
  if (out == nullptr) return kAtomErrParameter;
  *out = 0;
  BlockCalls& calls = CurrentBlockCalls();
  const BlockHandle handle = calls.New(kEmptyContainerBytes);
  if (handle == 0) {
    const std::int32_t error = calls.Error();
    // The block calls may report no error even when allocation failed, so a fixed error code
    // stands in.
    return error != 0 ? error : kCoreErrNoMemory;
  }
  {
    // The access is scoped so it ends before the handle is handed out.
    const BlockAccess access(handle);
    if (!access.ok()) {
      const std::int32_t error = calls.Error();
      // The new block is disposed of on failure, so nothing is left allocated.
      calls.Dispose(handle);
      return error != 0 ? error : kCoreErrNotLocked;
    }
    WriteEmptyContainer(access.bytes());
  }
  *out = handle;
  return 0;
}

bool IsValidAtomContainer(AtomContainer container) {
  if (container == 0) return false;
  const BlockAccess access(container);
  return access.ok() && AtomTree(access.bytes(), access.size()).Valid();
}

std::int32_t DisposeAtomContainer(AtomContainer container) {
  // An invalid handle is not disposed of.
  if (!IsValidAtomContainer(container)) return kAtomErrInvalidContainer;
  CurrentBlockCalls().Dispose(container);
  return 0;
}

std::int32_t FillAtomContainer(AtomContainer container, std::span<const std::uint8_t> bytes) {
  // An empty span with no data is refused too, and the size must fit in 32 bits.
  if (bytes.data() == nullptr || bytes.size() > 0xFFFFFFFFu) return kAtomErrParameter;
  BlockCalls& calls = CurrentBlockCalls();
  // A locked block is never resized.
  if (calls.IsLocked(container)) return kAtomErrLocked;
  calls.SetSize(container, static_cast<std::uint32_t>(bytes.size()));
  if (const std::int32_t error = calls.Error(); error != 0) return error;
  const BlockAccess access(container);
  // The size is checked again after the resize, since the copy relies on it.
  if (!access.ok() || access.size() != bytes.size()) return kCoreErrNotLocked;
  std::memcpy(access.bytes(), bytes.data(), bytes.size());
  // The copied bytes bring their own lock count, but no LockContainer call holds the new contents,
  // so it is cleared whenever the bytes are long enough to hold it.
  if (bytes.size() >= kLockCountOffset + 2) AtomTree(access.bytes(), access.size()).SetLockCount(0);
  return 0;
}

std::int32_t CountChildrenOfType(AtomContainer container, AtomOffset parent, std::uint16_t type) {
  if (container == 0 || parent < 0) return 0;
  const BlockAccess access(container);
  const AtomTree tree(access.bytes(), access.size());
  const std::uint32_t at = AtomAt(parent);
  if (!access.ok() || !tree.Valid() || !tree.IsAtom(at)) return 0;
  std::int32_t count = 0;
  tree.ForEachChild(at, [&](std::uint32_t child) {
    // Type 0 counts every child.
    if (type == 0 || tree.Type(child) == type) ++count;
    return true;
  });
  return count;
}

AtomOffset FindChildByIndex(AtomContainer container, AtomOffset parent, std::uint16_t type, std::int32_t index,
                            std::int16_t* id) {
  // Indices start at 1.
  if (index < 1) return 0;
  struct ByIndex {
    std::uint16_t type;
    std::int32_t index;
    std::int32_t seen = 0;
    void Restart() { seen = 0; }
    bool operator()(const AtomTree& tree, std::uint32_t child) {
      // Thanks to the short-circuit, seen grows only for children of the wanted type, so the index
      // counts among those alone.
      return (type == 0 || tree.Type(child) == type) && ++seen == index;
    }
  };
  const AtomOffset found = FindInAncestry(container, parent, ByIndex{type, index});
  if (found != 0 && id != nullptr) {
    // The id is read through a fresh access, because the find's access ended when it returned.
    const BlockAccess access(container);
    *id = AtomTree(access.bytes(), access.size()).Id(static_cast<std::uint32_t>(found));
  }
  return found;
}

AtomOffset FindChildByID(AtomContainer container, AtomOffset parent, std::uint16_t type, std::int16_t id,
                         std::int32_t* index) {
  struct ById {
    std::uint16_t type;
    std::int16_t id;
    std::int32_t* index;
    std::int32_t seen = 0;
    void Restart() { seen = 0; }
    bool operator()(const AtomTree& tree, std::uint32_t child) {
      // The position written to index counts only children of the wanted type, from 1, and is
      // written only when the id matches.
      if (type != 0 && tree.Type(child) != type) return false;
      ++seen;
      if (tree.Id(child) != id) return false;
      if (index != nullptr) *index = seen;
      return true;
    }
  };
  return FindInAncestry(container, parent, ById{type, id, index});
}

std::int32_t CopyAtomData(AtomContainer container, AtomOffset atom, BlockHandle handle) {
  // Checks go in this order: a null handle, then a locked target, then a null container.
  if (handle == 0) return kAtomErrParameter;
  BlockCalls& calls = CurrentBlockCalls();
  if (calls.IsLocked(handle)) return kAtomErrLocked;
  if (container == 0) return kAtomErrNullContainer;
  std::vector<std::uint8_t> data;
  {
    const BlockAccess access(container);
    const AtomTree tree(access.bytes(), access.size());
    std::uint32_t at = 0;
    if (!access.ok() || !tree.Valid() || !FindLeaf(tree, atom, &at)) return kAtomErrNotLeaf;
    // The data is copied out so the container's access ends before the target is resized.
    data.assign(access.bytes() + at + kAtomHeaderBytes, access.bytes() + at + tree.Size(at));
  }
  calls.SetSize(handle, static_cast<std::uint32_t>(data.size()));
  if (const std::int32_t error = calls.Error(); error != 0) return error;
  // Empty data leaves the target resized to 0, with nothing to copy.
  if (data.empty()) return 0;
  const BlockAccess target(handle);
  if (!target.ok()) return kCoreErrNotLocked;
  std::memcpy(target.bytes(), data.data(), data.size());
  return 0;
}

std::int32_t CopyAtomDataToPtr(AtomContainer container, AtomOffset atom, bool allowSmaller, std::int32_t size,
                               void* buffer, std::int32_t* actual) {
  if (actual != nullptr) *actual = 0;
  if (container == 0) return kAtomErrNullContainer;
  if (size <= 0 || buffer == nullptr) return kAtomErrParameter;
  const BlockAccess access(container);
  const AtomTree tree(access.bytes(), access.size());
  std::uint32_t at = 0;
  if (!access.ok() || !tree.Valid() || !FindLeaf(tree, atom, &at)) return kAtomErrNotLeaf;
  // FindLeaf's IsAtom check keeps the size at least a header, so this cannot underflow.
  const std::uint32_t dataSize = tree.Size(at) - kAtomHeaderBytes;
  // The buffer must hold the data. Unless allowSmaller is set, its size must match exactly: an
  // 8-byte buffer takes 4-byte data only with allowSmaller.
  if (dataSize > static_cast<std::uint32_t>(size) || (!allowSmaller && dataSize < static_cast<std::uint32_t>(size)))
    return kAtomErrParameter;
  std::memcpy(buffer, access.bytes() + at + kAtomHeaderBytes, dataSize);
  if (actual != nullptr) *actual = static_cast<std::int32_t>(dataSize);
  return 0;
}

std::int32_t GetAtomDataPtr(AtomContainer container, AtomOffset atom, std::int32_t* size, const std::uint8_t** data) {
  if (container == 0) return kAtomErrNullContainer;
  const BlockAccess access(container);
  const AtomTree tree(access.bytes(), access.size());
  std::uint32_t at = 0;
  if (!access.ok() || !tree.Valid() || !FindLeaf(tree, atom, &at)) return kAtomErrNotLeaf;
  if (size != nullptr) *size = static_cast<std::int32_t>(tree.Size(at) - kAtomHeaderBytes);
  if (data != nullptr) *data = access.bytes() + at + kAtomHeaderBytes;
  return 0;
}

std::int32_t LockContainer(AtomContainer container) {
  if (!IsValidAtomContainer(container)) return kAtomErrInvalidContainer;
  BlockCalls& calls = CurrentBlockCalls();
  // Each lock raises the count, which stops at 0xFFFF instead of wrapping.
  calls.Lock(container);
  auto* bytes = static_cast<std::uint8_t*>(calls.Pointer(container));
  if (bytes == nullptr) return kCoreErrNotLocked;
  AtomTree tree(bytes, calls.Size(container));
  if (tree.LockCount() < 0xFFFF) tree.SetLockCount(static_cast<std::uint16_t>(tree.LockCount() + 1));
  return 0;
}

std::int32_t UnlockContainer(AtomContainer container) {
  if (!IsValidAtomContainer(container)) return kAtomErrInvalidContainer;
  BlockCalls& calls = CurrentBlockCalls();
  if (!calls.IsLocked(container)) return 0;  // no lock is held: the count is 0
  AtomTree tree(static_cast<std::uint8_t*>(calls.Pointer(container)), calls.Size(container));
  const std::uint16_t count = tree.LockCount();
  if (count > 0) tree.SetLockCount(static_cast<std::uint16_t>(count - 1));
  // The block is unlocked only when this call takes the count to 0 or finds it there; a count of 3
  // drops to 2 and the block stays locked.
  if (count <= 1) calls.Unlock(container);
  return 0;
}

std::int32_t RemoveChildren(AtomContainer container, AtomOffset atom) {
  if (!IsValidAtomContainer(container) || atom < 0) return kAtomErrInvalidContainer;
  BlockCalls& calls = CurrentBlockCalls();
  const std::uint32_t at = AtomAt(atom);
  // Clearing the root resets the whole container to its empty form.
  if (at == kRootOffset) {
    if (calls.IsLocked(container)) return kAtomErrLocked;
    calls.SetSize(container, kEmptyContainerBytes);
    if (const std::int32_t error = calls.Error(); error != 0) return error;
    const BlockAccess access(container);
    if (!access.ok()) return kCoreErrNotLocked;
    WriteEmptyContainer(access.bytes());
    return 0;
  }
  if (calls.IsLocked(container)) return kAtomErrLocked;
  std::uint32_t total = 0;
  std::uint32_t removed = 0;
  {
    const BlockAccess access(container);
    AtomTree tree(access.bytes(), access.size());
    const std::vector<std::uint32_t> path = tree.PathTo(at);
    if (path.empty()) return kAtomErrInvalidContainer;
    // removed is all of the atom's content, its children or its data, keeping only its header.
    removed = tree.Size(at) - kAtomHeaderBytes;
    if (removed == 0 && tree.ChildCount(at) == 0) return 0;
    total = access.size();
    std::uint8_t* bytes = access.bytes();
    const std::uint32_t tail = at + tree.Size(at);
    // Everything after the atom moves down to just past its header; the ranges overlap, so memmove
    // is used.
    std::memmove(bytes + at + kAtomHeaderBytes, bytes + tail, total - tail);
    // The path includes the atom itself, so it and every atom above it shrink by the same amount.
    // For an atom at 100 of size 60, 60 minus the header size is removed, and the bytes from 160
    // on move to 100 plus the header size.
    for (const std::uint32_t enclosing : path) tree.SetSize(enclosing, tree.Size(enclosing) - removed);
    tree.SetChildCount(at, 0);
    // The tree is bounded by the shortened size, and parents are rewritten because atoms after the
    // removed part have moved.
    AtomTree(bytes, total - removed).RenumberParents();
  }
  // The block is shrunk only after the access ends, and this drops the stale tail bytes.
  calls.SetSize(container, total - removed);
  return calls.Error();
}

}  // namespace cincore
