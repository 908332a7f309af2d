// Changing settings: the change is planned on the cached text, the whole new
// text written to the file, and only then put into the cache.
#include <cstring>

#include "config/config_state.h"
#include "config/config_text.h"

namespace vorlak::config {

namespace {

// A line end inside a name or a value would start lines of its own (a
// value could make sections appear), and a Ctrl-Z would leave a file that
// is refused the next time it is read.
bool FitsOnOneLine(const char* text) { return text == nullptr || std::strpbrk(text, "\r\n\x1a") == nullptr; }

// The new text, or an error; an empty optional when nothing changes.
ConfigErr PlanNewText(std::string_view text, const char* section, const char* key, const char* value,
                      std::optional<std::string>& newText) {
  Splice splice;
  if (PlanSetString(text, section, key, value, splice) == EditResult::kNotFound) return kConfigErrNoEntry;
  if (!SpliceChangesText(text, splice)) return 0;
  if (text.size() - splice.remove + splice.insert.size() > kConfigMaxText) return kConfigErrTooLarge;
  newText.emplace(text);
  newText->replace(splice.position, splice.remove, splice.insert);
  return 0;
}

ConfigErr ChangeFile(ConfigFile& file, const char* section, const char* key, const char* value, bool& changed) {
  const ChangeHold hold(file);
  if (hold.error() != 0) return hold.error();
  // The text may have been purged while this call waited for the file.
  if (const ConfigErr error = EnsureText(file); error != 0) return error;
  std::optional<std::string> newText;
  {
    const TextHold text(file);
    if (text.error() != 0) return text.error();
    if (const ConfigErr error = PlanNewText(text.text(), section, key, value, newText); error != 0) return error;
  }
  if (!newText) return 0;
  if (const ConfigErr error = WriteConfigFile(file.spec, *newText); error != 0) return error;
  ReplaceCachedText(file, *newText);
  changed = true;
  return 0;
}

}  // namespace

}  // namespace vorlak::config

using namespace vorlak::config;

ConfigErr configSetString(const FileSpec* file, const char* section, const char* key, const char* value) {
  if (!FitsOnOneLine(section) || !FitsOnOneLine(key) || !FitsOnOneLine(value)) {
    return SetError(kConfigErrBadValue);
  }
  ConfigFilePtr record;
  if (const ConfigErr error = AcquireFile(file, record); error != 0) return SetError(error);
  bool changed = false;
  if (const ConfigErr error = ChangeFile(*record, section, key, value, changed); error != 0) {
    return SetError(error);
  }
  return SetError(changed ? NotifyListeners(*record) : 0);
}
