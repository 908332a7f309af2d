/*
 * Binds the engine to the movie core and registry libraries by name at run time, keeping their
 * entry points in one process-wide record. Each entry first points at a binder that runs the whole
 * load on its first use and then forwards the call. Once a load has been tried, the binders answer
 * CIN_CORE_UNBOUND instead. Loads are counted per library: the first maps the library and enters
 * the core, later ones only count, and only the release that brings a count to zero ends the
 * core's use and unloads. Releases go registry first, then core, the reverse of loading.
 */
#include "movie/movie_binding.h"

#include "movie/binding_test_hooks.h"

#include <atomic>
#include <new>

#include "cinreg/registry_calls.h"
#include "win/kernel.h"
#include "win/version.h"

namespace {

constexpr char kCoreName[] = "CINCORE.DLL";
constexpr char kRegistryName[] = "CINREG.DLL";

std::int32_t BindCoreOnFirstCall(std::uint16_t interfaceCode, std::int16_t selector, void* args);
std::int32_t BindRegistryOnFirstCall(std::uint16_t interfaceCode, std::int16_t selector, void* args);

// Every call goes through the two atomic entries, which point back at their binders whenever the
// library is not held. loadAttempted is set by every load and is cleared only by rebuilding the
// record.
struct Binding {
  std::atomic<CinEntryProc> core{BindCoreOnFirstCall};
  std::atomic<CinEntryProc> registry{BindRegistryOnFirstCall};
  HMODULE coreModule = nullptr;
  HMODULE registryModule = nullptr;
  bool loadAttempted = false;
  int coreReferences = 0;
  int registryReferences = 0;
  // Whether the core's use was entered: only then is it ended.
  bool coreEntered = false;
  const char* coreName = kCoreName;
  const char* registryName = kRegistryName;
};

// A function-local static, so there is one record per process, built on its first use.
Binding& State() {
  static Binding binding;
  return binding;
}

// The version block the binding reads, at most.
constexpr DWORD kVersionBufferBytes = 2032;

// loadAttempted is set before the load starts. If the load fails, the entry still points here, so
// the forwarded call comes back and returns unbound instead of loading again. After a release,
// calls also answer unbound, because the binding does not reload by itself.
std::int32_t BindCoreOnFirstCall(std::uint16_t interfaceCode, std::int16_t selector, void* args) {
  Binding& binding = State();
  if (binding.loadAttempted) return CIN_CORE_UNBOUND;
  LoadMovieLibraries(nullptr);
  return binding.core.load()(interfaceCode, selector, args);
}

// Works like the core's binder. A first registry call loads and enters the core as well.
std::int32_t BindRegistryOnFirstCall(std::uint16_t interfaceCode, std::int16_t selector, void* args) {
  Binding& binding = State();
  if (binding.loadAttempted) return CIN_CORE_UNBOUND;
  LoadMovieLibraries(nullptr);
  return binding.registry.load()(interfaceCode, selector, args);
}

// Restores the process error mode when it goes out of scope.
class QuietLoads {
 public:
  // SEM_NOOPENFILEERRORBOX makes a missing library fail LoadLibraryA without the system's error
  // box. The caller's own mode comes back at the end of the scope.
  QuietLoads() : previous_(SetErrorMode(SEM_NOOPENFILEERRORBOX)) {}
  ~QuietLoads() { SetErrorMode(previous_); }
  QuietLoads(const QuietLoads&) = delete;
  QuietLoads& operator=(const QuietLoads&) = delete;

 private:
  UINT previous_;
};

// Only the first use maps the library. Each success adds one reference, while a failure leaves the
// count unchanged and the entry pointing at its binder.
std::int32_t LoadCoreLibrary(Binding& binding) {
  if (binding.coreModule == nullptr) {
    const HMODULE module = LoadLibraryA(binding.coreName);
    if (module == nullptr) {
      binding.core = BindCoreOnFirstCall;
      return kMovieLibraryMissing;
    }
    const FARPROC entry = GetProcAddress(module, "_EntryPoint");
    if (entry == nullptr) {
      // Left loaded, as it came: a library without its entry is not ours to unload.
      binding.core = BindCoreOnFirstCall;
      return kMovieLibraryRefused;
    }
    binding.coreModule = module;
    binding.core = reinterpret_cast<CinEntryProc>(entry);
  }
  ++binding.coreReferences;
  return kMovieLibrariesLoaded;
}

// The library counts only if it exports both _EntryPoint and _CMgrInitialize and initialize
// returns CIN_STARTED. Otherwise it is unloaded again.
std::int32_t LoadRegistryLibrary(Binding& binding) {
  if (binding.registryModule == nullptr) {
    const HMODULE module = LoadLibraryA(binding.registryName);
    if (module == nullptr) {
      binding.registry = BindRegistryOnFirstCall;
      return kMovieLibraryMissing;
    }
    const FARPROC entry = GetProcAddress(module, "_EntryPoint");
    const auto initialize = reinterpret_cast<CinInitializeProc>(GetProcAddress(module, "_CMgrInitialize"));
    if (entry == nullptr || initialize == nullptr || initialize() != CIN_STARTED) {
      binding.registry = BindRegistryOnFirstCall;
      FreeLibrary(module);
      return kMovieLibraryRefused;
    }
    binding.registryModule = module;
    binding.registry = reinterpret_cast<CinEntryProc>(entry);
  }
  ++binding.registryReferences;
  return kMovieLibrariesLoaded;
}

// A count of zero makes this a no-op, so extra releases do nothing. The core's use is ended only
// if this binding entered it, so a load that was refused before entering leaves another user's use
// of the core alone.
void ReleaseCoreLibrary(Binding& binding) {
  if (binding.coreReferences == 0 || --binding.coreReferences > 0) return;
  if (binding.coreEntered) {
    binding.core.load()(0, kCoreExitMovieLibrary, nullptr);
    binding.coreEntered = false;
  }
  // Top bit clear: Windows NT, which unmaps a freed library.
  if ((GetVersion() & 0x80000000u) == 0) FreeLibrary(binding.coreModule);
  // On other versions the module reference is kept, so the library stays mapped and a later
  // LoadLibraryA finds it again. The handle is forgotten either way.
  binding.coreModule = nullptr;
  binding.core = BindCoreOnFirstCall;
}

void ReleaseRegistryLibrary(Binding& binding) {
  if (binding.registryReferences == 0 || --binding.registryReferences > 0) return;
  // Pairs with the initialize done at load. If the export is missing, the library is simply freed.
  if (const auto terminate =
          reinterpret_cast<CinTerminateProc>(GetProcAddress(binding.registryModule, "_CMgrTerminate"))) {
    terminate();
  }
  FreeLibrary(binding.registryModule);
  binding.registryModule = nullptr;
  binding.registry = BindRegistryOnFirstCall;
}

// Frees the version library when it goes out of scope.
struct VersionLibrary {
  // version.dll is loaded for each use. A null module makes Find return null for every name.
  HMODULE module = LoadLibraryA("version.dll");
  ~VersionLibrary() {
    if (module != nullptr) FreeLibrary(module);
  }
  template <typename Proc>
  Proc Find(const char* name) const {
    return module != nullptr ? reinterpret_cast<Proc>(GetProcAddress(module, name)) : nullptr;
  }
};

}  // namespace

// Loads the core first, then the registry; a refused registry gives back the core reference just
// taken. The core is entered only after both libraries loaded and only on the first core
// reference, so a failed registry never enters it.
std::int32_t LoadMovieLibraries(std::uint16_t* version) {
  Binding& binding = State();
  binding.loadAttempted = true;
  QuietLoads quiet;
  if (const std::int32_t result = LoadCoreLibrary(binding); result != kMovieLibrariesLoaded) return result;
  if (const std::int32_t result = LoadRegistryLibrary(binding); result != kMovieLibrariesLoaded) {
    ReleaseCoreLibrary(binding);
    return result;
  }
  if (version != nullptr) *version = GetCoreLibraryVersion();
  if (binding.coreReferences == 1 && !binding.coreEntered) {
    binding.core.load()(0, kCoreEnterMovieLibrary, nullptr);
    binding.coreEntered = true;
  }
  return kMovieLibrariesLoaded;
}

// Returns 0 when the core is not held or when any step fails.
std::uint16_t GetCoreLibraryVersion() {
  const HMODULE core = State().coreModule;
  if (core == nullptr) return 0;
  const VersionLibrary library;
  using SizeProc = DWORD (*)(LPCSTR, LPDWORD);
  using InfoProc = BOOL (*)(LPCSTR, DWORD, DWORD, LPVOID);
  using QueryProc = BOOL (*)(LPCVOID, LPCSTR, LPVOID*, UINT*);
  const auto size = library.Find<SizeProc>("GetFileVersionInfoSizeA");
  const auto info = library.Find<InfoProc>("GetFileVersionInfoA");
  const auto query = library.Find<QueryProc>("VerQueryValueA");
  if (size == nullptr || info == nullptr || query == nullptr) return 0;

  char path[MAX_PATH];
  const DWORD length = GetModuleFileNameA(core, path, sizeof path);
  // A length equal to the buffer size means the path may have been cut short.
  if (length == 0 || length >= sizeof path) return 0;
  DWORD handle = 0;
  const DWORD needed = size(path, &handle);
  // A version block beyond the buffer is not read at all, rather than cut.
  if (needed == 0 || needed > kVersionBufferBytes) return 0;
  alignas(8) char block[kVersionBufferBytes];
  if (!info(path, handle, kVersionBufferBytes, block)) return 0;
  void* fixed = nullptr;
  UINT fixedLength = 0;
  if (!query(block, "\\", &fixed, &fixedLength) || fixed == nullptr || fixedLength < sizeof(VS_FIXEDFILEINFO)) {
    return 0;
  }
  const auto* fileInfo = static_cast<const VS_FIXEDFILEINFO*>(fixed);
  const DWORD a = fileInfo->dwProductVersionMS >> 16;
  const DWORD b = fileInfo->dwProductVersionMS & 0xFFFF;
  const DWORD c = fileInfo->dwProductVersionLS >> 16;
  const DWORD d = fileInfo->dwProductVersionLS & 0xFFFF;
  return static_cast<std::uint16_t>(((16 * a + 10 * b + c) << 8) + d);
}

void ReleaseMovieLibraries() {
  Binding& binding = State();
  ReleaseRegistryLibrary(binding);
  ReleaseCoreLibrary(binding);
}

// Core calls always pass interface code 0.
std::int32_t MovieCoreCall(std::int16_t selector, void* args) { return State().core.load()(0, selector, args); }

std::int32_t MovieRegistryCall(std::uint16_t interfaceCode, std::int16_t selector, void* args) {
  return State().registry.load()(interfaceCode, selector, args);
}

// Controller calls go through the registry's entry under kCinMovieController.
std::int32_t MovieControllerCall(std::int16_t selector, void* args) {
  return MovieRegistryCall(kCinMovieController, selector, args);
}

namespace movie_binding_test {

// A null name restores the default. A name takes effect only at the next mapping.
void UseLibraryNames(const char* core, const char* registry) {
  State().coreName = core != nullptr ? core : kCoreName;
  State().registryName = registry != nullptr ? registry : kRegistryName;
}

// Destroys and rebuilds the record in place, which clears the counts, handles, entries and
// loadAttempted without freeing any library. The names survive the rebuild.
void ForgetBinding() {
  const char* core = State().coreName;
  const char* registry = State().registryName;
  State().~Binding();
  new (&State()) Binding;
  State().coreName = core;
  State().registryName = registry;
}

}  // namespace movie_binding_test
