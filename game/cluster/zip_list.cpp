/*
 * Keeps the zip list as heap ZipEntry objects in a TSortedList ordered by name without regard to
 * case, and moves it to and from resource ZIPS 1 as a big-endian record. Read loads the resource
 * bytes, DecodeZipsRecord checks and decodes them into a vector, and Assign refills the list
 * through Add, which places each entry by CompareNames. Write encodes Entries in list order
 * through EncodeZipsRecord. The list owns its entries and Clear deletes them. Add makes the list
 * on first use through Init, while Find answers nothing until the list is made.
 */
#include "cluster/zip_list.h"

#include <strings.h>

#include <memory>

#include "carddata/resource_bytes.h"
#include "platform/byte_fields.h"
#include "report/game_errors.h"
#include "report/game_report.h"

namespace game {
namespace {

constexpr ResType kZipsType = ResTypeFromText("ZIPS");
constexpr std::uint16_t kZipsId = 1;

// With strcasecmp, "Entrance", "hall" and "tower" sort in that order whatever their case.
int CompareNames(TListItem a, TListItem b) {
  return strcasecmp(ListPointer<ZipEntry>(a)->name.c_str(), ListPointer<ZipEntry>(b)->name.c_str());
}

}  // namespace

ReadResult DecodeZipsRecord(std::span<const std::uint8_t> bytes, std::vector<ZipEntry>* entries) {
  std::vector<ZipEntry> read;
  std::size_t at = 0;
  const auto take16 = [&](std::uint16_t* value) {
    // at never passes the size, so the subtraction cannot wrap; fewer than two bytes left is a
    // failure.
    if (bytes.size() - at < 2) return false;
    *value = platform::LoadBigEndianU16(bytes.data() + at);
    at += 2;
    return true;
  };
  std::uint16_t count = 0;
  if (!take16(&count)) return ReadResult::Fail("no entry count");
  // Any shortfall returns at once, and entries is left untouched because the decoded entries
  // collect in read until the whole record has passed.
  for (std::uint16_t i = 0; i < count; ++i) {
    std::uint16_t length = 0;
    if (!take16(&length)) return ReadResult::Fail("entry " + std::to_string(i) + " has no name length");
    if (length > kZipNameMax) return ReadResult::Fail("entry " + std::to_string(i) + " has a name too long");
    if (bytes.size() - at < length) return ReadResult::Fail("entry " + std::to_string(i) + " runs past the record");
    ZipEntry entry;
    entry.name.assign(reinterpret_cast<const char*>(bytes.data() + at), length);
    at += length;
    std::uint16_t value = 0;
    if (!take16(&value)) return ReadResult::Fail("entry " + std::to_string(i) + " has no card index");
    // The index is stored unsigned, so the bytes 0xFF 0xFE read as -2.
    entry.value = static_cast<std::int16_t>(value);
    read.push_back(std::move(entry));
  }
  // A record with a count of 0 followed by one more byte is refused here.
  if (at != bytes.size()) return ReadResult::Fail("bytes after the last entry");
  *entries = std::move(read);
  return ReadResult::Ok();
}

std::vector<std::uint8_t> EncodeZipsRecord(const std::vector<ZipEntry>& entries) {
  std::vector<std::uint8_t> bytes;
  platform::AppendBigEndianU16(bytes, static_cast<std::uint16_t>(entries.size()));
  for (const ZipEntry& entry : entries) {
    // Lengths are written as 16 bits, as DecodeZipsRecord reads them.
    platform::AppendBigEndianU16(bytes, static_cast<std::uint16_t>(entry.name.size()));
    bytes.insert(bytes.end(), entry.name.begin(), entry.name.end());
    platform::AppendBigEndianU16(bytes, static_cast<std::uint16_t>(entry.value));
  }
  return bytes;
}

ZipList::~ZipList() { Clear(); }

std::int16_t ZipList::Init() {
  Clear();
  // ready_ is set only once the sorted list is made, so Find answers nothing before then.
  if (list_.InitSorted(CompareNames, 1, 0) != 0) return 1;
  ready_ = true;
  return 0;
}

std::optional<std::int16_t> ZipList::Find(const char* name) {
  if (!ready_ || name == nullptr) return std::nullopt;
  ZipEntry key{name, 0};
  std::int16_t found = 0;
  // key lives on the stack only for the search; Search reports a hit through found and returns the
  // index of the entry.
  const std::int32_t index = list_.Search(ListItemOf(&key), &found);
  if (found == 0) return std::nullopt;
  return ListPointer<ZipEntry>(list_.GetAt(static_cast<std::uint32_t>(index)))->value;
}

std::int16_t ZipList::Add(const char* name, std::int16_t value) {
  if (!ready_ && Init() != 0) return 1;
  auto entry = std::make_unique<ZipEntry>(ZipEntry{name != nullptr ? name : "", value});
  // The entry is released to the list only once Add accepted it, so a failed add frees it.
  if (list_.Add(ListItemOf(entry.get())) < 0) return 1;
  entry.release();
  return 0;
}

void ZipList::Clear() {
  while (list_.Count() > 0) delete ListPointer<ZipEntry>(list_.RemoveAt(list_.Count() - 1));
}

std::vector<ZipEntry> ZipList::Entries() const {
  std::vector<ZipEntry> entries;
  for (std::uint32_t i = 0; i < list_.Count(); ++i) entries.push_back(*ListPointer<ZipEntry>(list_.GetAt(i)));
  return entries;
}

std::uint16_t ZipList::Read() {
  // Clear comes first, so every failure leaves the list empty; a missing resource returns the
  // error LoadResourceBytes set.
  Clear();
  std::vector<std::uint8_t> bytes;
  std::uint16_t error = 0;
  if (LoadResourceBytes(kZipsType, kZipsId, &bytes, &error) != ResourceLookup::kFound) return error;
  std::vector<ZipEntry> entries;
  if (const ReadResult read = DecodeZipsRecord(bytes, &entries); !read) {
    ReportError("ZipList::Read", kGameErrDamaged, ("ZIPS refused: " + read.error()).c_str());
    return kGameErrDamaged;
  }
  // Assign adds by sorted insertion, so a record in any order reads back sorted.
  return Assign(entries) == 0 ? 0 : kGameErrNoMemory;
}

std::int16_t ZipList::Assign(const std::vector<ZipEntry>& entries) {
  Clear();
  for (const ZipEntry& entry : entries) {
    if (Add(entry.name.c_str(), entry.value) != 0) {
      Clear();
      return 1;
    }
  }
  return 0;
}

// Entries gives the list's sorted order, which is the order the record is written in.
std::uint16_t ZipList::Write() const { return AddResourceBytes(kZipsType, kZipsId, EncodeZipsRecord(Entries())); }

}  // namespace game
