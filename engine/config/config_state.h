// Inside the configuration manager: the cache of loaded files, the last
// error, and the scoped holds its calls take.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/handle_registry.h"
#include "config/config.h"
#include "mem/mem.h"
#include "os/threads/os_lock_holds.h"
#include "os/threads/os_threads.h"

struct ConfigFile;

namespace vorlak::config {

struct ListenerRecord;
// A listener's handle is its key here ("CL"), never its address.
using ListenerRegistry = HandleRegistry<ConfigListener, ListenerRecord, 0x434C>;

struct ListenerRecord {
  ConfigFile* file = nullptr;
  ConfigChangeProc callback = nullptr;
  void* userData = nullptr;
  ListenerRegistry::Registration registration;
};

}  // namespace vorlak::config

// One cached file. The text lives in a purgeable memory handle (its bytes
// and a terminating zero) so that memory can be had back while the file is
// not in use; a purged text is read again on next use.
struct ConfigFile {
  ConfigFile(const FileSpec& spec, OsMutex* lock, MemHandle text, std::uint32_t length);
  ~ConfigFile();
  ConfigFile(const ConfigFile&) = delete;
  ConfigFile& operator=(const ConfigFile&) = delete;

  bool TextPurged() const;

  FileSpec spec;
  OsMutex* lock;          // held while the text is changed and written
  MemHandle text;
  std::uint32_t length;   // bytes of text, at most kConfigMaxText
  std::vector<std::unique_ptr<vorlak::config::ListenerRecord>> listeners;  // in the order attached
};

namespace vorlak::config {

using ConfigFilePtr = std::shared_ptr<ConfigFile>;

struct ConfigState {
  ConfigErr lastError = 0;
  FileSpec defaultFile;
  ListenerRegistry listeners;      // before the cache, whose listeners leave it
  std::list<ConfigFilePtr> cache;  // newest first
};

ConfigState& State();
ConfigErr SetError(ConfigErr error);

// The cached file for a call (null: the default file), loading it, or
// reading its text again when it was purged. Sets no last error.
ConfigErr AcquireFile(const FileSpec* file, ConfigFilePtr& out);
// Reads the file's text again when it was purged.
ConfigErr EnsureText(ConfigFile& file);
// Unlinks every cached file, closing its listeners.
void DropAllFiles();
// Puts a text just written to the file into the cache. When memory for it
// cannot be had, the cached text is emptied, which reads the file again on
// next use.
void ReplaceCachedText(ConfigFile& file, std::string_view text);

// Reads a configuration file whole and checks its text (see config.h).
ConfigErr ReadConfigFile(const FileSpec& spec, std::string& text);
// Writes the whole text to a new file beside the file, then puts it in the
// file's place in one step. On failure the file is as it was.
ConfigErr WriteConfigFile(const FileSpec& spec, std::string_view text);

// Runs every listener of the file; 5 when one raised.
ConfigErr NotifyListeners(const ConfigFile& file);
void CloseListeners(ConfigFile& file);

// The file's text, locked (so it can be neither moved nor purged) while
// the hold lasts.
class TextHold {
 public:
  explicit TextHold(const ConfigFile& file);
  ~TextHold();
  TextHold(const TextHold&) = delete;
  TextHold& operator=(const TextHold&) = delete;
  // 0, or the memory manager's error when the text could not be locked.
  ConfigErr error() const { return error_; }
  std::string_view text() const { return text_; }

 private:
  MemHandle handle_;
  ConfigErr error_ = 0;
  std::string_view text_;
};

// The file's mutex, held while the hold lasts.
class ChangeHold : public threads::MutexHold {
 public:
  explicit ChangeHold(const ConfigFile& file) : MutexHold(file.lock) {}
};

}  // namespace vorlak::config
