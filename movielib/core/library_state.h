// What the library keeps once per process: its module and directory, its
// use count, the registry reference of its first use, the settings read at
// load, and the open-object table.
#pragma once

#include <array>
#include <cstdint>

#include "win/kernel.h"

namespace cincore {

inline constexpr std::size_t kOpenObjectSlots = 64;
// What a thread that entered the library is noted with in the open-object table.
inline constexpr std::uint32_t kEnteredMarker = 0xFFFFFFFFu;

struct OpenObject {
  std::uint32_t value = 0;  // 0: a free slot
  std::uint32_t ownerThread = 0;
};

struct LibraryState {
  HMODULE module = nullptr;  // CINCORE itself, once known
  // Its folder, up to and including the last separator; empty until known.
  std::array<char, MAX_PATH> directory{};
  std::uint32_t useCount = 0;
  bool servicesReady = false;  // the first use started every service
  HMODULE registry = nullptr;  // the reference taken at the first use
  std::uint16_t regionCode = 0;
  bool ignoreDataReferences = false;  // "Override 32" "dref" = "no"
  std::array<OpenObject, kOpenObjectSlots> openObjects{};
};

LibraryState& Library();

// The record behind Library(), the client table and the lock: made at load
// (or first use), never destroyed (core_state.cpp).
void CreateCoreState();

}  // namespace cincore
