// The routines behind the entry's selectors, one signature for all: the
// selector's argument record in, the 32-bit result out.
#pragma once

#include <array>
#include <cstdint>

#include "cincore/core_calls.h"

namespace cincore {

using SelectorRoutine = std::int32_t (*)(void* args);

// The whole table, by selector.
const std::array<SelectorRoutine, kCoreSelectorCount>& SelectorRoutines();

// The user-data list selectors (user_data_selectors.cpp), and the table
// through which the lists read and record errors while the library runs.
void InstallCoreUserDataServices();
void RemoveCoreUserDataServices();
std::int32_t CountUserDataItemsRoutine(void* args);
std::int32_t FindNextUserDataTypeRoutine(void* args);
std::int32_t CopyUserDataItemRoutine(void* args);
std::int32_t CopyUserDataTextRoutine(void* args);

}  // namespace cincore
