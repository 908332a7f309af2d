// The library's own binding: the two entries through which it calls the
// registry and its own API, as any client would. It never loads a library:
// the first use binds it to the modules already loaded, and until then a
// call answers what an unbound call answers.
#pragma once

#include <cstdint>

#include "cinreg/component_abi.h"

namespace cincore {

// Binds both entries to the `_EntryPoint` of the loaded "CINREG" and
// "CINCORE" modules (an entry whose module is not loaded stays unbound).
void BindOwnEntries();
// Back to unbound (the library's last use).
void UnbindOwnEntries();

std::int32_t CallCore(std::int16_t selector, void* args);
// Tests: puts another registry entry in place (until the next bind);
// answers the one it replaces.
CinEntryProc ReplaceRegistryEntry(CinEntryProc entry);
std::int32_t CallRegistry(std::uint16_t interfaceCode, std::int16_t selector, void* args);

}  // namespace cincore
