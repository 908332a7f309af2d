// The built-in "KERNEL32" module: the exports the engine looks up by name.
#include "kernel/modules/builtin_modules.h"

namespace {

const bool kRegistered = [] {
  using platform::kernel::AsProc;
  platform::kernel::RegisterBuiltinModule("KERNEL32", {
      {"IsDebuggerPresent", AsProc(&IsDebuggerPresent)},
  });
  return true;
}();

}  // namespace
