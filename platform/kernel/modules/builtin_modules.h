// Modules the layer supplies itself in place of the system's own libraries
// (the engine loads some of them by name and looks up exports by name).
#pragma once

#include <initializer_list>
#include <string>
#include <utility>

#include "win/kernel.h"

namespace platform::kernel {

struct BuiltinExport {
  const char* name;
  FARPROC procedure;
};

// name: the module's base name without extension ("KERNEL32"); LoadLibraryA
// and GetModuleHandleA find it with or without ".DLL", in any case.
void RegisterBuiltinModule(const char* name, std::initializer_list<BuiltinExport> exports);

// The program file's path on this machine (GetModuleFileNameA gives it as
// a drive path).
std::string ProgramHostPath();

template <typename Function>
FARPROC AsProc(Function* function) {
  return reinterpret_cast<FARPROC>(function);
}

}  // namespace platform::kernel
