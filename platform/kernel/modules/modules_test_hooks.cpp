// The testing calls for modules (platform/testing/modules.h).
#include "kernel/modules/builtin_modules.h"
#include "platform/testing/modules.h"

namespace platform::test_hooks {

void StandInModule(const std::string& name, const std::string& exportName, void* procedure) {
  kernel::RegisterBuiltinModule(name.c_str(), {{exportName.c_str(), reinterpret_cast<FARPROC>(procedure)}});
}

}  // namespace platform::test_hooks
