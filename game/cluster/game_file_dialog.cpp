#include "cluster/game_file_dialog.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "cluster/main_controller.h"
#include "settings/game_strings.h"
#include "window/window.h"

namespace game {
namespace {

// The file-name field offers this many characters of its buffer.
constexpr DWORD kOfferedName = 256;

// As much of the text as the buffer holds with its terminator (and, for the
// filter list, the second terminator that ends it).
void CopyBounded(char* buffer, std::size_t size, const std::string& text, std::size_t reserve = 1) {
  const std::size_t length = std::min(text.size(), size - reserve);
  std::memcpy(buffer, text.data(), length);
  std::memset(buffer + length, 0, size - length);
}

HWND GameWindow() {
  const AMainController* controller = AMainController::Get();
  const TWindow* window = controller != nullptr ? controller->GetWindow() : nullptr;
  return window != nullptr ? window->GetWin32Window() : nullptr;
}

}  // namespace

GameFileDialog::GameFileDialog() {
  // The last character of the filter text separates its parts: each
  // becomes a NUL, which makes the NUL-separated list the dialog reads.
  const std::string filters = GetGameString("FileStrings", "FileFilters").GetText();
  CopyBounded(filter_, sizeof filter_, filters, 2);
  if (const std::size_t length = std::strlen(filter_); length > 0) {
    const char separator = filter_[length - 1];
    std::replace(filter_, filter_ + length, separator, '\0');
  }
  // The name field starts with the game's files' pattern ("*.vlm"); the
  // part after its last dot is added to a name typed without one.
  const std::string pattern = GetGameString("FileStrings", "FileExtension").GetText();
  CopyBounded(file_, sizeof file_, pattern);
  const std::size_t dot = pattern.find_last_of('.');
  CopyBounded(extension_, sizeof extension_, dot == std::string::npos ? pattern : pattern.substr(dot + 1));
  FileSpec programFolder;
  if (fileGetAppDirectory(&programFolder) != 0 || programFolder.GetFullPath(folder_, sizeof folder_) != 0)
    folder_[0] = '\0';

  record_.lStructSize = sizeof record_;
  record_.hwndOwner = GameWindow();
  record_.lpstrFilter = filter_[0] != '\0' ? filter_ : nullptr;
  record_.nFilterIndex = 1;
  record_.lpstrFile = file_;
  record_.nMaxFile = kOfferedName;
  record_.lpstrInitialDir = folder_;
  record_.lpstrDefExt = extension_[0] != '\0' && std::strpbrk(extension_, "*?") == nullptr ? extension_ : nullptr;
}

bool GameFileDialog::ChooseOpen() {
  record_.Flags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
  return GetOpenFileNameA(&record_) != FALSE;
}

bool GameFileDialog::ChooseSave() {
  // A new name is what a save is usually given: only its folder must exist.
  record_.Flags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST;
  return GetSaveFileNameA(&record_) != FALSE;
}

}  // namespace game
