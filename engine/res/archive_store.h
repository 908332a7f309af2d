// Transfers between an open archive's tables and its file, in the order that
// keeps the file a readable archive at every step: data first, then the
// tables, then the header that points at them. Callers hold the file's lock.
#pragma once

#include <cstdint>
#include <span>

#include "res/res_state.h"

namespace vorlak::res {

ResErr ReadAt(FileHandle* file, std::uint32_t offset, void* buffer, std::uint32_t length);
ResErr WriteAt(FileHandle* file, std::uint32_t offset, const void* buffer, std::uint32_t length);
ResErr SetLength(FileHandle* file, std::uint32_t length);
// Copies bytes forward in chunks; the areas must not overlap with the
// destination above the source.
ResErr CopyWithin(FileHandle* file, std::uint32_t from, std::uint32_t to, std::uint32_t length);

// The file has grown past the header's total size (data appended): the
// header takes the new length. On failure the file is cut back to the
// length the header states.
ResErr CommitLength(ArchiveMap& map, std::uint32_t newLength);
// Makes the file `newLength` bytes long, everything past the committed
// length zeros. The header still states the old length.
ResErr ExtendTo(ArchiveMap& map, std::uint32_t newLength);
// Writes the tables at offset `at`, then the header pointing at them, then
// cuts the file to the tables' end. On success the map's header and tables
// become these; on failure the file stays the archive the old header
// describes.
ResErr CommitTables(ArchiveMap& map, const ArchiveTables& tables, std::uint32_t at, std::uint16_t compaction);
// The changed tables written after everything the file holds.
ResErr WriteBackTables(ArchiveMap& map);

}  // namespace vorlak::res
