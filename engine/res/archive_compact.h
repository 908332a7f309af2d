// Removing unused space and free entries from an archive.
#pragma once

#include "res/res_state.h"

namespace vorlak::res {

// True when the space no resource or table uses has grown past what they
// use (and past a floor): every write-back leaves the tables it replaces
// behind, and an archive changed again and again would grow without bound.
bool WasteCallsForCompaction(const ArchiveMap& map);

// Entries are renumbered in the order of their data, free ones dropped;
// every resource not fixed in place follows the one before it from the end
// of the header, and the tables follow the last one. The data is first
// copied past the end of the file and committed there, then moved down and
// committed again, so that a failure at any step leaves a readable archive.
// The caller holds the file's lock and has written the tables back.
ResErr CompactArchive(ArchiveMap& map);

}  // namespace vorlak::res
