// The cache of loaded configuration files: finding a file's record, loading
// it on first use, reading a purged text again, and dropping records.
#include <cstring>

#include "config/config_state.h"

ConfigFile::ConfigFile(const FileSpec& spec, OsMutex* lock, MemHandle text, std::uint32_t length)
    : spec(spec), lock(lock), text(text), length(length) {}

ConfigFile::~ConfigFile() {
  memFreeHandle(text);
  osDeleteObject(lock);
}

// The text handle always holds at least the terminating zero: an empty
// handle is one the memory manager purged.
bool ConfigFile::TextPurged() const { return memGetHandleSize(text) <= 0; }

namespace vorlak::config {

namespace {

// Puts the text and its terminating zero into the handle, which stays
// purgeable while unlocked.
ConfigErr StoreText(MemHandle handle, std::string_view text) {
  if (memResizeHandle(handle, static_cast<std::uint32_t>(text.size() + 1)) != 0) return memGetError();
  char* data = static_cast<char*>(memGetPointer(handle));
  std::memcpy(data, text.data(), text.size());
  data[text.size()] = '\0';
  memSetPurgeable(handle, 1);
  return 0;
}

// A purged text is read again into the same record, which keeps its
// listeners: they stay attached however often memory runs short.
ConfigErr ReloadText(ConfigFile& file) {
  std::string text;
  if (const ConfigErr error = ReadConfigFile(file.spec, text); error != 0) return error;
  if (const ConfigErr error = StoreText(file.text, text); error != 0) return error;
  file.length = static_cast<std::uint32_t>(text.size());
  return 0;
}

ConfigErr LoadFile(const FileSpec& spec, ConfigFilePtr& out) {
  std::string text;
  if (const ConfigErr error = ReadConfigFile(spec, text); error != 0) return error;
  const MemHandle handle = memAllocHandle(0);
  if (handle == 0) return memGetError();
  if (const ConfigErr error = StoreText(handle, text); error != 0) {
    memFreeHandle(handle);
    return error;
  }
  OsMutex* lock = vorlak::threads::CreateRankedMutex(platform::LockRank::kEngineConfigFile);
  if (lock == nullptr) {
    memFreeHandle(handle);
    return osGetThreadError();
  }
  out = std::make_shared<ConfigFile>(spec, lock, handle, static_cast<std::uint32_t>(text.size()));
  State().cache.push_front(out);
  return 0;
}

}  // namespace

ConfigState& State() {
  static ConfigState state;
  return state;
}

ConfigErr SetError(ConfigErr error) {
  State().lastError = error;
  return error;
}

ConfigErr EnsureText(ConfigFile& file) { return file.TextPurged() ? ReloadText(file) : 0; }

ConfigErr AcquireFile(const FileSpec* file, ConfigFilePtr& out) {
  ConfigState& state = State();
  const FileSpec& spec = file != nullptr ? *file : state.defaultFile;
  for (const ConfigFilePtr& cached : state.cache) {
    if (spec.Equals(cached->spec) != 0) continue;
    if (const ConfigErr error = EnsureText(*cached); error != 0) return error;
    out = cached;
    return 0;
  }
  return LoadFile(spec, out);
}

void DropAllFiles() {
  std::list<ConfigFilePtr>& cache = State().cache;
  while (!cache.empty()) {
    const ConfigFilePtr file = cache.front();
    // A change being written on another cooperative thread ends first.
    { ChangeHold hold(*file); }
    CloseListeners(*file);
    cache.remove(file);
  }
}

void ReplaceCachedText(ConfigFile& file, std::string_view text) {
  if (StoreText(file.text, text) == 0) {
    file.length = static_cast<std::uint32_t>(text.size());
  } else {
    memResizeHandle(file.text, 0);
  }
}

TextHold::TextHold(const ConfigFile& file) : handle_(file.text) {
  const char* data = static_cast<const char*>(memLock(handle_));
  if (data == nullptr) {
    error_ = memGetError();
    handle_ = 0;
    return;
  }
  text_ = std::string_view(data, file.length);
}

TextHold::~TextHold() {
  if (handle_ != 0) memUnlock(handle_);
}

}  // namespace vorlak::config
