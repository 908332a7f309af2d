// Start and stop of the configuration manager, and the default file.
#include "config/config_state.h"

using namespace vorlak::config;

namespace {

FileSpec DefaultFile() {
  FileSpec system;
  if (fileGetSystemDirectory(&system) != 0) return FileSpec();
  FileSpec w32(system, "VORLAK.W32");
  if (!w32.IsEmpty() && fileCheckPath(w32) == 0) return w32;
  return FileSpec(system, "VORLAK.INI");
}

}  // namespace

ConfigErr configInit() {
  DropAllFiles();
  State().defaultFile = DefaultFile();
  return SetError(0);
}

void configTerm() {
  DropAllFiles();
  State().defaultFile = FileSpec();
  SetError(0);
}

ConfigErr configGetError() { return State().lastError; }
