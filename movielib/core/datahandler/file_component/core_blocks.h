// The movie library's block handles as the component sees them: through
// the library's entry, which the registry hands over when it loads the
// component. A data reference is such a block holding a path.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "cincore/core_calls.h"

namespace file_component {

// The library's entry (null until the registry hands it over, and while the
// library is not loaded).
void SetCoreEntry(CinEntryProc entry);

// The NUL-terminated text a block holds; nullopt for a handle that is no
// live block of the calling client, an empty block or one without a NUL.
// A block the caller had locked stays locked.
std::optional<std::string> TextOfBlock(BlockHandle block);
// A new block of the calling client holding the text and its NUL; 0 when
// none can be had.
BlockHandle NewBlockWithText(const std::string& text);

}  // namespace file_component
