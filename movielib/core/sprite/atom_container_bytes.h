// Writes atom containers as stored bytes from a tree of atoms: what the
// movie writer puts in sprite samples and what tests build containers from.
// Header only, so writers that link nothing of the library can use it.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/byte_fields.h"

namespace cincore {

// An atom type of two characters.
constexpr std::uint16_t AtomType(char a, char b) {
  return static_cast<std::uint16_t>((static_cast<std::uint8_t>(a) << 8) | static_cast<std::uint8_t>(b));
}

struct AtomNode {
  std::uint16_t type = 0;
  std::int16_t id = 1;
  std::vector<std::uint8_t> data;  // a leaf's data (ignored when it has children)
  std::vector<AtomNode> children;
};

namespace atom_bytes_detail {

inline void Append(const AtomNode& atom, std::uint32_t parent, std::vector<std::uint8_t>& out) {
  const std::size_t at = out.size();
  out.resize(at + 16, 0);
  platform::StoreBigEndianU16(&out[at + 4], atom.type);
  platform::StoreBigEndianU16(&out[at + 6], static_cast<std::uint16_t>(atom.id));
  platform::StoreBigEndianU16(&out[at + 10], static_cast<std::uint16_t>(atom.children.size()));
  platform::StoreBigEndianU32(&out[at + 12], parent);
  if (atom.children.empty()) {
    out.insert(out.end(), atom.data.begin(), atom.data.end());
  } else {
    for (const AtomNode& child : atom.children) Append(child, static_cast<std::uint32_t>(at), out);
  }
  platform::StoreBigEndianU32(&out[at], static_cast<std::uint32_t>(out.size() - at));
}

}  // namespace atom_bytes_detail

// The whole container: reserved bytes, a lock count of 0 and the root
// ('rt', id 1) holding the children.
inline std::vector<std::uint8_t> AtomContainerBytes(const std::vector<AtomNode>& rootChildren) {
  std::vector<std::uint8_t> out(12, 0);
  AtomNode root{0x7274, 1, {}, rootChildren};
  if (rootChildren.empty()) {
    out.resize(28, 0);
    platform::StoreBigEndianU32(&out[12], 16);
    platform::StoreBigEndianU16(&out[16], 0x7274);
    platform::StoreBigEndianU16(&out[18], 1);
    return out;
  }
  atom_bytes_detail::Append(root, 0, out);
  return out;
}

inline std::vector<std::uint8_t> BigEndian16(std::int32_t v) {
  std::vector<std::uint8_t> out(2);
  platform::StoreBigEndianU16(out.data(), static_cast<std::uint16_t>(v));
  return out;
}

}  // namespace cincore
