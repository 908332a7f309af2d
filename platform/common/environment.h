// The layer's switches in the environment (VELMOR_HEADLESS=1 and the like).
#pragma once

#include <strings.h>

#include <cstdlib>

namespace platform {

// True when the variable is set to the value, in any case.
inline bool EnvironmentIs(const char* name, const char* value) {
  const char* actual = std::getenv(name);
  return actual != nullptr && strcasecmp(actual, value) == 0;
}

}  // namespace platform
