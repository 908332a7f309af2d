#include <dirent.h>
#include <dlfcn.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <optional>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/lock_order.h"
#include "common/trace.h"
#include "kernel/files/host_paths.h"
#include "kernel/files/win_paths.h"
#include "kernel/modules/builtin_modules.h"
#include "platform/ordinal_exports.h"

namespace platform::kernel {
namespace {

std::string Upper(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
  return text;
}

bool EndsWithNoCase(const std::string& text, const char* suffix) {
  const std::size_t n = std::strlen(suffix);
  return text.size() >= n && strcasecmp(text.c_str() + text.size() - n, suffix) == 0;
}

// "KERNEL32", "kernel32.dll" -> "KERNEL32"
std::string BuiltinKey(const std::string& name) {
  std::string base = name;
  if (EndsWithNoCase(base, ".DLL")) base.resize(base.size() - 4);
  return Upper(base);
}

struct Module {
  std::string path;     // built-in modules: their name, "KERNEL32.DLL"
  std::string builtin;  // built-in modules: their key, "KERNEL32"
  void* library = nullptr;
  std::unordered_map<std::string, FARPROC> exports;  // built-in modules
  int references = 0;
  std::uint16_t generation = 1;
  bool inUse = false;
};

struct ModuleTable {
  ModuleTable() {
    Module& program = slots.emplace_back();
    program.inUse = true;
    program.references = 1;
    program.library = dlopen(nullptr, RTLD_NOW);
    char path[4096];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    program.path = n > 0 ? std::string(path, static_cast<std::size_t>(n)) : std::string("velmor");
  }

  RankedMutex mutex{LockRank::kModules};
  std::vector<Module> slots;  // slot 0: the program
  std::unordered_map<std::string, std::unordered_map<std::string, FARPROC>> builtins;
};

ModuleTable& Table() {
  static ModuleTable table;
  return table;
}

HMODULE KeyOf(std::size_t slot, std::uint16_t generation) {
  return reinterpret_cast<HMODULE>((slot + 1) | (std::uintptr_t{generation} << 16));
}

Module* Find(ModuleTable& table, HMODULE handle) {
  if (handle == nullptr) return &table.slots[0];
  const auto key = reinterpret_cast<std::uintptr_t>(handle);
  const std::size_t slot = (key & 0xFFFF) - 1;
  if ((key & 0xFFFF) == 0 || key > 0xFFFFFFFFu || slot >= table.slots.size()) return nullptr;
  Module& module = table.slots[slot];
  if (!module.inUse || module.generation != static_cast<std::uint16_t>(key >> 16)) return nullptr;
  return &module;
}

std::string ProgramFolder(ModuleTable& table) {
  const std::string& exe = table.slots[0].path;
  const std::size_t slash = exe.rfind('/');
  return slash == std::string::npos ? std::string(".") : exe.substr(0, slash);
}

// The file in folder whose name matches without regard to case, or "".
std::string FindInFolder(const std::string& folder, const std::string& name) {
  const std::string exact = folder + "/" + name;
  if (access(exact.c_str(), F_OK) == 0) return exact;
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return {};
  std::string found;
  while (dirent* entry = readdir(dir)) {
    if (strcasecmp(entry->d_name, name.c_str()) == 0) {
      found = folder + "/" + entry->d_name;
      break;
    }
  }
  closedir(dir);
  return found;
}

// Where a module name leads: "X.DLL" is the shared object "X.so", and so is
// "X", since the original takes a name without an extension as "X.DLL" ("X."
// names the file "X" itself); other names (component files, "VORLAK32.MMX")
// are taken as they are.
std::string SharedObjectName(const std::string& name) {
  if (EndsWithNoCase(name, ".DLL")) return name.substr(0, name.size() - 4) + ".so";
  if (!name.empty() && name.back() == '.') return name.substr(0, name.size() - 1);
  const std::size_t slash = name.rfind('/');
  if (name.find('.', slash == std::string::npos ? 0 : slash + 1) == std::string::npos) return name + ".so";
  return name;
}

HMODULE Insert(ModuleTable& table, Module module) {
  std::size_t slot = 1;
  while (slot < table.slots.size() && table.slots[slot].inUse) ++slot;
  if (slot == table.slots.size()) {
    if (slot >= 0xFFFF) return nullptr;
    table.slots.emplace_back();
  }
  module.generation = static_cast<std::uint16_t>(table.slots[slot].generation);
  module.inUse = true;
  module.references = 1;
  table.slots[slot] = std::move(module);
  return KeyOf(slot, table.slots[slot].generation);
}

Module BuiltinModule(ModuleTable& table, const std::string& key) {
  Module module;
  module.builtin = key;
  module.path = key + ".DLL";
  module.exports = table.builtins[key];
  return module;
}

HMODULE FindLoaded(ModuleTable& table, const std::string& path, const std::string& builtinKey) {
  for (std::size_t slot = 1; slot < table.slots.size(); ++slot) {
    Module& module = table.slots[slot];
    if (!module.inUse) continue;
    const bool match = path.empty() ? module.builtin == builtinKey : module.builtin.empty() && module.path == path;
    if (match) return KeyOf(slot, module.generation);
  }
  return nullptr;
}

std::string Normalise(const char* name) {
  std::string text = name;
  std::replace(text.begin(), text.end(), '\\', '/');
  return text;
}

// A name with a drive or a backslash is a Windows path: it leads to a file
// of this machine through the drive table.
bool IsWindowsPath(const char* name) {
  return std::strchr(name, '\\') != nullptr || (std::isalpha(static_cast<unsigned char>(name[0])) && name[1] == ':');
}

std::string HostPathOf(const char* windowsPath) {
  const std::optional<HostLocation> location = LocatePath(windowsPath);
  return location ? location->ReadPath() : std::string();
}

std::string ResolvePath(ModuleTable& table, const std::string& name) {
  const std::size_t slash = name.rfind('/');
  if (slash != std::string::npos) {
    const std::string folder = slash == 0 ? "/" : name.substr(0, slash);
    std::string found = FindInFolder(folder, SharedObjectName(name.substr(slash + 1)));
    if (found.empty()) found = FindInFolder(folder, name.substr(slash + 1));
    return found;
  }
  return FindInFolder(ProgramFolder(table), SharedObjectName(name));
}

}  // namespace

std::string ProgramHostPath() {
  ModuleTable& table = Table();
  std::lock_guard lock(table.mutex);
  return table.slots[0].path;
}

void RegisterBuiltinModule(const char* name, std::initializer_list<BuiltinExport> exports) {
  ModuleTable& table = Table();
  std::lock_guard lock(table.mutex);
  auto& entries = table.builtins[BuiltinKey(name)];
  for (const BuiltinExport& e : exports) entries[e.name] = e.procedure;
}

}  // namespace platform::kernel

using namespace platform::kernel;

namespace {

HMODULE LoadModule(LPCSTR fileName) {
  if (fileName == nullptr || *fileName == '\0') {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // Resolved before the table is locked: the drive table asks for the
  // program's path, which takes the table's lock.
  const std::string name = IsWindowsPath(fileName) ? HostPathOf(fileName) : Normalise(fileName);
  if (name.empty()) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  ModuleTable& table = Table();
  std::unique_lock lock(table.mutex);

  const std::string key = BuiltinKey(name);
  if (name.find('/') == std::string::npos && table.builtins.contains(key)) {
    if (HMODULE loaded = FindLoaded(table, {}, key)) {
      ++Find(table, loaded)->references;
      return loaded;
    }
    return Insert(table, BuiltinModule(table, key));
  }

  std::string path = ResolvePath(table, name);
  if (!path.empty()) {
    if (HMODULE loaded = FindLoaded(table, path, {})) {
      ++Find(table, loaded)->references;
      return loaded;
    }
  }
  // Not beside the program: the library search path, by the mapped name.
  const std::string target = path.empty() ? SharedObjectName(name) : path;
  // Loading runs the module's initializers, which may call the layer (this
  // table too): the table is not locked meanwhile.
  lock.unlock();
  void* library = dlopen(target.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  if (path.empty()) {
    char resolved[4096] = {};
    if (dlinfo(library, RTLD_DI_ORIGIN, resolved) == 0)
      path = std::string(resolved) + "/" + target.substr(target.rfind('/') + 1);
    else
      path = target;
  }
  lock.lock();
  // Another thread may have loaded it meanwhile, or it was found by the
  // library search path under a name already loaded.
  HMODULE loaded = FindLoaded(table, path, {});
  if (loaded != nullptr) {
    ++Find(table, loaded)->references;
  } else {
    Module module;
    module.path = path;
    module.library = library;
    loaded = Insert(table, std::move(module));
    if (loaded != nullptr) return loaded;
  }
  lock.unlock();
  dlclose(library);  // dlopen counted it; our table counts for us
  return loaded;
}

// The name a module's ordinal table gives a number; null when it has no
// table or the table no such number (0 is never an export).
const char* OrdinalExportName(const Module& module, std::uint16_t ordinal) {
  if (module.library == nullptr || ordinal == 0) return nullptr;
  const auto* table = static_cast<const VelmorOrdinalExport*>(dlsym(module.library, kVelmorOrdinalExportsSymbol));
  for (; table != nullptr && table->ordinal != 0; ++table) {
    if (table->ordinal == ordinal) return table->name;
  }
  return nullptr;
}

}  // namespace

HMODULE LoadLibraryA(LPCSTR fileName) {
  HMODULE module = LoadModule(fileName);
  VELMOR_TRACE_AT(platform::trace::kModules, "load \"%s\": %p", fileName != nullptr ? fileName : "",
                  static_cast<void*>(module));
  return module;
}

BOOL FreeLibrary(HMODULE handle) {
  void* library = nullptr;
  {
    ModuleTable& table = Table();
    std::lock_guard lock(table.mutex);
    Module* module = handle == nullptr ? nullptr : Find(table, handle);
    if (module == nullptr || module == &table.slots[0]) {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
    if (--module->references > 0) return TRUE;
    library = module->library;
    const std::uint16_t next = static_cast<std::uint16_t>(module->generation % 0xFFFF + 1);
    *module = Module{};
    module->generation = next;
  }
  VELMOR_TRACE_AT(platform::trace::kModules, "unload %p", static_cast<void*>(handle));
  // Unloading runs the module's finalizers, which may call the layer: the
  // table is not locked meanwhile.
  if (library != nullptr) dlclose(library);
  return TRUE;
}

FARPROC GetProcAddress(HMODULE handle, LPCSTR procName) {
  ModuleTable& table = Table();
  std::lock_guard lock(table.mutex);
  Module* module = Find(table, handle);
  if (module == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  // A number names the export the module's ordinal table lists under it.
  if (reinterpret_cast<std::uintptr_t>(procName) < 0x10000) {
    procName = OrdinalExportName(*module, static_cast<std::uint16_t>(reinterpret_cast<std::uintptr_t>(procName)));
    if (procName == nullptr) {
      SetLastError(ERROR_PROC_NOT_FOUND);
      return nullptr;
    }
  }
  FARPROC procedure = nullptr;
  if (module->library == nullptr) {
    auto it = module->exports.find(procName);
    if (it != module->exports.end()) procedure = it->second;
  } else {
    procedure = reinterpret_cast<FARPROC>(dlsym(module->library, procName));
  }
  if (procedure == nullptr) SetLastError(ERROR_PROC_NOT_FOUND);
  return procedure;
}

DWORD GetModuleFileNameA(HMODULE handle, LPSTR fileName, DWORD size) {
  std::string path;
  bool onDisk = false;
  {
    ModuleTable& table = Table();
    std::lock_guard lock(table.mutex);
    Module* module = Find(table, handle);
    if (module == nullptr || fileName == nullptr || size == 0) {
      SetLastError(ERROR_INVALID_HANDLE);
      return 0;
    }
    path = module->path;
    onDisk = module->builtin.empty();
  }
  // Paths are given as the program sees them: on a drive, when one holds the file.
  if (onDisk)
    if (std::optional<WinPath> onDrive = WinPathOfHostPath(path)) path = FormatWinPath(*onDrive);
  const std::size_t copied = std::min<std::size_t>(path.size(), size - 1);
  std::memcpy(fileName, path.data(), copied);
  fileName[copied] = '\0';
  if (copied < path.size()) SetLastError(ERROR_INSUFFICIENT_BUFFER);
  return static_cast<DWORD>(copied);
}

HMODULE GetModuleHandleA(LPCSTR moduleName) {
  const std::string name =
      moduleName == nullptr ? std::string() : IsWindowsPath(moduleName) ? HostPathOf(moduleName) : Normalise(moduleName);
  ModuleTable& table = Table();
  std::lock_guard lock(table.mutex);
  if (moduleName == nullptr) return KeyOf(0, table.slots[0].generation);
  const std::string key = BuiltinKey(name);
  if (!name.empty() && name.find('/') == std::string::npos && table.builtins.contains(key)) {
    if (HMODULE loaded = FindLoaded(table, {}, key)) return loaded;
    // The system's own libraries are always mapped into every process.
    return Insert(table, BuiltinModule(table, key));
  }
  const std::string path = ResolvePath(table, name);
  if (!path.empty())
    if (HMODULE loaded = FindLoaded(table, path, {})) return loaded;
  SetLastError(ERROR_MOD_NOT_FOUND);
  return nullptr;
}
