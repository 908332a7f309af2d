// Stands in for the movie library in the registry's tests: a module with an
// entry that components receive when they are loaded for use.
#include <cstdint>

#include "cinreg/component_abi.h"

extern "C" CIN_EXPORT std::int32_t _EntryPoint(std::uint16_t, std::int16_t selector, void*) { return selector; }
