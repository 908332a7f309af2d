// Which routine each selector runs.
#include "block_selectors.h"
#include "client_records.h"
#include "library_life.h"
#include "movie/copy_movie_data.h"
#include "movie/movie_selectors.h"
#include "palette_selectors.h"
#include "picture/picture_at_time.h"
#include "picture/picture_conversions.h"
#include "picture/picture_routines.h"
#include "selector_routines.h"
#include "sound/sound_media.h"

namespace cincore {
namespace {

// Routines of the picture code and of the movie routines that need it,
// which are not in the library yet: they answer 0 and change nothing.
std::int32_t NotYetBuilt(void*) { return 0; }

// No routine of the system calls this selector.
std::int32_t Reserved(void*) { return 0; }

// Wraps a routine that answers nothing so it fits the SelectorRoutine signature, answering 0;
// these selectors take no argument record, so the pointer is ignored.
std::int32_t ClearFirstErrorRoutine(void*) {
  ClearFirstError();
  return 0;
}
// The client count or status RegisterClient answers becomes the selector's 32-bit result as it is.
std::int32_t RegisterClientRoutine(void*) { return RegisterClient(); }
std::int32_t UnregisterClientRoutine(void*) {
  UnregisterClient();
  return 0;
}
// Serves both kCoreGetAndClearErrorLocked and kCoreGetAndClearError in the table below.
std::int32_t GetAndClearErrorRoutine(void*) { return GetAndClearError(); }
std::int32_t GetFirstErrorRoutine(void*) { return GetFirstError(); }
std::int32_t EnterMovieLibraryRoutine(void*) { return EnterMovieLibrary(); }
std::int32_t ExitMovieLibraryRoutine(void*) {
  ExitMovieLibrary();
  return 0;
}

// Every slot starts as NotYetBuilt because a default-initialised array of function pointers holds
// indeterminate values; any selector not assigned below answers 0 instead of jumping through
// garbage.
std::array<SelectorRoutine, kCoreSelectorCount> MakeTable() {
  std::array<SelectorRoutine, kCoreSelectorCount> table;
  table.fill(NotYetBuilt);
  // Kept apart from NotYetBuilt so that this slot stays 0 when the placeholder routines are
  // replaced.
  table[kCoreReserved06] = Reserved;

  table[kCoreClearFirstError] = ClearFirstErrorRoutine;
  table[kCoreRegisterClient] = RegisterClientRoutine;
  table[kCoreUnregisterClient] = UnregisterClientRoutine;
  // The locked and unlocked forms of the selector run the same routine.
  table[kCoreGetAndClearErrorLocked] = GetAndClearErrorRoutine;
  table[kCoreGetFirstError] = GetFirstErrorRoutine;
  table[kCoreEnterMovieLibrary] = EnterMovieLibraryRoutine;
  table[kCoreExitMovieLibrary] = ExitMovieLibraryRoutine;
  table[kCoreGetAndClearError] = GetAndClearErrorRoutine;

  table[kCoreNewBlockHandle] = NewBlockHandleRoutine;
  table[kCoreGetBlockHandlePointer] = GetBlockHandlePointerRoutine;
  table[kCoreLockBlockHandle] = LockBlockHandleRoutine;
  table[kCoreUnlockBlockHandle] = UnlockBlockHandleRoutine;
  table[kCoreGetBlockHandleSize] = GetBlockHandleSizeRoutine;
  table[kCoreGetBlockHandleError] = GetBlockHandleErrorRoutine;
  table[kCoreSetBlockHandleSize] = SetBlockHandleSizeRoutine;
  table[kCoreDisposeBlockHandle] = DisposeBlockHandleRoutine;
  table[kCoreGetBlockHandleFlags] = GetBlockHandleFlagsRoutine;
  table[kCoreSetBlockHandleFlags] = SetBlockHandleFlagsRoutine;
  table[kCoreNewEmptyBlockHandle] = NewEmptyBlockHandleRoutine;

  table[kCoreOpenPictureFile] = OpenPictureFileRoutine;
  table[kCoreClosePictureFile] = ClosePictureFileRoutine;
  table[kCoreDisposePicture] = DisposePictureRoutine;
  // Releasing and disposing a picture run the same routine.
  table[kCoreReleasePicture] = DisposePictureRoutine;
  table[kCoreDrawPictureToDC] = DrawPictureToDCRoutine;
  table[kCoreDrawPictureData] = DrawPictureDataRoutine;
  table[kCoreGetPictureDataInfo] = GetPictureDataInfoRoutine;
  table[kCoreGetPictureDataDescription] = GetPictureDataDescriptionRoutine;
  table[kCoreNewPictureFromData] = NewPictureFromDataRoutine;
  table[kCoreGetPictureDescription] = GetPictureDescriptionRoutine;
  table[kCoreGetMoviePictureAtTime] = GetMoviePictureAtTimeRoutine;
  table[kCoreGetMoviePosterPicture] = GetMoviePosterPictureRoutine;
  table[kCoreGetTrackPictureAtTime] = GetTrackPictureAtTimeRoutine;
  table[kCoreMakePackedDIBFromPicture] = MakePackedDIBFromPictureRoutine;
  table[kCoreGetPicturePalette] = GetPicturePaletteRoutine;
  table[kCoreCopyMovieData] = CopyMovieDataRoutine;

  table[kCoreSetPaletteEntryReserved] = SetPaletteEntryReservedRoutine;
  table[kCoreSetPaletteTracking] = SetPaletteTrackingRoutine;

  table[kCoreCountUserDataItems] = CountUserDataItemsRoutine;
  table[kCoreFindNextUserDataType] = FindNextUserDataTypeRoutine;
  table[kCoreCopyUserDataItem] = CopyUserDataItemRoutine;
  table[kCoreCopyUserDataText] = CopyUserDataTextRoutine;

  table[kCoreGetMovieSoundInfo] = GetMovieSoundInfoRoutine;

  // Runs after every assignment above, so any slot it writes replaces what was set here.
  InstallMovieSelectors(table);
  return table;
}

}  // namespace

// The function-local static is built once, on the first call; C++ makes that initialisation
// thread-safe, and the returned reference stays valid for the rest of the program.
const std::array<SelectorRoutine, kCoreSelectorCount>& SelectorRoutines() {
  static const std::array<SelectorRoutine, kCoreSelectorCount> table = MakeTable();
  return table;
}

}  // namespace cincore
