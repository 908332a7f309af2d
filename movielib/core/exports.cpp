// The library's exports by name, and what it does when it is loaded into a
// process and when it leaves it.
#include "api_entry.h"
#include "cincore/core_calls.h"
#include "colour_translation.h"
#include "default_colour_tables.h"
#include "library_life.h"
#include "core/math/byte_swap.h"
#include "memory_exports.h"

extern "C" {

CIN_EXPORT std::int32_t _EntryPoint(std::uint16_t, std::int16_t selector, void* args) {
  return cincore::CoreEntry(selector, args);
}

CIN_EXPORT std::int16_t RecordError(std::int16_t code) { return cincore::RecordError(code); }

CIN_EXPORT void* GetMemory(std::uint32_t bytes) { return cincore::GetMemory(bytes); }
CIN_EXPORT void* ReallocateMemory(void* block, std::uint32_t bytes) { return cincore::ReallocateMemory(block, bytes); }
CIN_EXPORT std::int32_t FreeMemory(void* block) { return cincore::FreeMemory(block); }

CIN_EXPORT void* GetDefaultColorTable(std::int16_t depth) { return cincore::GetDefaultColorTable(depth); }

CIN_EXPORT void VidWindowHook(void* window, std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) {
  cincore::VidWindowHook(static_cast<HWND>(window), message, wParam, lParam);
}

CIN_EXPORT std::uint16_t Flip16(std::uint16_t value) { return movielib::core::Flip16(value); }
CIN_EXPORT std::uint32_t Flip32(std::uint32_t value) { return movielib::core::Flip32(value); }
CIN_EXPORT void Flip16Many(void* values, std::int32_t count) { movielib::core::Flip16Many(values, count); }
CIN_EXPORT void Flip32Many(void* values, std::int32_t count) { movielib::core::Flip32Many(values, count); }

}  // extern "C"

namespace {

[[gnu::constructor]] void AtLoad() { cincore::LoadIntoProcess(); }
[[gnu::destructor]] void AtUnload() { cincore::UnloadFromProcess(); }

}  // namespace
