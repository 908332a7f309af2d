// Atom containers: a tree of typed, numbered atoms kept big-endian in one
// block handle, the form sprite samples are stored in.
//
// A container is 10 reserved bytes, its lock count (16 bits, native order)
// and the root atom. Each atom is a 16-byte header (size of header, data and
// children; type; id; reserved; child count, 0 for a leaf whose data
// follows; offset of its parent) and its data or children. An atom is named
// by its offset from the container's start; 0 names the root, which lies at
// offset 12 with type 'rt' and id 1.
//
// Every walk stays inside the block and inside the atom it walks: a child
// smaller than a header or reaching past its parent ends the walk, and
// parent offsets are only followed towards the container's start, so a
// container from a file can neither loop a reader nor make it read outside
// the block.
#pragma once

#include <cstdint>
#include <span>

#include "cincore/core_calls.h"
#include "sprite/atom_container_bytes.h"

namespace cincore {

using AtomContainer = BlockHandle;
using AtomOffset = std::int32_t;

inline constexpr std::int32_t kAtomErrParameter = -50;
inline constexpr std::int32_t kAtomErrLocked = -117;
inline constexpr std::int32_t kAtomErrNotLeaf = -2102;
inline constexpr std::int32_t kAtomErrNullContainer = -2106;
inline constexpr std::int32_t kAtomErrInvalidContainer = -2107;

inline constexpr std::uint32_t kAtomHeaderBytes = 16;
inline constexpr std::uint32_t kRootOffset = 12;
inline constexpr std::uint32_t kEmptyContainerBytes = kRootOffset + kAtomHeaderBytes;
inline constexpr std::uint16_t kRootAtomType = 0x7274;  // 'rt'

// 0 and a new empty container, the handle's error, or -50 for a null out.
std::int32_t NewAtomContainer(AtomContainer* out);
// -2107 for an invalid container; else disposes it and answers 0.
std::int32_t DisposeAtomContainer(AtomContainer container);
bool IsValidAtomContainer(AtomContainer container);

// Puts a stored container's bytes into the handle (its lock count cleared,
// since no lock of this process holds them): 0, -50 for null bytes, -117
// for a locked handle, or the handle's error. The bytes are not checked.
std::int32_t FillAtomContainer(AtomContainer container, std::span<const std::uint8_t> bytes);

// Children of a parent of a type (0: of any type), all of them counted.
std::int32_t CountChildrenOfType(AtomContainer container, AtomOffset parent, std::uint16_t type);
// The index-th (1-based) child of the type, else the same among the
// children of the parent's parent, up to the root; 0 when none. *id gets
// its id when given.
AtomOffset FindChildByIndex(AtomContainer container, AtomOffset parent, std::uint16_t type, std::int32_t index,
                            std::int16_t* id);
// The first child with the type and id, looked for as above; *index gets
// its position among the children of that type.
AtomOffset FindChildByID(AtomContainer container, AtomOffset parent, std::uint16_t type, std::int16_t id,
                         std::int32_t* index);

// The handle gets exactly the atom's data: -50 null handle, -117 locked
// handle, -2106 null container, -2102 not a leaf (or no atom there).
std::int32_t CopyAtomData(AtomContainer container, AtomOffset atom, BlockHandle handle);
// -2106, -50 for a zero size or null buffer, -2102, -50 when the data is
// larger than size or (unless allowSmaller) smaller; *actual gets the size
// copied (0 on error).
std::int32_t CopyAtomDataToPtr(AtomContainer container, AtomOffset atom, bool allowSmaller, std::int32_t size,
                               void* buffer, std::int32_t* actual);
// The atom's data in place: valid while the container stays locked.
std::int32_t GetAtomDataPtr(AtomContainer container, AtomOffset atom, std::int32_t* size, const std::uint8_t** data);

// Nested locks: the first locks the handle, the last unlock unlocks it; an
// unlock with none held leaves the count at 0. -2107 for an invalid one.
std::int32_t LockContainer(AtomContainer container);
std::int32_t UnlockContainer(AtomContainer container);

// The root: the container becomes empty (-117 when locked). Another atom
// loses its children (or data) and every atom enclosing it shrinks by as
// much. -2107 when no atom of the container starts there.
std::int32_t RemoveChildren(AtomContainer container, AtomOffset atom);

}  // namespace cincore
