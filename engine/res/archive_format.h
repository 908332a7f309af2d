// The resource archive file (".vlk"): a 28-byte header, resource data, then
// the directory (types, id and name tables, name pool) and the file table.
// All numbers are big-endian. This file turns those bytes into tables and
// back; the resource manager decides what to read and write when.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vorlak::res {

inline constexpr std::uint32_t kArchiveMagic = 0x56524C4B;  // "VRLK"
inline constexpr std::uint32_t kArchiveChunk = 0x52535243;  // "RSRC"
inline constexpr std::uint16_t kArchiveVersion = 0x0100;
inline constexpr std::uint32_t kHeaderSize = 28;
inline constexpr std::uint16_t kMaxEntries = 6546;
inline constexpr std::size_t kMaxNameLength = 31;
inline constexpr std::uint32_t kMaxResourceSize = 0x7FFFFFF;  // 27 bits
inline constexpr std::uint32_t kMaxDirectorySize = 0xFFFF;

// Entry flags (the top five bits of the flags byte; the low three hold size bits 24-26).
inline constexpr std::uint8_t kEntryFixed = 0x08;
inline constexpr std::uint8_t kEntryFree = 0x10;
inline constexpr std::uint8_t kEntryPreload = 0x20;
inline constexpr std::uint8_t kEntryProtected = 0x40;
inline constexpr std::uint8_t kEntryPurgeable = 0x80;
inline constexpr std::uint8_t kEntryFlagMask = 0xF8;

struct ArchiveHeader {
  // Total size - 8 after every write-back; a new archive holds 116 here.
  // Readers do not check it.
  std::uint32_t sizeMinus8 = 0;
  std::uint16_t compaction = 0;
  std::uint32_t totalSize = 0;
  std::uint32_t directoryOffset = 0;
  std::uint16_t directorySize = 0;
  std::uint16_t fileTableSize = 0;
};

struct FileEntry {
  std::uint32_t offset = 0;
  std::uint32_t size = 0;   // 27 bits
  std::uint8_t flags = 0;   // kEntry... bits only
  std::uint16_t link = 0;   // free entries: next free file index
};

struct IdEntry {
  std::uint16_t id;
  std::uint16_t fileIndex;  // 1-based
};

struct NameEntry {
  std::string name;  // at most 31 characters
  std::uint16_t fileIndex;
};

struct TypeEntry {
  std::uint32_t type;
  std::vector<IdEntry> ids;     // sorted by id
  std::vector<NameEntry> names; // sorted by name, without regard to case
};

struct ArchiveTables {
  std::vector<TypeEntry> types;  // sorted by type
  std::uint16_t freeHead = 0;
  std::vector<FileEntry> entries;  // file index 1 first
};

// Checks the magic, chunk, version and that the file holds the total size
// (bytes past it are left from a write that never committed). False: not
// an archive.
bool ParseHeader(std::span<const std::uint8_t> bytes, std::uint32_t fileLength, ArchiveHeader& header);
std::array<std::uint8_t, kHeaderSize> EncodeHeader(const ArchiveHeader& header);

// Reads the directory and file table. Every offset, count and file index is
// bounded; entries must lie inside the file's data area; types, ids and names
// must be in strictly ascending order. False: not an archive.
bool ParseTables(std::span<const std::uint8_t> directory, std::span<const std::uint8_t> fileTable,
                 std::uint32_t dataEnd, ArchiveTables& tables);

std::vector<std::uint8_t> EncodeDirectory(const ArchiveTables& tables);
std::vector<std::uint8_t> EncodeFileTable(const ArchiveTables& tables);
// Bytes EncodeDirectory would produce, to refuse growth past 65,535.
std::size_t DirectorySize(const ArchiveTables& tables);

inline constexpr std::uint32_t kNewArchiveSizeMinus8 = 116;

// The 36-byte archive the manager creates.
std::vector<std::uint8_t> EncodeEmptyArchive();

// Name order of the name tables: case-insensitive, byte by byte.
int CompareNames(std::string_view a, std::string_view b);

}  // namespace vorlak::res
