/*
 * Asks the player whether to save a changed game and saves it through SaveLoad, either into the
 * game's own file or into one picked in a save dialog. Any failure is shown in a message box whose
 * text is looked up by key in the FileStrings table, with the game's name as the caption.
 * CopyFileSpec copies one file into another whole through the file manager. Its OpenFile guards
 * close both handles on every early return, and Close hands back the error of the destination's
 * final close.
 */
#include "cluster/saved_game_prompts.h"

#include <memory>

#include "cluster/game_file_dialog.h"
#include "cluster/main_controller.h"
#include "cluster/save_load.h"
#include "report/game_errors.h"
#include "settings/game_strings.h"
#include "utilities/game_message_box.h"
#include "win/user.h"

namespace game {
namespace {

// Returns the id of the button the player pressed, such as IDNO or IDCANCEL.
int ShowFileMessage(const char* key, UINT type) {
  return GameMessageBox(GetGameString("FileStrings", key).GetText(),
                        GetGameString("GeneralStrings", "AppName").GetText(), type);
}

// Closes a file of the file manager on every path.
struct OpenFile {
  explicit OpenFile(FileHandle* handle) : handle(handle) {}
  ~OpenFile() {
    if (handle != nullptr) fileClose(handle, 1);
  }
  // A close that fails is a copy that failed.
  FileErr Close() {
    const FileErr error = fileClose(handle, 1);
    handle = nullptr;
    return error;
  }
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  FileHandle* handle;
};

}  // namespace

std::int16_t OfferToSaveChanges(const FileSpec* gameFile, std::int16_t ask) {
  // With ask 0 the box offers only Yes and No.
  const int answer = ShowFileMessage("SaveChangesPrompt", (ask != 0 ? MB_YESNOCANCEL : MB_YESNO) | MB_ICONQUESTION);
  if (answer == IDCANCEL) return kSaveCancelled;
  if (answer == IDNO) return kSaveDeclined;
  SaveLoad saver;
  int result = SaveLoad::kSaveFailed;
  if (gameFile != nullptr) {
    result = saver.Save(*gameFile, 0);
  } else {
    GameFileDialog dialog;
    if (!dialog.ChooseSave()) return kSaveCancelled;
    result = saver.Save(dialog.GetPath(), 1);
  }
  // A replace the player declined saved nothing: the game is still to be
  // saved, so whatever was to follow (quitting, a new game) does not.
  if (result == SaveLoad::kReplaceDeclined) return kSaveCancelled;
  // A status other than none is reported even when Save answered kSaved. A result other than
  // kSaved with no status is reported as kStatusWriteFailed. Either way the caller gets
  // kSaveCancelled, so whatever was to follow does not happen.
  if (saver.GetStatus() != SaveLoad::kStatusNone || result != SaveLoad::kSaved) {
    ReportSaveError(saver.GetStatus() != SaveLoad::kStatusNone ? saver.GetStatus() : SaveLoad::kStatusWriteFailed);
    return kSaveCancelled;
  }
  return kSaveDone;
}

void ReportSaveError(std::int32_t status) {
  // Only the locked and volume-full statuses have their own message. Every other status,
  // kStatusWriteFailed included, shows GeneralFileErr, and the button pressed is ignored.
  const char* key = status == SaveLoad::kStatusLocked       ? "FileLocked"
                    : status == SaveLoad::kStatusVolumeFull ? "VolumeFull"
                                                            : "GeneralFileErr";
  ShowFileMessage(key, MB_OK);
}

std::uint16_t CopyFileSpec(const FileSpec& destination, const FileSpec& source) {
  // The source is opened first, so a source that cannot be opened fails before the destination is
  // touched.
  OpenFile from(fileOpen(source, kFileModeRead | kFileModeShareRead));
  if (from.handle == nullptr) return fileGetError();
  // A destination that fileCheckPath answers 0 for is deleted before it is made anew, and a failed
  // delete ends the copy with its error.
  if (fileCheckPath(destination) == 0) {
    if (const FileErr error = fileDelete(destination); error != 0) return error;
  }
  if (const FileErr error = fileCreate(destination, kFileCreateFile); error != 0) return error;
  OpenFile to(fileOpen(destination, kFileModeWrite));
  if (to.handle == nullptr) return fileGetError();
  const std::int32_t size = fileGetSize(from.handle);
  if (size < 0) return fileGetError();
  // One byte more than the file is allocated, so an empty source still gets a block; its length 0
  // is then read and written.
  std::unique_ptr<std::uint8_t[]> block(new (std::nothrow) std::uint8_t[static_cast<std::size_t>(size) + 1]);
  if (block == nullptr) return kGameErrNoMemory;
  auto length = static_cast<std::uint32_t>(size);
  if (const FileErr error = fileRead(from.handle, block.get(), &length); error != 0) return error;
  if (const FileErr error = fileWrite(to.handle, block.get(), &length); error != 0) return error;
  // The destination's close is the copy's last error check. After it the guard closes nothing, and
  // the source is closed by from's destructor.
  return to.Close();
}

}  // namespace game
