// The fatal-error prompt and debugger output.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "os/os_state.h"
#include "os/threads/os_threads.h"
#include "os/threads/thread_lifecycle.h"

namespace {

constexpr std::size_t kDebugPrintBufferSize = 1024;

// The program file's name without its folder, for the prompt's caption.
void ProgramName(char* name, std::size_t size) {
  char path[1024] = {};
  GetModuleFileNameA(nullptr, path, sizeof path);
  const char* base = path;
  // The name starts after the last backslash or slash, so "C:\\game\\run.exe" gives "run.exe".
  for (const char* p = path; *p != '\0'; ++p)
    if (*p == '\\' || *p == '/') base = p + 1;
  // At most size - 1 characters are copied, leaving room for the terminator.
  const std::size_t length = strnlen(base, size - 1);
  std::memcpy(name, base, length);
  name[length] = '\0';
}

}  // namespace

std::int16_t osDebugger(std::int16_t code) {
  vorlak::os::OsState& state = vorlak::os::State();
  // With a debugger attached, it breaks into the debugger and no prompt is shown.
  if (gOsSystemInfo.debuggerPresent != 0) {
    DebugBreak();
    return code;
  }
  // Once termination has begun, no further prompt is shown.
  if (state.terminating) return code;

  char caption[256];
  ProgramName(caption, sizeof caption);
  char text[128];
  // The code is padded to five digits, so 42 shows as "00042".
  std::snprintf(text, sizeof text, "osDebugger (%05hd)!\n\nTerminate application?", code);

  // No other cooperative thread runs while the modal prompt waits.
  osDisableThreadSwitching();
  const int answer = MessageBoxA(osGetMainWindow(), text, caption, MB_ICONERROR | MB_YESNO);
  if (answer == IDYES) {
    state.terminating = true;
    osShutdownThreadsAndExit(1);
  }
  osEnableThreadSwitching();
  return code;
}

int osDebugPrint(const char* format, ...) {
  // Longer texts are cut at the buffer rather than written past it.
  char text[kDebugPrintBufferSize];
  va_list arguments;
  va_start(arguments, format);
  const int formatted = std::vsnprintf(text, sizeof text, format, arguments);
  va_end(arguments);
  // An encoding error or an empty text writes nothing and answers 0.
  if (formatted <= 0) return 0;
  // The answer is the length actually written: a 1500-character text answers 1023.
  const int length = formatted < static_cast<int>(sizeof text) ? formatted : static_cast<int>(sizeof text) - 1;
  OutputDebugStringA(text);
  return length;
}
