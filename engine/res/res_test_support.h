// A running resource manager over the configuration test world, and
// archives built byte by byte (not through the manager's own writer) on the
// RAM disk R:.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "config/config_test_support.h"
#include "platform/byte_fields.h"
#include "res/res.h"

namespace vorlak::res::test_support {

using Bytes = std::vector<std::uint8_t>;

// One resource given by hand. type is four characters, and flags are ORed into the flag byte of
// its file table entry.
struct HandResource {
  const char* type;
  std::uint16_t id;
  std::string name;  // "" for none
  std::string data;
  std::uint8_t flags = 0;
};

// Every field is big-endian. Put appends at the end, while Set overwrites bytes already there.
inline void Put16(Bytes& b, std::uint32_t v) { platform::AppendBigEndianU16(b, static_cast<std::uint16_t>(v)); }
inline void Put32(Bytes& b, std::uint32_t v) { platform::AppendBigEndianU32(b, v); }
inline void Set32(Bytes& b, std::size_t at, std::uint32_t v) {
  platform::StoreBigEndianU32(b.data() + at, v);
}
inline void Set16(Bytes& b, std::size_t at, std::uint32_t v) {
  platform::StoreBigEndianU16(b.data() + at, static_cast<std::uint16_t>(v));
}
inline std::uint32_t Get32(const Bytes& b, std::size_t at) { return platform::LoadBigEndianU32(b.data() + at); }
inline std::uint16_t Get16(const Bytes& b, std::size_t at) { return platform::LoadBigEndianU16(b.data() + at); }

// Resources in the order given (file index 1 first), their data from
// offset 28 on, then the directory and the file table; `freeEntries` free
// entries follow the resources in the file table, chained in order.
inline Bytes BuildArchive(const std::vector<HandResource>& resources, int freeEntries = 0) {
  // The first 28 bytes are left for the header, which is filled in last, once the sizes are known.
  Bytes b(28, 0);
  std::vector<std::uint32_t> offsets;
  for (const HandResource& r : resources) {
    offsets.push_back(static_cast<std::uint32_t>(b.size()));
    b.insert(b.end(), r.data.begin(), r.data.end());
  }
  const auto directoryOffset = static_cast<std::uint32_t>(b.size());

  // Types sorted as numbers; ids and names sorted within each.
  std::map<std::uint32_t, std::vector<std::size_t>> types;
  for (std::size_t i = 0; i < resources.size(); ++i) {
    const char* t = resources[i].type;
    // The type's four characters are read as a big-endian number, so the map's order is numeric
    // type order.
    const std::uint32_t code = platform::LoadBigEndianU32(reinterpret_cast<const std::uint8_t*>(t));
    types[code].push_back(i);
  }
  Bytes dir;
  // The directory holds a pool offset, a type count and one 8-byte entry per type (code, offset of
  // its id list, offset of its name list), then the lists, then the name pool. Every offset is
  // relative to the directory's start.
  Put16(dir, 0);  // pool offset, set below
  Put16(dir, static_cast<std::uint32_t>(types.size()));
  const std::size_t typeEntries = dir.size();
  dir.resize(dir.size() + 8 * types.size());
  Bytes pool;
  std::size_t t = 0;
  for (auto& [code, members] : types) {
    const std::size_t at = typeEntries + 8 * t++;
    Set32(dir, at, code);
    auto byId = members;
    std::sort(byId.begin(), byId.end(), [&](auto x, auto y) { return resources[x].id < resources[y].id; });
    Set16(dir, at + 4, static_cast<std::uint32_t>(dir.size()));
    Put16(dir, static_cast<std::uint32_t>(byId.size()));
    for (std::size_t i : byId) {
      Put16(dir, resources[i].id);
      // The file index is the resource's position in the list plus 1.
      Put16(dir, static_cast<std::uint32_t>(i + 1));
    }
    std::vector<std::size_t> named;
    for (std::size_t i : members)
      if (!resources[i].name.empty()) named.push_back(i);
    auto lower = [](std::string s) {
      for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      return s;
    };
    // Names are sorted case-insensitively. Each name entry holds the name's offset in the pool and
    // its file index, and each name is stored NUL-terminated.
    std::sort(named.begin(), named.end(),
              [&](auto x, auto y) { return lower(resources[x].name) < lower(resources[y].name); });
    Set16(dir, at + 6, static_cast<std::uint32_t>(dir.size()));
    Put16(dir, static_cast<std::uint32_t>(named.size()));
    for (std::size_t i : named) {
      Put16(dir, static_cast<std::uint32_t>(pool.size()));
      Put16(dir, static_cast<std::uint32_t>(i + 1));
      pool.insert(pool.end(), resources[i].name.begin(), resources[i].name.end());
      pool.push_back(0);
    }
  }
  // The pool starts where the lists end.
  Set16(dir, 0, static_cast<std::uint32_t>(dir.size()));
  dir.insert(dir.end(), pool.begin(), pool.end());

  Bytes table;
  const std::size_t count = resources.size() + static_cast<std::size_t>(freeEntries);
  // Free entries come right after the resources, so the free head is resources.size()+1, or 0 when
  // there are none.
  Put16(table, freeEntries > 0 ? static_cast<std::uint32_t>(resources.size() + 1) : 0);
  Put16(table, static_cast<std::uint32_t>(count));
  // Each entry is 10 bytes: a 32-bit offset, the low 16 bits of the size, size bits 16 to 23, a
  // flag byte that also carries size bits 24 to 26, and a 16-bit link.
  for (std::size_t i = 0; i < resources.size(); ++i) {
    const auto size = static_cast<std::uint32_t>(resources[i].data.size());
    Put32(table, offsets[i]);
    Put16(table, size & 0xFFFF);
    table.push_back(static_cast<std::uint8_t>(size >> 16));
    table.push_back(static_cast<std::uint8_t>(resources[i].flags | ((size >> 24) & 7)));
    Put16(table, 0);
  }
  // Each free entry has flag byte 0x10 and links to the next free entry, with 0 ending the chain.
  // With 4 resources and 2 free entries, the head is 5, entry 5 links to 6, and entry 6 links to
  // 0.
  for (std::size_t i = resources.size(); i < count; ++i) {
    Put32(table, 0);
    Put16(table, 0);
    table.push_back(0);
    table.push_back(0x10);
    Put16(table, i + 1 < count ? static_cast<std::uint32_t>(i + 2) : 0);
  }

  b.insert(b.end(), dir.begin(), dir.end());
  b.insert(b.end(), table.begin(), table.end());
  const auto total = static_cast<std::uint32_t>(b.size());
  // The 28-byte header holds the magic, total minus 8, "RSRC", version 0x0100, compaction 0, the
  // total size, the directory offset, the directory size and the file table size.
  Bytes head;
  head.insert(head.end(), {'V', 'R', 'L', 'K'});
  Put32(head, total - 8);
  head.insert(head.end(), {'R', 'S', 'R', 'C'});
  Put16(head, 0x0100);
  Put16(head, 0);
  Put32(head, total);
  Put32(head, directoryOffset);
  Put16(head, static_cast<std::uint32_t>(dir.size()));
  Put16(head, static_cast<std::uint32_t>(table.size()));
  std::copy(head.begin(), head.end(), b.begin());
  return b;
}

// Header fields of archive bytes.
inline std::uint32_t TotalSizeOf(const Bytes& b) { return Get32(b, 16); }
inline std::uint16_t CompactionOf(const Bytes& b) { return Get16(b, 14); }
inline std::uint32_t DirectoryOffsetOf(const Bytes& b) { return Get32(b, 20); }
// The file table follows straight after the directory.
inline std::uint32_t FileTableAt(const Bytes& b) { return DirectoryOffsetOf(b) + Get16(b, 24); }
// A file table entry's data offset (1-based index).
inline std::uint32_t EntryOffsetOf(const Bytes& b, int index) { return Get32(b, FileTableAt(b) + 4 + 10 * (index - 1)); }

inline constexpr ResType kBmp = ResTypeFromText("tBMP");
inline constexpr ResType kWav = ResTypeFromText("tWAV");
inline constexpr ResType kCard = ResTypeFromText("CARD");

// Each test runs against a freshly started manager, and TearDown closes every archive it opened.
class ResTest : public vorlak::config::test_support::ConfigTest {
 protected:
  void SetUp() override {
    ConfigTest::SetUp();
    ASSERT_EQ(resInit(), 0);
  }
  void TearDown() override {
    resTerm();
    ConfigTest::TearDown();
  }

  // Drive R: is backed by the host directory ram/.
  static FileSpec Spec(const std::string& name) { return FileSpec(("R:\\" + name).c_str()); }
  void WriteArchive(const std::string& name, const Bytes& bytes) const {
    WriteHost("ram/" + name, std::string(bytes.begin(), bytes.end()));
  }
  Bytes FileBytes(const std::string& name) const {
    const std::string text = ReadHost("ram/" + name);
    return Bytes(text.begin(), text.end());
  }
  ResArchive Open(const std::string& name, int readOnly = 0) { return resOpenArchive(Spec(name), readOnly); }

  // The whole resource as resRead gives it, or "<error>".
  static std::string ReadAll(ResRef ref) {
    // A read of a resource shorter than the buffer trims the length and returns kResErrPastEnd, so
    // that result still counts as the whole resource.
    std::string data(4096, '\0');
    std::uint32_t length = static_cast<std::uint32_t>(data.size());
    const ResErr error = resRead(ref, data.data(), &length, 0);
    if (error != 0 && error != kResErrPastEnd) return "<" + std::to_string(error) + ">";
    data.resize(length);
    return data;
  }
  // A data handle's bytes, read without locking it.
  static std::string Loaded(MemHandle handle) {
    // An empty or purged handle gives an empty string.
    const std::int32_t size = memGetHandleSize(handle);
    const void* data = memGetPointer(handle);
    if (size <= 0 || data == nullptr) return {};
    return std::string(static_cast<const char*>(data), static_cast<std::size_t>(size));
  }
};

}  // namespace vorlak::res::test_support
