#include "library_life.h"

#include <string_view>

#include "api_lock.h"
#include "client_records.h"
#include "datahandler/data_handler_layer.h"
#include "imaging/display_info.h"
#include "imaging_bridge.h"
#include "library_services.h"
#include "library_settings.h"
#include "library_state.h"
#include "movie/live_movies.h"
#include "open_objects.h"
#include "own_binding.h"
#include "selector_routines.h"
#include "win/kernel.h"

namespace cincore {
namespace {

ExtraStartStep gExtraStartStep = nullptr;

// Runs once, at the first use, whether or not it succeeds: the first
// service that fails ends it.
bool StartServices(LibraryState& library) {
  library.registry = LoadLibraryA("CINREG.DLL");
  // Bound only now that the registry is loaded: the display's start
  // already calls it.
  BindOwnEntries();
  InstallCoreUserDataServices();
  return SchedulerInit(library.module) && movielib::imaging::InitDisplay() && StartSoundOutput() &&
         StartMusicOutput() && (gExtraStartStep == nullptr || gExtraStartStep());
}

void StopServices(LibraryState& library) {
  SchedulerStop();
  RemoveCoreUserDataServices();
  ForgetOpenDataHandlers();
  movielib::imaging::ReleaseDisplay();
  if (library.registry != nullptr) FreeLibrary(library.registry);
  library.registry = nullptr;
  library.servicesReady = false;
}

// Finds the library's own module and folder once it is in the module table.
void NoteOwnModule(LibraryState& library) {
  if (library.module != nullptr) return;
  library.module = GetModuleHandleA("CINCORE");
  if (library.module == nullptr) return;
  char path[MAX_PATH];
  const DWORD length = GetModuleFileNameA(library.module, path, sizeof path);
  if (length == 0 || length >= sizeof path) return;
  const std::string_view text(path, length);
  std::size_t cut = text.rfind('\\');
  if (cut == std::string_view::npos) cut = text.rfind('/');
  library.directory.fill('\0');
  if (cut != std::string_view::npos) text.copy(library.directory.data(), cut + 1);
}

// The last use's end takes everything the library set up in the process:
// its services, and the hooks of every thread still a client, which would
// call into a library that its release may unmap next. What the library's
// state then holds on the heap goes too, so an unloaded library leaves
// nothing behind; nothing of this waits for the library to leave the
// process.
void EndLastUse(LibraryState& library) {
  StopServices(library);
  UnbindOwnEntries();
  RemoveEveryClientsHooks();
  TheLiveMovies().ReleaseSpareStorage();
}

}  // namespace

void SetExtraStartStep(ExtraStartStep step) { gExtraStartStep = step; }

std::int32_t EnterMovieLibrary() {
  LibraryState& library = Library();
  NoteOwnModule(library);
  InstallCoreImagingServices();
  RegisterOpenObject(kEnteredMarker);
  // The first use binds once it has loaded the registry; a later one binds
  // to the modules as they are.
  if (library.useCount++ == 0) library.servicesReady = StartServices(library);
  else BindOwnEntries();
  // A failed start is not tried again before the last use ends; no thread becomes a client of a
  // library whose services did not start.
  if (!library.servicesReady) return kCoreErrNotClient;
  return RegisterClient();
}

void ExitMovieLibrary() {
  UnregisterClient();
  if (!IsClient()) DisposeThreadObjects(GetCurrentThreadId(), true);
  LibraryState& library = Library();
  if (library.useCount == 0) return;
  if (--library.useCount == 0) EndLastUse(library);
}

void LoadIntoProcess() {
  CreateCoreState();
  InstallCoreImagingServices();
  ReadLoadSettings();
}

}  // namespace cincore
