// Configuration text from a file: every search and edit must stay inside the
// text whatever bytes it holds.
#include <cstddef>
#include <cstdint>
#include <string>

#include "config/config_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const vorlak::config::ConfigText config(text);
  std::size_t total = 0;
  // Each section is both listed entry by entry and searched for the entry named key, so listing
  // and lookup run over every section.
  for (const auto& section : config.Sections()) {
    for (const auto& entry : config.Entries(section)) total += entry.key.size() + entry.value.size();
    if (auto entry = config.FindEntry(section, "key")) total += entry->value.size();
  }
  vorlak::config::Splice splice;
  // Each of the two values is planned against the unedited text and applied to its own fresh copy.
  for (const char* value : {"v", static_cast<const char*>(nullptr)}) {
    if (vorlak::config::PlanSetString(text, "Section", "key", value, splice) ==
        vorlak::config::EditResult::kPlanned) {
      std::string edited = text;
      // std::string::replace throws std::out_of_range when position lies past the end of the text,
      // so a splice planned outside the text ends the run.
      edited.replace(splice.position, splice.remove, splice.insert);
      total += edited.size();
    }
  }
  return total == static_cast<std::size_t>(-1);
}
