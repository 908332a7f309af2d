// Change listeners: callbacks a file's changes are announced to.
#include <algorithm>

#include "config/config_state.h"

namespace vorlak::config {

ConfigErr NotifyListeners(const ConfigFile& file) {
  // A callback may close listeners, its own among them, and open new ones:
  // the calls follow the list as it stood, skipping those closed meanwhile.
  std::vector<ConfigListener*> handles;
  handles.reserve(file.listeners.size());
  for (const auto& listener : file.listeners) handles.push_back(listener->registration.handle());
  for (ConfigListener* handle : handles) {
    const ListenerRecord* listener = State().listeners.Find(handle);
    if (listener == nullptr || listener->callback == nullptr) continue;
    try {
      listener->callback(listener->userData);
    } catch (...) {
      return kErrCallbackRaised;
    }
  }
  return 0;
}

void CloseListeners(ConfigFile& file) { file.listeners.clear(); }

}  // namespace vorlak::config

using namespace vorlak::config;

ConfigListener* configOpen(const FileSpec* file, ConfigChangeProc callback, void* userData) {
  ConfigFilePtr record;
  if (SetError(AcquireFile(file, record)) != 0) return nullptr;
  auto listener = std::make_unique<ListenerRecord>();
  listener->file = record.get();
  listener->callback = callback;
  listener->userData = userData;
  ConfigListener* const handle = listener->registration.Register(State().listeners, *listener);
  if (handle == nullptr) {
    SetError(kMemErrNoMemory);
    return nullptr;
  }
  record->listeners.push_back(std::move(listener));
  return handle;
}

ConfigErr configClose(ConfigListener* handle) {
  const ListenerRecord* listener = State().listeners.Find(handle);
  if (listener == nullptr) return SetError(kConfigErrBadHandle);
  std::erase_if(listener->file->listeners, [listener](const auto& each) { return each.get() == listener; });
  return SetError(0);
}
