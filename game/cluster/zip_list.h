// The zip list: one entry per zip-destination card the player has reached,
// its name and the card index it reaches, kept in the order of the names
// compared without regard to case. Cards add to it, the zip jump looks in
// it, and saved games keep it as the ZIPS 1 resource.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "carddata/read_result.h"
#include "lists/lists.h"

namespace game {

struct ZipEntry {
  std::string name;
  std::int16_t value = 0;  // the card index
};

// The longest name a ZIPS record's entry keeps; a longer one is refused
// with the record.
inline constexpr std::size_t kZipNameMax = 63;

// The ZIPS record: a big-endian count, then per entry the name's length,
// its bytes and the card index. Every length is checked against the
// record; what follows the last entry is refused.
ReadResult DecodeZipsRecord(std::span<const std::uint8_t> bytes, std::vector<ZipEntry>* entries);
std::vector<std::uint8_t> EncodeZipsRecord(const std::vector<ZipEntry>& entries);

class ZipList {
 public:
  ZipList() = default;
  // Deletes every entry.
  ~ZipList();
  ZipList(const ZipList&) = delete;
  ZipList& operator=(const ZipList&) = delete;

  // Makes the sorted list; 1 when memory ran out.
  std::int16_t Init();
  // The card index of the entry of that name (compared without regard to
  // case), found by binary search.
  std::optional<std::int16_t> Find(const char* name);
  // Inserts an entry at its place; 1 when the list could not grow.
  std::int16_t Add(const char* name, std::int16_t value);
  void Clear();
  std::uint32_t Count() const { return list_.Count(); }
  // The entries in their order.
  std::vector<ZipEntry> Entries() const;
  // Replaces the list with these entries; 1 when memory ran out (the list
  // is then empty).
  std::int16_t Assign(const std::vector<ZipEntry>& entries);

  // Replaces the list with ZIPS 1 found along the open archives. 0, the
  // resource manager's error, or kGameErrDamaged for a damaged record (the
  // list is then empty).
  std::uint16_t Read();
  // Adds ZIPS 1 to the current archive; 0 or the resource manager's error.
  std::uint16_t Write() const;

 private:
  TSortedList list_;
  bool ready_ = false;
};

}  // namespace game
