/*
 * Converts between the archive's big-endian bytes and ArchiveTables: ParseHeader and ParseTables
 * read and check what a file holds, and EncodeHeader, EncodeDirectory and EncodeFileTable write
 * the same layout back. Parsing runs in two steps: the header first, to learn where the directory
 * and file table lie and how large they are, then the tables from those two spans. The readers
 * reject rather than repair, so any bound, order or duplicate they find wrong fails the whole
 * parse. CompareNames is the one name order shared by the order check and the writer's callers,
 * and DirectorySize predicts EncodeDirectory's length without building it.
 */
#include "res/archive_format.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "common/big_endian.h"

namespace vorlak::res {
namespace {

// A type entry is four bytes of type code, then the directory offsets of its id table and name
// table. A file entry is four bytes of offset, three of size, one of flags and size bits, and two
// of link.
constexpr std::size_t kTypeEntrySize = 8;
constexpr std::size_t kFileEntrySize = 10;

// Reads a count, then count pairs of id and 1-based file index, starting at offset at within the
// directory. The whole table's length is checked before anything is reserved or read, so a damaged
// count fails instead of reading past the directory. An index of 0 or one past entryCount fails
// too.
bool ReadIdTable(std::span<const std::uint8_t> directory, std::size_t at, std::size_t entryCount,
                 std::vector<IdEntry>& ids) {
  BigEndianReader r(directory);
  if (!r.Seek(at)) return false;
  const std::uint16_t count = r.U16();
  if (!r.Has(std::size_t{count} * 4)) return false;
  ids.reserve(count);
  for (std::uint16_t i = 0; i < count; ++i) {
    const std::uint16_t id = r.U16();
    const std::uint16_t index = r.U16();
    if (index == 0 || index > entryCount) return false;
    ids.push_back({id, index});
  }
  return true;
}

// A name runs from at to the first zero byte. One with no zero before the directory's end is
// refused, and one longer than kMaxNameLength is cut to its first 31 characters, the same cut the
// writer makes.
bool ReadName(std::span<const std::uint8_t> directory, std::size_t at, std::string& name) {
  if (at >= directory.size()) return false;
  const auto begin = directory.begin() + static_cast<std::ptrdiff_t>(at);
  const auto end = std::find(begin, directory.end(), 0);
  if (end == directory.end()) return false;  // unterminated
  name.assign(begin, end);
  if (name.size() > kMaxNameLength) name.resize(kMaxNameLength);
  return true;
}

// Works like ReadIdTable, except that each pair's first field is an offset into the name pool,
// which starts at poolOffset within the directory.
bool ReadNameTable(std::span<const std::uint8_t> directory, std::size_t at, std::size_t poolOffset,
                   std::size_t entryCount, std::vector<NameEntry>& names) {
  BigEndianReader r(directory);
  if (!r.Seek(at)) return false;
  const std::uint16_t count = r.U16();
  if (!r.Has(std::size_t{count} * 4)) return false;
  names.reserve(count);
  for (std::uint16_t i = 0; i < count; ++i) {
    const std::uint16_t nameOffset = r.U16();
    const std::uint16_t index = r.U16();
    if (index == 0 || index > entryCount) return false;
    NameEntry entry{{}, index};
    if (!ReadName(directory, poolOffset + nameOffset, entry.name)) return false;
    names.push_back(std::move(entry));
  }
  return true;
}

// The order must be strictly ascending, so equal neighbours fail as well as reversed ones. Names
// compare without regard to case, so "door" followed by "DOOR" fails.
bool InOrder(const TypeEntry& type) {
  for (std::size_t i = 1; i < type.ids.size(); ++i)
    if (type.ids[i - 1].id >= type.ids[i].id) return false;
  for (std::size_t i = 1; i < type.names.size(); ++i)
    if (CompareNames(type.names[i - 1].name, type.names[i].name) >= 0) return false;
  return true;
}

}  // namespace

// Compares the common prefix after lowercasing each byte as unsigned char. When the prefix
// matches, the shorter name sorts first, so "door" comes before "DOORS" and "Door" equals "dOOR".
int CompareNames(std::string_view a, std::string_view b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const int ca = std::tolower(static_cast<unsigned char>(a[i]));
    const int cb = std::tolower(static_cast<unsigned char>(b[i]));
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// Reads nine fixed fields, 28 bytes in all. A shorter span leaves the reader failed, and that is
// checked before any value is used.
bool ParseHeader(std::span<const std::uint8_t> bytes, std::uint32_t fileLength, ArchiveHeader& header) {
  BigEndianReader r(bytes);
  const std::uint32_t magic = r.U32();
  header.sizeMinus8 = r.U32();
  const std::uint32_t chunk = r.U32();
  const std::uint16_t version = r.U16();
  header.compaction = r.U16();
  header.totalSize = r.U32();
  header.directoryOffset = r.U32();
  header.directorySize = r.U16();
  header.fileTableSize = r.U16();
  // A writer stopped part-way may leave bytes past the committed length;
  // the archive is what the header describes. A file shorter than that has
  // lost part of it.
  if (r.Failed() || magic != kArchiveMagic || chunk != kArchiveChunk || version != kArchiveVersion ||
      header.totalSize > fileLength)
    return false;
  // The tables must lie inside the archive, after the header.
  const std::uint64_t tablesEnd =
      std::uint64_t{header.directoryOffset} + header.directorySize + header.fileTableSize;
  // Both tables need at least 4 bytes for their count fields. For the empty archive this gives
  // offset 28, 4 + 4 bytes of tables and a total of 36.
  return header.directoryOffset >= kHeaderSize && tablesEnd <= header.totalSize && header.directorySize >= 4 &&
         header.fileTableSize >= 4;
}

// Fields go in the order ParseHeader reads them; magic, chunk and version come from the constants,
// not from the struct.
std::array<std::uint8_t, kHeaderSize> EncodeHeader(const ArchiveHeader& header) {
  BigEndianWriter w;
  w.U32(kArchiveMagic);
  w.U32(header.sizeMinus8);
  w.U32(kArchiveChunk);
  w.U16(kArchiveVersion);
  w.U16(header.compaction);
  w.U32(header.totalSize);
  w.U32(header.directoryOffset);
  w.U16(header.directorySize);
  w.U16(header.fileTableSize);
  std::array<std::uint8_t, kHeaderSize> bytes{};
  std::memcpy(bytes.data(), w.Data().data(), bytes.size());
  return bytes;
}

// Each parse starts from empty tables, so nothing from an earlier parse mixes into this one.
bool ParseTables(std::span<const std::uint8_t> directory, std::span<const std::uint8_t> fileTable,
                 std::uint32_t dataEnd, ArchiveTables& tables) {
  tables = ArchiveTables{};
  BigEndianReader ft(fileTable);
  tables.freeHead = ft.U16();
  const std::uint16_t entryCount = ft.U16();
  // The file table must be exactly 4 bytes plus 10 per entry, so two entries make 24 bytes. A
  // free-list head of 0 passes, as the empty archive writes it.
  if (ft.Failed() || entryCount > kMaxEntries || fileTable.size() != std::size_t{entryCount} * kFileEntrySize + 4 ||
      tables.freeHead > entryCount)
    return false;
  tables.entries.reserve(entryCount);
  for (std::uint16_t i = 0; i < entryCount; ++i) {
    FileEntry e;
    e.offset = ft.U32();
    const std::uint16_t sizeLow = ft.U16();
    const std::uint8_t sizeMid = ft.U8();
    const std::uint8_t flags = ft.U8();
    e.link = ft.U16();
    // Size is 27 bits: 16 from sizeLow, 8 from sizeMid and the low three bits of the flags byte,
    // which e.flags then drops. kMaxResourceSize 0x7FFFFFF splits into 0xFFFF, 0xFF and 0x07.
    e.size = std::uint32_t{sizeLow} | std::uint32_t{sizeMid} << 16 | std::uint32_t{flags & 0x07u} << 24;
    e.flags = static_cast<std::uint8_t>(flags & kEntryFlagMask);
    // Free entries carry no data, only a link that must stay within the table. Used entries must
    // lie between the header's end and dataEnd; the sum is taken in 64 bits so offset plus size
    // cannot wrap.
    if ((e.flags & kEntryFree) != 0) {
      if (e.link > entryCount) return false;
    } else if (e.offset < kHeaderSize || std::uint64_t{e.offset} + e.size > dataEnd) {
      return false;  // data outside the file
    }
    tables.entries.push_back(e);
  }

  BigEndianReader d(directory);
  const std::uint16_t poolOffset = d.U16();
  // Finding is a binary search: tables out of order would hide resources,
  // and duplicates would make a lookup's answer depend on the search path.
  const std::uint16_t typeCount = d.U16();
  // poolOffset may equal the directory size when there are no names. All type entries, 8 bytes
  // each, must fit in what remains.
  if (d.Failed() || poolOffset > directory.size() || !d.Has(std::size_t{typeCount} * kTypeEntrySize)) return false;
  tables.types.reserve(typeCount);
  // A resource has one type and id and at most one name: an entry named
  // twice would let removing one resource take another with it.
  std::vector<std::uint8_t> idsOf(std::size_t{entryCount} + 1, 0), namesOf(std::size_t{entryCount} + 1, 0);
  for (std::uint16_t t = 0; t < typeCount; ++t) {
    TypeEntry type{d.U32(), {}, {}};
    const std::uint16_t idTable = d.U16();
    const std::uint16_t nameTable = d.U16();
    if (!ReadIdTable(directory, idTable, entryCount, type.ids) ||
        !ReadNameTable(directory, nameTable, poolOffset, entryCount, type.names) || !InOrder(type))
      return false;
    // Equal codes fail this strict test too, so a repeated type is rejected.
    if (!tables.types.empty() && tables.types.back().type >= type.type) return false;
    for (const IdEntry& id : type.ids)
      if (idsOf[id.fileIndex]++ != 0) return false;
    for (const NameEntry& name : type.names)
      if (namesOf[name.fileIndex]++ != 0) return false;
    tables.types.push_back(std::move(type));
  }
  return !d.Failed();
}

// Mirrors EncodeDirectory: 4 bytes of pool offset and type count, 8 per type, then per type a
// 2-byte count plus 4 per id, a 2-byte count plus 4 per name, and each name's pool bytes with its
// zero. For the hand-made test archive this is 4 + 8 + 6 + 6 + 5 = 29.
std::size_t DirectorySize(const ArchiveTables& tables) {
  std::size_t size = 4 + tables.types.size() * kTypeEntrySize;
  for (const TypeEntry& type : tables.types) {
    size += 2 + type.ids.size() * 4 + 2 + type.names.size() * 4;
    for (const NameEntry& name : type.names) size += std::min(name.name.size(), kMaxNameLength) + 1;
  }
  return size;
}

std::vector<std::uint8_t> EncodeDirectory(const ArchiveTables& tables) {
  // Layout: type entries, then each type's id table and name table, then
  // the name pool.
  BigEndianWriter w;
  w.U16(0);  // pool offset, patched below
  w.U16(static_cast<std::uint16_t>(tables.types.size()));
  // Type entries are reserved as zeros here; each is filled in once its id table and name table
  // offsets are known.
  const std::size_t typeEntries = w.Size();
  w.Zeros(tables.types.size() * kTypeEntrySize);

  std::vector<std::uint8_t> pool;
  std::vector<std::size_t> nameFieldPositions;
  std::vector<std::uint16_t> nameOffsets;
  for (std::size_t t = 0; t < tables.types.size(); ++t) {
    const TypeEntry& type = tables.types[t];
    const std::size_t entryAt = typeEntries + t * kTypeEntrySize;
    w.PatchU32(entryAt, type.type);
    w.PatchU16(entryAt + 4, static_cast<std::uint16_t>(w.Size()));
    w.U16(static_cast<std::uint16_t>(type.ids.size()));
    for (const IdEntry& id : type.ids) {
      w.U16(id.id);
      w.U16(id.fileIndex);
    }
    w.PatchU16(entryAt + 6, static_cast<std::uint16_t>(w.Size()));
    w.U16(static_cast<std::uint16_t>(type.names.size()));
    for (const NameEntry& name : type.names) {
      // Name offsets count from the pool's start, which is only known after every table is
      // written, so the pool is built apart and appended last.
      w.U16(static_cast<std::uint16_t>(pool.size()));
      w.U16(name.fileIndex);
      const std::size_t length = std::min(name.name.size(), kMaxNameLength);
      pool.insert(pool.end(), name.name.begin(), name.name.begin() + static_cast<std::ptrdiff_t>(length));
      pool.push_back(0);
    }
  }
  // The pool begins right after the last name table.
  w.PatchU16(0, static_cast<std::uint16_t>(w.Size()));
  w.Bytes(pool.data(), pool.size());
  return w.Take();
}

std::vector<std::uint8_t> EncodeFileTable(const ArchiveTables& tables) {
  BigEndianWriter w;
  // Reverses ParseTables' size split: the flags byte carries the flag bits and size bits 24 to 26.
  w.U16(tables.freeHead);
  w.U16(static_cast<std::uint16_t>(tables.entries.size()));
  for (const FileEntry& e : tables.entries) {
    w.U32(e.offset);
    w.U16(static_cast<std::uint16_t>(e.size & 0xFFFF));
    w.U8(static_cast<std::uint8_t>((e.size >> 16) & 0xFF));
    w.U8(static_cast<std::uint8_t>((e.flags & kEntryFlagMask) | ((e.size >> 24) & 0x07)));
    w.U16(e.link);
  }
  return w.Take();
}

// A 4-byte directory (pool offset 4, no types) and a 4-byte file table (head 0, no entries) after
// the 28-byte header make 36 bytes. sizeMinus8 is set to kNewArchiveSizeMinus8, not 28.
std::vector<std::uint8_t> EncodeEmptyArchive() {
  const ArchiveTables empty;
  const std::vector<std::uint8_t> directory = EncodeDirectory(empty);
  const std::vector<std::uint8_t> fileTable = EncodeFileTable(empty);
  ArchiveHeader header;
  header.directoryOffset = kHeaderSize;
  header.directorySize = static_cast<std::uint16_t>(directory.size());
  header.fileTableSize = static_cast<std::uint16_t>(fileTable.size());
  header.totalSize = kHeaderSize + header.directorySize + header.fileTableSize;
  header.sizeMinus8 = kNewArchiveSizeMinus8;
  const auto head = EncodeHeader(header);
  BigEndianWriter w;
  w.Bytes(head.data(), head.size());
  w.Bytes(directory.data(), directory.size());
  w.Bytes(fileTable.data(), fileTable.size());
  return w.Take();
}

}  // namespace vorlak::res
