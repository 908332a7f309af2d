// Walking the atoms of a movie file: size (the whole atom, header included)
// and type, then the data; a container's children must fill it exactly.
//
// In the file, atoms are read through the movie's data; a track's atom is
// copied into memory once and its tree's size fields turned to native
// order (SwapContainerAtoms), so the media loaders can walk it again and
// again without reading the file. Leaf contents stay big-endian.
#pragma once

#include <cstdint>
#include <functional>
#include <span>

#include "core/moviefile/movie_data.h"

namespace movielib::core::moviefile {

inline constexpr std::uint32_t kAtomHeaderSize = 8;
// Containers nest no deeper than this; a deeper tree is refused instead of
// recursing once per 8 bytes of a hostile file.
inline constexpr int kMaxAtomDepth = 16;

// (type, offset of the atom's data in the file, data length) -> go on.
using FileAtomVisitor = std::function<bool(std::uint32_t type, std::uint32_t dataOffset, std::uint32_t dataLength)>;
// (type, the atom's data, data length) -> go on.
using MemoryAtomVisitor =
    std::function<bool(std::uint32_t type, std::uint8_t* data, std::uint32_t dataLength)>;

// Walks the atoms that fill [offset, offset + length) of the file. A length
// of 0 succeeds at once, a negative one fails. Fails when fewer than 8 bytes
// remain, a header cannot be read (its error goes to *readError when given),
// a size is below 8 or reaches past the stretch, or the visitor says stop;
// succeeds only when the atoms fill the stretch exactly.
bool WalkFileAtoms(MovieData& data, std::int64_t offset, std::int64_t length, const FileAtomVisitor& visit,
                   std::int16_t* readError = nullptr);

// Walks atoms in memory whose size fields are native. An empty block
// succeeds at once; a size below 8 or past the block fails, as does a stop
// from the visitor.
bool WalkMemoryAtoms(std::span<std::uint8_t> atoms, const MemoryAtomVisitor& visit);

// Turns the size field of every atom of a copied tree to native order, in
// place, entering 'moov', 'trak', 'edts', 'mdia', 'minf', 'dinf', 'stbl' and
// 'imag'. Fails (leaving the copy partly swapped) when fewer than 8 bytes are
// left for a header, a size is below 8 or past its parent, the tree nests
// deeper than kMaxAtomDepth, or a container is not filled exactly.
bool SwapContainerAtoms(std::span<std::uint8_t> atoms);

// The native size field of an atom in a swapped copy.
std::uint32_t NativeAtomSize(const std::uint8_t* atom);

}  // namespace movielib::core::moviefile
