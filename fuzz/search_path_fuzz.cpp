// PATH as the registry's discovery reads it from the environment: every entry
// it yields is a non-empty part of the value, shorter than a path may be.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "search_path.h"
#include "win/kernel.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view path(reinterpret_cast<const char*>(data), size);
  for (const std::string& entry : cinreg::SearchPathEntries(path)) {
    if (entry.empty() || entry.size() >= MAX_PATH || entry.find(':') != std::string::npos ||
        path.find(entry) == std::string_view::npos) {
      std::abort();
    }
  }
  return 0;
}
