// Archive bytes built by hand, so the reader is checked against the format
// itself and not only against our own writer.
#include "res/archive_format.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/byte_fields.h"

namespace vorlak::res {
namespace {

using Bytes = std::vector<std::uint8_t>;

// These append big-endian fields and raw text, so the archive below is spelled out field by field
// instead of going through EncodeHeader or the table writers.
void Put16(Bytes& b, std::uint16_t v) { platform::AppendBigEndianU16(b, v); }
void Put32(Bytes& b, std::uint32_t v) { platform::AppendBigEndianU32(b, v); }
void PutText(Bytes& b, const char* text) { b.insert(b.end(), text, text + std::char_traits<char>::length(text)); }

// One tBMP resource, id 128, named "Door", 5 bytes of data at offset 28; one
// free entry. Directory at 33.
Bytes HandMadeArchive() {
  Bytes b;
  // Header fields are written in ParseHeader's order. The fields marked patched are filled in once
  // the total and the directory size are known.
  PutText(b, "VRLK");
  Put32(b, 0);  // total - 8, patched
  PutText(b, "RSRC");
  Put16(b, 0x0100);
  Put16(b, 0);
  Put32(b, 0);   // total, patched
  Put32(b, 33);  // directory offset
  Put16(b, 0);   // directory size, patched
  Put16(b, 24);  // file table: 2 entries
  // Five bytes of resource data sit at 28 to 32, so the directory starts at 33.
  PutText(b, "hello");
  const std::size_t dir = b.size();
  // A pool offset of 24 covers the 4 bytes of count fields, one 8-byte type entry, a 6-byte id
  // table and a 6-byte name table.
  Put16(b, 4 + 8 + 6 + 6);  // name pool offset
  Put16(b, 1);
  PutText(b, "tBMP");
  // These are offsets within the directory: the id table follows the type entry at 12, and the
  // name table is at 18.
  Put16(b, 12);  // id table
  Put16(b, 18);  // name table
  // The id table holds count 1, then id 128 with file index 1.
  Put16(b, 1);
  Put16(b, 128);
  Put16(b, 1);
  Put16(b, 1);
  Put16(b, 0);  // name at pool offset 0
  Put16(b, 1);
  // The pool starts at 24; with its zero byte the directory is 29 bytes long.
  PutText(b, "Door");
  b.push_back(0);
  const std::size_t dirSize = b.size() - dir;
  // The file table starts at 62: head and count, then entry 1 (offset 28, size 5, purgeable) and
  // entry 2 (free, link 0).
  Put16(b, 2);  // free list head: entry 2
  Put16(b, 2);
  Put32(b, 28);
  Put16(b, 5);
  b.push_back(0);
  b.push_back(kEntryPurgeable);
  Put16(b, 0xABCD);  // no meaning for a used entry
  Put32(b, 0);
  Put16(b, 0);
  b.push_back(0);
  b.push_back(kEntryFree);
  Put16(b, 0);
  // The total is 86 = 33 + 29 + 24. Only the low two bytes of each 32-bit field are patched, since
  // the upper ones are already zero.
  const auto total = static_cast<std::uint32_t>(b.size());
  b[4] = 0, b[5] = 0, b[6] = static_cast<std::uint8_t>((total - 8) >> 8), b[7] = static_cast<std::uint8_t>(total - 8);
  b[18] = static_cast<std::uint8_t>(total >> 8), b[19] = static_cast<std::uint8_t>(total);
  b[24] = static_cast<std::uint8_t>(dirSize >> 8), b[25] = static_cast<std::uint8_t>(dirSize);
  return b;
}

bool Parse(const Bytes& b, ArchiveHeader& header, ArchiveTables& tables) {
  if (!ParseHeader(b, static_cast<std::uint32_t>(b.size()), header)) return false;
  const std::span<const std::uint8_t> all(b);
  // dataEnd is the directory offset, so resource data must end before the directory; entry 1 ends
  // exactly at 33.
  return ParseTables(all.subspan(header.directoryOffset, header.directorySize),
                     all.subspan(header.directoryOffset + header.directorySize, header.fileTableSize),
                     header.directoryOffset, tables);
}

TEST(ArchiveFormat, EmptyArchiveIsThe36BytesTheManagerCreates) {
  // Bytes 28 to 35 hold directory pool offset 4 and type count 0, then free-list head 0 and entry
  // count 0.
  const Bytes expected = {'V', 'R', 'L', 'K', 0, 0, 0, 116, 'R', 'S', 'R', 'C', 1, 0, 0, 0, 0, 0,
                          0,   36,  0,   0,   0, 28, 0, 4, 0, 4, 0, 4, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(EncodeEmptyArchive(), expected);
  ArchiveHeader header;
  ArchiveTables tables;
  ASSERT_TRUE(Parse(expected, header, tables));
  EXPECT_TRUE(tables.types.empty());
  EXPECT_TRUE(tables.entries.empty());
}

TEST(ArchiveFormat, ReadsAHandMadeArchive) {
  const Bytes b = HandMadeArchive();
  ArchiveHeader header;
  ArchiveTables tables;
  ASSERT_TRUE(Parse(b, header, tables));
  ASSERT_EQ(tables.types.size(), 1u);
  EXPECT_EQ(tables.types[0].type, 0x74424D50u);  // "tBMP"
  ASSERT_EQ(tables.types[0].ids.size(), 1u);
  EXPECT_EQ(tables.types[0].ids[0].id, 128);
  EXPECT_EQ(tables.types[0].ids[0].fileIndex, 1);
  ASSERT_EQ(tables.types[0].names.size(), 1u);
  EXPECT_EQ(tables.types[0].names[0].name, "Door");
  EXPECT_EQ(tables.freeHead, 2);
  ASSERT_EQ(tables.entries.size(), 2u);
  EXPECT_EQ(tables.entries[0].offset, 28u);
  EXPECT_EQ(tables.entries[0].size, 5u);
  EXPECT_EQ(tables.entries[0].flags, kEntryPurgeable);
  EXPECT_EQ(tables.entries[1].flags, kEntryFree);

  // Our writer gives back tables that read the same.
  ArchiveTables again;
  // Re-encoding checks DirectorySize against the real length, 29 here, and that the 27-bit size
  // survives the round trip.
  const Bytes directory = EncodeDirectory(tables);
  EXPECT_EQ(directory.size(), DirectorySize(tables));
  ASSERT_TRUE(ParseTables(directory, EncodeFileTable(tables), header.directoryOffset, again));
  EXPECT_EQ(again.types[0].names[0].name, "Door");
  EXPECT_EQ(again.entries[0].size, tables.entries[0].size);
}

// Offsets are from the directory at 33. The type entry is at +4, with its id table offset at +8.
// The id table is at +12, with the file index at +16. The name table is at +18, with the name
// offset at +20. The pool is at +24, with the name's zero at +28. The file table begins at +29
// with its head, and entry 1's size field is at +37 and +38.
TEST(ArchiveFormat, RefusesDamagedArchives) {
  struct Case {
    const char* name;
    std::function<void(Bytes&)> damage;
  } cases[] = {
      {"shorter than a header", [](Bytes& b) { b.resize(27); }},
      {"total size past the file", [](Bytes& b) {
         // One byte past the file length is written to the total, whose field spans bytes 16 to
         // 19; its upper two bytes stay zero for this small archive.
         const auto past = static_cast<std::uint32_t>(b.size() + 1);
         b[18] = static_cast<std::uint8_t>(past >> 8), b[19] = static_cast<std::uint8_t>(past);
       }},
      {"bad magic", [](Bytes& b) { b[0] = 'X'; }},
      {"bad chunk", [](Bytes& b) { b[8] = 'X'; }},
      {"bad version", [](Bytes& b) { b[13] = 1; }},
      {"directory beyond the file", [](Bytes& b) { b[23] = 200; }},
      {"id table beyond the directory", [](Bytes& b) { b[33 + 8 + 1] = 0xF0; }},
      {"file index beyond the table", [](Bytes& b) { b[33 + 16 + 1] = 9; }},
      {"file index zero", [](Bytes& b) { b[33 + 16 + 1] = 0; }},
      {"name past the pool", [](Bytes& b) { b[33 + 20 + 1] = 0x40; }},
      {"name without its zero", [](Bytes& b) { b[33 + 24 + 4] = 'x'; }},
      {"type count too large", [](Bytes& b) { b[33 + 3] = 50; }},
      {"data beyond the data area", [](Bytes& b) { b[33 + 29 + 4 + 5] = 200; }},
      {"free list head beyond the table", [](Bytes& b) { b[33 + 29 + 1] = 7; }},
  };
  // Each case starts from an undamaged archive, so one damage never masks another.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes b = HandMadeArchive();
    c.damage(b);
    ArchiveHeader header;
    ArchiveTables tables;
    EXPECT_FALSE(Parse(b, header, tables));
  }
}

TEST(ArchiveFormat, RefusesTablesOutOfOrder) {
  // Both entries have size 0 at offset 28, which fits a data area ending at 28, so only the
  // directory decides each case.
  const auto withTypes = [](std::vector<TypeEntry> types) {
    ArchiveTables tables;
    tables.entries = {{28, 0, 0, 0}, {28, 0, 0, 0}};
    tables.types = std::move(types);
    return tables;
  };
  // Two type codes, with a below b.
  const std::uint32_t a = 0x41414141, b = 0x42424242;
  // "Apple" before "banana" is in order because case is ignored. The last three cases reuse one
  // file index, which the per-index counters refuse.
  struct Case {
    const char* name;
    ArchiveTables tables;
    bool readable;
  } cases[] = {
      {"in order", withTypes({{a, {{1, 1}, {2, 2}}, {{"Apple", 1}, {"banana", 2}}}, {b, {}, {}}}), true},
      {"types out of order", withTypes({{b, {}, {}}, {a, {}, {}}}), false},
      {"one type twice", withTypes({{a, {}, {}}, {a, {}, {}}}), false},
      {"ids out of order", withTypes({{a, {{2, 1}, {1, 2}}, {}}}), false},
      {"one id twice", withTypes({{a, {{2, 1}, {2, 2}}, {}}}), false},
      {"names out of order", withTypes({{a, {}, {{"banana", 1}, {"Apple", 2}}}}), false},
      {"names equal but for case", withTypes({{a, {}, {{"door", 1}, {"DOOR", 2}}}}), false},
      {"one entry under two types", withTypes({{a, {{1, 1}}, {}}, {b, {{1, 1}}, {}}}), false},
      {"one entry under two ids", withTypes({{a, {{1, 2}, {2, 2}}, {}}}), false},
      {"one entry with two names", withTypes({{a, {}, {{"x", 1}, {"y", 1}}}}), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ArchiveTables read;
    // The tables go through the writer and back into the reader, so the reader's order and
    // duplicate checks alone decide readable.
    EXPECT_EQ(ParseTables(EncodeDirectory(c.tables), EncodeFileTable(c.tables), 28, read), c.readable);
  }
}

TEST(ArchiveFormat, LongNamesAreStoredAsTheirFirst31Characters) {
  ArchiveTables tables;
  // DirectorySize and EncodeDirectory both cut names at kMaxNameLength, so the pool holds 31 bytes
  // and a zero.
  tables.entries.push_back({28, 0, 0, 0});
  tables.types.push_back({0x434152444u & 0xFFFFFFFFu, {{1, 1}}, {{std::string(40, 'n'), 1}}});
  ArchiveTables again;
  ASSERT_TRUE(ParseTables(EncodeDirectory(tables), EncodeFileTable(tables), 28, again));
  EXPECT_EQ(again.types[0].names[0].name, std::string(31, 'n'));
}

TEST(ArchiveFormat, SizesUse27BitsAcrossThreeFields) {
  ArchiveTables tables;
  // The largest size sets all 27 bits, including the three in the flags byte, and those must not
  // show up in the flags read back.
  tables.entries.push_back({28, kMaxResourceSize, kEntryFixed | kEntryProtected, 0});
  ArchiveTables again;
  // dataEnd is chosen so the entry ends exactly at the data area's end.
  ASSERT_TRUE(ParseTables(EncodeDirectory(tables), EncodeFileTable(tables), 28 + kMaxResourceSize, again));
  EXPECT_EQ(again.entries[0].size, kMaxResourceSize);
  EXPECT_EQ(again.entries[0].flags, kEntryFixed | kEntryProtected);
}

TEST(ArchiveFormat, NamesCompareWithoutRegardToCase) {
  // "door" sorts before "DOORS" by length once the prefix matches; 'b' comes after 'a' once both
  // are lowered.
  EXPECT_EQ(CompareNames("Door", "dOOR"), 0);
  EXPECT_LT(CompareNames("door", "DOORS"), 0);
  EXPECT_GT(CompareNames("b", "A"), 0);
}

}  // namespace
}  // namespace vorlak::res
