/*
 * Walks the size-and-type atom layout of movie files. It works either by reading headers through
 * MovieData, or on a memory copy whose size fields SwapContainerAtoms first made native. Both
 * walks step from atom to atom by its size, hand each atom's type and data to a visitor, and stop
 * when the visitor answers false. SwapContainerAtoms recurses into the types IsContainer lists and
 * rewrites each size in place before descending, and WalkMemoryAtoms reads sizes correctly only
 * after that swap.
 */
#include "core/moviefile/atom_walk.h"

#include <cstring>

#include "core/moviefile/four_cc.h"

namespace movielib::core::moviefile {
namespace {

bool IsContainer(std::uint32_t type) {
  switch (type) {
    case FourCC("moov"):
    case FourCC("trak"):
    case FourCC("edts"):
    case FourCC("mdia"):
    case FourCC("minf"):
    case FourCC("dinf"):
    case FourCC("stbl"):
    case FourCC("imag"):
      return true;
    default:
      return false;
  }
}

bool SwapLevel(std::uint8_t* atoms, std::uint64_t length, int depth) {
  // Each container that is entered adds one to the depth; past kMaxAtomDepth the whole swap fails.
  if (depth > kMaxAtomDepth) return false;
  std::uint64_t position = 0;
  while (position < length) {
    if (length - position < kAtomHeaderSize) return false;
    std::uint8_t* atom = atoms + position;
    const std::uint32_t size = platform::LoadBigEndianU32(atom);
    // The size is checked before it is trusted. The child call gets size minus 8, so children must
    // fill their parent exactly.
    if (size < kAtomHeaderSize || size > length - position) return false;
    // Only the four size bytes are rewritten in host order; the type at atom + 4 stays big-endian
    // and is read next.
    std::memcpy(atom, &size, sizeof size);
    if (IsContainer(platform::LoadBigEndianU32(atom + 4)) &&
        !SwapLevel(atom + kAtomHeaderSize, size - kAtomHeaderSize, depth + 1)) {
      return false;
    }
    position += size;
  }
  return true;
}

}  // namespace

std::uint32_t NativeAtomSize(const std::uint8_t* atom) {
  std::uint32_t size = 0;
  std::memcpy(&size, atom, sizeof size);
  return size;
}

bool WalkFileAtoms(MovieData& data, std::int64_t offset, std::int64_t length, const FileAtomVisitor& visit,
                   std::int16_t* readError) {
  if (length == 0) return true;
  if (length < 0 || offset < 0) return false;
  const std::int64_t end = offset + length;
  std::int64_t position = offset;
  while (position < end) {
    // Positions too large for a 32-bit read offset are refused, since Read takes a uint32_t.
    if (end - position < kAtomHeaderSize || position > 0xFFFFFFFFLL - kAtomHeaderSize) return false;
    std::uint8_t header[kAtomHeaderSize];
    const std::int16_t error = data.Read(static_cast<std::uint32_t>(position), header, sizeof header);
    if (error != 0) {
      if (readError != nullptr) *readError = error;
      return false;
    }
    const std::uint32_t size = platform::LoadBigEndianU32(header);
    if (size < kAtomHeaderSize || size > end - position) return false;
    // The visitor gets the file offset of the atom's data, 8 bytes past its header.
    if (!visit(platform::LoadBigEndianU32(header + 4), static_cast<std::uint32_t>(position + kAtomHeaderSize),
               size - kAtomHeaderSize)) {
      return false;
    }
    position += size;
  }
  return true;
}

bool WalkMemoryAtoms(std::span<std::uint8_t> atoms, const MemoryAtomVisitor& visit) {
  std::size_t position = 0;
  while (position < atoms.size()) {
    if (atoms.size() - position < kAtomHeaderSize) return false;
    std::uint8_t* atom = atoms.data() + position;
    // Sizes are read in host order, so the block must have been through SwapContainerAtoms first.
    const std::uint32_t size = NativeAtomSize(atom);
    if (size < kAtomHeaderSize || size > atoms.size() - position) return false;
    if (!visit(platform::LoadBigEndianU32(atom + 4), atom + kAtomHeaderSize, size - kAtomHeaderSize)) return false;
    position += size;
  }
  return true;
}

// The top level is depth 0, so the atoms passed in may hold containers 16 levels deep.
bool SwapContainerAtoms(std::span<std::uint8_t> atoms) { return SwapLevel(atoms.data(), atoms.size(), 0); }

}  // namespace movielib::core::moviefile
