// Exports reached by ordinal number. A module whose callers take some of
// its calls by number (GetProcAddress with MAKEINTRESOURCE) exports the
// table below under the name VelmorOrdinalExports, as a module definition
// file would list "Name @number"; the layer looks the number up in it and
// then the named symbol.
#pragma once

#include <stdint.h>

extern "C" {

struct VelmorOrdinalExport {
  uint16_t ordinal;  // 0 ends the table
  const char* name;
};

}  // extern "C"

// The table's symbol name.
inline constexpr const char* kVelmorOrdinalExportsSymbol = "VelmorOrdinalExports";
