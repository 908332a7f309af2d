// Resource archive headers and tables from a file: every offset, count and
// index comes from the data and must be bounded.
#include <cstddef>
#include <cstdint>
#include <span>

#include "res/archive_format.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vorlak::res;
  const std::span<const std::uint8_t> bytes(data, size);
  ArchiveHeader header;
  if (!ParseHeader(bytes, static_cast<std::uint32_t>(size), header)) return 0;
  ArchiveTables tables;
  if (!ParseTables(bytes.subspan(header.directoryOffset, header.directorySize),
                   bytes.subspan(header.directoryOffset + header.directorySize, header.fileTableSize),
                   header.directoryOffset, tables))
    return 0;
  // What was read must write back into tables that read the same way.
  ArchiveTables again;
  const bool reread = ParseTables(EncodeDirectory(tables), EncodeFileTable(tables), header.directoryOffset, again);
  if (!reread || again.types.size() != tables.types.size() || again.entries.size() != tables.entries.size())
    __builtin_trap();
  return 0;
}
