// The engine managers the application starts, in their fixed order, and the
// mask of those that did start. The exit handler stops exactly the started
// ones, the last started first, whatever step of start-up failed.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

// Bits of the started-managers mask.
enum EngineManagerBit : std::uint16_t {
  kManagerOs = 0x01,
  kManagerMemory = 0x02,
  kManagerFile = 0x04,
  kManagerConfig = 0x08,
  kManagerTimer = 0x10,
  kManagerResource = 0x20,
  kManagerAudio = 0x40,
  kManagerGraphics = 0x80,
};

struct EngineManagerCalls {
  std::function<std::uint16_t()> start;  // 0 when started, else the manager's error code
  std::function<void()> stop;
};

class EngineManagers {
 public:
  // One entry per mask bit, lowest bit first.
  using Table = std::array<EngineManagerCalls, 8>;

  explicit EngineManagers(Table calls) : calls_(std::move(calls)) {}

  // Starts the core managers in order (OS, memory, file, configuration,
  // timer, resource) and stops at the first failure, which is reported
  // with place and returned; those started stay started.
  std::uint16_t StartCore(const char* place);
  // Starts one manager; a failure is reported as "Failed <name>" and returned.
  std::uint16_t Start(EngineManagerBit manager, const char* place);
  // Stops every started manager, highest bit first, and clears the mask.
  void StopStarted();

  std::uint16_t Started() const { return started_; }
  // Replaces the calls (the graphics start needs the display mode only the
  // application knows).
  void SetCalls(EngineManagerBit manager, EngineManagerCalls calls);

 private:
  Table calls_;
  std::uint16_t started_ = 0;
};

// The engine's own managers; graphics starts with "any" display mode until
// the application sets its call.
EngineManagers::Table EngineManagerTable();
