// The one table of the engine's managers: each one's start and stop calls, in
// the order they start (they stop in reverse). The program's start-up, the
// engine session that tests, tools and benchmarks run on, and the framework's
// started-managers mask all walk this table.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace vorlak {

enum class EngineManager : std::uint8_t { kOs, kMemory, kFile, kConfig, kTimer, kResource, kAudio, kGraphics };
inline constexpr std::size_t kEngineManagerCount = 8;
// The managers every engine program runs on; audio and graphics come after.
inline constexpr std::size_t kCoreManagerCount = 6;

// What a start call needs beyond the manager itself.
struct EngineStartOptions {
  std::uint32_t memoryLimit = 0;
  // 0 asks for the handle table's least size.
  std::uint32_t memoryHandles = 0;
};

struct EngineManagerRow {
  const char* startName;                                      // the start call's name, as failure messages spell it
  const char* title;                                          // the manager's name in prose
  std::uint16_t (*start)(const EngineStartOptions& options);  // 0 when started, else its error code
  void (*stop)();
};

// Graphics starts with any display mode; a program that wants another
// starts graphics itself.
const std::array<EngineManagerRow, kEngineManagerCount>& EngineManagerRows();

inline const EngineManagerRow& EngineManagerRowOf(EngineManager manager) {
  return EngineManagerRows()[static_cast<std::size_t>(manager)];
}

}  // namespace vorlak
