/*
 * Finds the running program's folder from the path ProgramHostPath gives, taking the text before
 * its last '/' or "." when there is none, then resolves it with realpath and drops trailing
 * slashes, keeping a lone '/'.
 */
#include "kernel/system/program_folder.h"

#include <climits>
#include <cstdlib>

#include "kernel/modules/builtin_modules.h"

namespace platform::kernel {

std::string ProgramFolder() {
  const std::string program = ProgramHostPath();
  const std::size_t slash = program.rfind('/');
  return CanonicalFolder(slash == std::string::npos ? std::string(".") : program.substr(0, slash));
}

std::string CanonicalFolder(const std::string& folder) {
  char resolved[PATH_MAX];
  std::string result = realpath(folder.c_str(), resolved) != nullptr ? std::string(resolved) : folder;
  while (result.size() > 1 && result.back() == '/') result.pop_back();
  return result;
}

}  // namespace platform::kernel
