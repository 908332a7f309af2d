// Atom containers from a file: the input is a sample's bytes put in a
// container, then every atom reachable from the root is counted, found by
// index and by id (climbing to its ancestors), copied, and last stripped
// of its children. Only the block's bytes may be read or written, and no
// walk may loop.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "sprite/atom_container.h"
#include "sprite/table_block_calls.h"

namespace {

using namespace cincore;

void Visit(AtomContainer c, AtomOffset parent, int depth, std::vector<AtomOffset>& seen) {
  if (depth > 8 || seen.size() > 512) return;
  const std::int32_t count = CountChildrenOfType(c, parent, 0);
  for (std::int32_t i = 1; i <= count && i <= 64; ++i) {
    std::int16_t id = 0;
    const AtomOffset child = FindChildByIndex(c, parent, 0, i, &id);
    if (child == 0) __builtin_trap();
    std::int32_t index = 0;
    if (FindChildByID(c, parent, 0, id, &index) == 0 || index < 1 || index > i) __builtin_trap();
    seen.push_back(child);
    std::int32_t size = 0;
    const std::uint8_t* data = nullptr;
    if (GetAtomDataPtr(c, child, &size, &data) == 0) {
      std::vector<std::uint8_t> copy(static_cast<std::size_t>(size) + 1);
      std::int32_t actual = 0;
      if (CopyAtomDataToPtr(c, child, true, size + 1, copy.data(), &actual) != 0 || actual != size) __builtin_trap();
    } else {
      Visit(c, child, depth + 1, seen);
    }
    // A type nobody uses climbs every ancestor before it misses.
    FindChildByIndex(c, child, 0xFFFF, 1, nullptr);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ScopedTableBlockCalls blocks;
  AtomContainer c = 0;
  if (NewAtomContainer(&c) != 0) __builtin_trap();
  static const std::uint8_t kNothing = 0;
  if (FillAtomContainer(c, std::span<const std::uint8_t>(size > 0 ? data : &kNothing, size)) != 0) return 0;
  if (!IsValidAtomContainer(c)) return 0;
  std::vector<AtomOffset> seen;
  LockContainer(c);
  Visit(c, 0, 0, seen);
  UnlockContainer(c);
  const BlockHandle target = blocks.calls().New(0);
  for (auto it = seen.rbegin(); it != seen.rend(); ++it) {
    CopyAtomData(c, *it, target);
    RemoveChildren(c, *it);
    if (!IsValidAtomContainer(c)) __builtin_trap();
  }
  if (RemoveChildren(c, 0) != 0 || blocks.calls().Size(c) != kEmptyContainerBytes) __builtin_trap();
  return 0;
}
