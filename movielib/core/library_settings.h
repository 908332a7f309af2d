// What the library reads once when it is loaded: the region code from the
// Windows profile's language, and whether data in other files is followed.
#pragma once

#include <cstdint>
#include <string_view>

namespace cincore {

// The position of a three-letter language in the region list, ignoring
// case; 0 for one that is not there.
std::uint16_t RegionCodeOf(std::string_view language);
// "no" in any case: data references to other files are not followed.
bool IgnoresDataReferences(std::string_view dref);

// Reads both settings into the library's state.
void ReadLoadSettings();

}  // namespace cincore
