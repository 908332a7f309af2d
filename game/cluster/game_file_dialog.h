// GameFileDialog: the open and save dialogs for saved games, over the
// layer's own file dialogs in the game's window. The list shows the files
// of the game's extension ([FileStrings] FileFilters, FileExtension); it
// starts in the program folder, whose new files land in the player's own
// folder.
#pragma once

#include "file/file.h"
#include "win/comdlg.h"

namespace game {

class GameFileDialog {
 public:
  GameFileDialog();
  GameFileDialog(const GameFileDialog&) = delete;
  GameFileDialog& operator=(const GameFileDialog&) = delete;

  // True when the player chose a file: one that exists for Open; any name
  // in an existing folder for Save.
  bool ChooseOpen();
  bool ChooseSave();
  // The chosen file.
  FileSpec GetPath() const { return FileSpec(file_); }

 private:
  // The dialog's record and the texts it points at, each bounded by its
  // buffer.
  OPENFILENAMEA record_{};
  char folder_[256] = {};
  char file_[512] = {};
  char filter_[256] = {};
  char extension_[16] = {};
};

}  // namespace game
