// The header in front of every block's data.
//
// A block is laid out as [padding][header][data]: the 12-byte header sits
// directly before the data, and the padding keeps the data aligned for any
// type, so from any data pointer the header lies 12 bytes before it and the
// tag 2 bytes before it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace vorlak::mem {

inline constexpr std::uint16_t kBlockTag = 0x424D;  // the bytes "MB"
inline constexpr std::uint32_t kOwnedByHandle = 1;

struct BlockHeader {
  std::uint32_t dataSize;
  std::uint32_t flags;   // kOwnedByHandle
  std::uint16_t handle;  // the owning handle, 0 for pointer blocks
  std::uint16_t tag;
};
static_assert(sizeof(BlockHeader) == 12);

inline constexpr std::size_t kHeaderSize = sizeof(BlockHeader);
inline constexpr std::size_t kBlockPrefix = 16;
static_assert(kBlockPrefix >= kHeaderSize && kBlockPrefix % alignof(std::max_align_t) == 0);

inline std::size_t BlockBytes(std::uint32_t dataSize) { return std::size_t{dataSize} + kBlockPrefix; }

inline std::byte* DataOf(void* blockAddress) { return static_cast<std::byte*>(blockAddress) + kBlockPrefix; }

// Headers are copied in and out: a lent-out block keeps its header at an
// address of any alignment.
inline BlockHeader ReadHeaderAt(const void* where) {
  BlockHeader header;
  std::memcpy(&header, where, sizeof header);
  return header;
}
inline void WriteHeaderAt(void* where, const BlockHeader& header) { std::memcpy(where, &header, sizeof header); }

inline BlockHeader ReadHeader(const std::byte* data) { return ReadHeaderAt(data - kHeaderSize); }
inline void WriteHeader(std::byte* data, const BlockHeader& header) { WriteHeaderAt(data - kHeaderSize, header); }

inline BlockHeader HandleBlockHeader(std::uint32_t dataSize, std::uint16_t handle) {
  return BlockHeader{dataSize, kOwnedByHandle, handle, kBlockTag};
}
inline BlockHeader PointerBlockHeader(std::uint32_t dataSize) { return BlockHeader{dataSize, 0, 0, kBlockTag}; }

}  // namespace vorlak::mem
