#include "support/debug_log.h"

#include <cstdio>
#include <cstring>

#include "file/file.h"
#include "os/os_core.h"

namespace {

// Write, open always, truncate: each run starts a new log.
constexpr std::uint16_t kLogOpenMode = kFileModeTruncate | kFileModeOpenAlways | kFileModeWrite;

// No destructor closes the file: the file manager may be stopped before
// static objects go. The main controller closes it while the managers run.
FileHandle* gLogFile = nullptr;
bool gLogSwitch = false;
std::uint32_t gLastElapsed = 0;

FileHandle* OpenLog() {
  if (gLogFile == nullptr) gLogFile = fileOpen(FileSpec(kDebugLogName), kLogOpenMode);
  return gLogFile;
}

void Append(FileHandle* file, const char* bytes, std::size_t length) {
  auto count = static_cast<std::uint32_t>(length);
  fileWrite(file, bytes, &count);
}

}  // namespace

void LogWrite(const char* text) {
  FileHandle* file = OpenLog();
  if (file == nullptr) return;
  if (text != nullptr) Append(file, text, std::strlen(text));
  Append(file, "\r\n", 2);
}

void LogOn() { gLogSwitch = true; }
void LogOff() { gLogSwitch = false; }
bool LogIsOn() { return gLogSwitch; }

void LogPrintf(const char* format, std::int16_t value, std::int32_t longValue) {
  char line[kLogLineSize];
  // Cut to the buffer: a long format or number never runs past it.
  std::snprintf(line, sizeof line, format, static_cast<int>(value), static_cast<int>(longValue));
  LogWrite(line);
}

void LogElapsed(const char* format, std::int16_t value) {
  const std::uint32_t now = osGetTime();
  LogPrintf(format, value, static_cast<std::int32_t>(now - gLastElapsed));
  gLastElapsed = now;
}

void LogClose() {
  if (gLogFile != nullptr) fileClose(gLogFile, 1);
  gLogFile = nullptr;
}
