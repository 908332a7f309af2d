// What CINREG does when it is loaded into a process: read its setting once.
#include "registry.h"

namespace {

[[gnu::constructor]] void AtLoad() { cinreg::ReadLoadTimeSettings(); }

}  // namespace
