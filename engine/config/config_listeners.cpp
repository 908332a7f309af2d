// Change listeners: callbacks a file's changes are announced to.
#include <algorithm>

#include "common/tag.h"
#include "config/config_state.h"

namespace vorlak::config {

namespace {

constexpr std::uint32_t kListenerTag = MakeTag("CFGH");

void Destroy(ConfigListener* listener) {
  State().liveListeners.Remove(listener);
  listener->tag = 0;
  delete listener;
}

}  // namespace

ConfigErr NotifyListeners(const ConfigFile& file) {
  // A callback may close listeners, its own among them: the calls follow the
  // list as it stood, skipping those closed meanwhile.
  const std::vector<ConfigListener*> listeners = file.listeners;
  for (ConfigListener* listener : listeners) {
    if (!State().liveListeners.Contains(listener) || listener->callback == nullptr) continue;
    try {
      listener->callback(listener->userData);
    } catch (...) {
      return kErrCallbackRaised;
    }
  }
  return 0;
}

void CloseListeners(ConfigFile& file) {
  for (ConfigListener* listener : file.listeners) Destroy(listener);
  file.listeners.clear();
}

}  // namespace vorlak::config

using namespace vorlak::config;

ConfigListener* configOpen(const FileSpec* file, ConfigChangeProc callback, void* userData) {
  ConfigFilePtr record;
  if (SetError(AcquireFile(file, record)) != 0) return nullptr;
  auto* listener = new ConfigListener{kListenerTag, record.get(), callback, userData};
  record->listeners.push_back(listener);
  State().liveListeners.Add(listener);
  return listener;
}

ConfigErr configClose(ConfigListener* listener) {
  if (!State().liveListeners.Contains(listener) || listener->tag != kListenerTag) {
    return SetError(kConfigErrBadHandle);
  }
  std::vector<ConfigListener*>& listeners = listener->file->listeners;
  listeners.erase(std::remove(listeners.begin(), listeners.end(), listener), listeners.end());
  Destroy(listener);
  return SetError(0);
}
