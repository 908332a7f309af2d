// The tool's commands. Each takes the arguments after the command's name,
// throws BadInput for bad input and EngineFailure when the engine refuses.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vlk {

using Arguments = std::vector<std::string>;

// An engine call failed: the message names the step, the code is the
// engine's error.
struct EngineFailure {
  std::string message;
  std::uint16_t code;
};

void CreateCommand(const Arguments& args);
void ListCommand(const Arguments& args);
void AddCommand(const Arguments& args);
void ExtractCommand(const Arguments& args);
void RemoveCommand(const Arguments& args);
void CompactCommand(const Arguments& args);

}  // namespace vlk
