// GetOpenFileNameA and GetSaveFileNameA: one dialog the layer lays out
// and runs like its message boxes, over the folder the caller names (or
// the current directory): the name field above the list of the files
// that match the chosen pattern, the folder list beside it.
#include <algorithm>
#include <cstring>
#include <string>

#include "desktop/desktop.h"
#include "user/dialogs/controls.h"
#include "user/dialogs/dialogs.h"
#include "user/dialogs/file_dialog_folder.h"
#include "user/messages/modal_loop.h"
#include "win/comdlg.h"
#include "win/kernel.h"

namespace platform::user {
namespace {

// Each id names one control of the template Layout builds; the procedure and helpers reach the
// controls only through these ids with GetDlgItem and the SetDlgItem/SendDlgItem calls.
constexpr int kNameLabel = 1090;
constexpr int kNameField = 1152;
constexpr int kFileList = 1120;
constexpr int kFolderLabel = 1091;
constexpr int kFolderPath = 1088;
constexpr int kFolderList = 1121;
constexpr int kTypeText = 1089;

// Read back by CommDlgExtendedError; being thread_local, a dialog run on one thread leaves another
// thread's code as it was, and RunFileDialog resets it to 0 on each call.
thread_local DWORD gLastError = 0;

// Lives on RunFileDialog's stack; its address goes to WM_INITDIALOG as the parameter and is kept
// in the window's user data, so it must outlive RunModalDialog. folder and pattern decide what
// Refill lists; typeText is the line under the lists.
struct FileDialog {
  OPENFILENAMEA* ofn = nullptr;
  bool save = false;
  std::string folder;
  std::string pattern;
  std::string typeText;
};

// The nFilterIndex-th pair of the caller's filter list, description and
// pattern; "*.*" without one.
void ChosenFilter(const OPENFILENAMEA& ofn, std::string* description, std::string* pattern) {
  *pattern = "*.*";
  // With no filter list the description is left untouched and the pattern stays "*.*".
  if (ofn.lpstrFilter == nullptr) return;
  // An index of 0 counts as 1. The list holds NUL-ended description/pattern pairs closed by an
  // empty string: for "Saves\0*.vlm\0All\0*.*\0\0" and index 2, the first pass skips "Saves" and
  // "*.vlm", the second gives "All" and "*.*".
  const DWORD wanted = std::max<DWORD>(ofn.nFilterIndex, 1);
  const char* at = ofn.lpstrFilter;
  for (DWORD index = 1; *at != '\0'; ++index) {
    const char* patternText = at + std::strlen(at) + 1;
    if (index == wanted) {
      *description = at;
      // An empty pattern keeps "*.*" though the description is still taken.
      if (*patternText != '\0') *pattern = patternText;
      return;
    }
    // A description with no pattern after it ends the list; an index past the last pair leaves the
    // description untouched and the pattern "*.*".
    if (*patternText == '\0') return;
    at = patternText + std::strlen(patternText) + 1;
  }
}

// Reads at most MAX_PATH-1 characters and trims spaces at both ends; a field of only spaces comes
// back empty, since find_first_not_of gives npos and the whole text is erased.
std::string Text(HWND dialog, int id) {
  char text[MAX_PATH] = {};
  GetDlgItemTextA(dialog, id, text, sizeof text);
  std::string value = text;
  value.erase(0, value.find_first_not_of(' '));
  if (const std::size_t last = value.find_last_not_of(' '); last != std::string::npos) value.erase(last + 1);
  return value;
}

// Asks ListFolderView for the folder's files matching the pattern and its folder entries, replaces
// both lists' contents, selects the first folder line so ListLine has a line to read there, and
// shows the folder path.
void Refill(HWND dialog, FileDialog& state) {
  const FolderView view = ListFolderView(state.folder, state.pattern);
  for (const auto& [id, lines] : {std::pair{kFileList, &view.files}, std::pair{kFolderList, &view.folders}}) {
    SendDlgItemMessageA(dialog, id, LB_RESETCONTENT, 0, 0);
    for (const std::string& line : *lines) SendDlgItemMessageA(dialog, id, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
  }
  SendDlgItemMessageA(dialog, kFolderList, LB_SETCURSEL, 0, 0);
  SetDlgItemTextA(dialog, kFolderPath, state.folder.c_str());
}

// An empty or missing folder is ignored: state and lists stay as they were.
void GoTo(HWND dialog, FileDialog& state, const std::string& folder) {
  if (folder.empty() || !IsExistingFolder(folder)) return;
  state.folder = folder;
  Refill(dialog, state);
}

// Empty when nothing is selected or the length cannot be read; the buffer has room for the
// terminator LB_GETTEXT writes and is then cut to the text's length.
std::string ListLine(HWND dialog, int id) {
  const LRESULT selected = SendDlgItemMessageA(dialog, id, LB_GETCURSEL, 0, 0);
  const LRESULT length = SendDlgItemMessageA(dialog, id, LB_GETTEXTLEN, static_cast<WPARAM>(selected), 0);
  if (selected == LB_ERR || length == LB_ERR) return {};
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  SendDlgItemMessageA(dialog, id, LB_GETTEXT, static_cast<WPARAM>(selected), reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<std::size_t>(length));
  return text;
}

// The name field shows the text, selected: what the player types next
// takes its place.
void ShowName(HWND dialog, const std::string& text) {
  SetDlgItemTextA(dialog, kNameField, text.c_str());
  SendDlgItemMessageA(dialog, kNameField, EM_SETSEL, 0, -1);
}

// The warning takes the dialog's caption as its title and runs modally over the dialog; afterwards
// the name field gets the focus with its text selected, ready to be typed over.
void Complain(HWND dialog, const std::string& text) {
  const std::string caption = ControlText(dialog);
  MessageBoxA(dialog, text.c_str(), caption.c_str(), MB_OK | MB_ICONWARNING);
  SetFocus(GetDlgItem(dialog, kNameField));
  SendDlgItemMessageA(dialog, kNameField, EM_SETSEL, 0, -1);
}

// Hands the chosen path to the caller; false when its buffer is too small.
bool Deliver(FileDialog& state, const std::string& path) {
  OPENFILENAMEA& ofn = *state.ofn;
  // The path needs its length plus one for the terminator: a 12-character path needs nMaxFile of
  // at least 13.
  if (ofn.lpstrFile == nullptr || path.size() + 1 > ofn.nMaxFile) {
    gLastError = FNERR_BUFFERTOOSMALL;
    if (ofn.lpstrFile != nullptr && ofn.nMaxFile >= 2) {
      // The size it needs, in its first two bytes, as callers expect.
      const auto needed = static_cast<WORD>(std::min<std::size_t>(path.size() + 1, 0xFFFF));
      std::memcpy(ofn.lpstrFile, &needed, sizeof needed);
    }
    return false;
  }
  // nFileOffset and nFileExtension are offsets into the path as copied, cut to WORD.
  std::memcpy(ofn.lpstrFile, path.c_str(), path.size() + 1);
  ofn.nFileOffset = static_cast<WORD>(NameOffset(path));
  ofn.nFileExtension = static_cast<WORD>(ExtensionOffset(path));
  // The title is cut to nMaxFileTitle-1 characters and always terminated.
  if (ofn.lpstrFileTitle != nullptr && ofn.nMaxFileTitle > 0) {
    const std::string name = path.substr(NameOffset(path));
    const std::size_t length = std::min<std::size_t>(name.size(), ofn.nMaxFileTitle - 1);
    std::memcpy(ofn.lpstrFileTitle, name.c_str(), length);
    ofn.lpstrFileTitle[length] = '\0';
  }
  return true;
}

// OK, Enter or a double click on a file: what the name field says.
void Accept(HWND dialog, FileDialog& state) {
  // Enter in the folder list opens the folder.
  if (GetFocus() == GetDlgItem(dialog, kFolderList)) {
    GoTo(dialog, state, FolderOfEntry(state.folder, ListLine(dialog, kFolderList)));
    return;
  }
  // An empty or all-space field does nothing; the dialog stays open.
  const std::string typed = Text(dialog, kNameField);
  if (typed.empty()) return;
  std::string path = ResolveTyped(state.folder, typed);
  // An empty result is how ResolveTyped reports a name it cannot resolve.
  if (path.empty()) {
    Complain(dialog, typed + "\nThe file name is not valid.");
    return;
  }
  if (HasWildcard(typed)) {
    // A pattern: its folder becomes the one shown, the pattern the filter.
    const std::size_t name = NameOffset(path);
    // Only a path with a folder part moves the view; GoTo ignores a folder that does not exist,
    // and the pattern is taken either way.
    if (name > 0) GoTo(dialog, state, ResolveTyped(path.substr(0, name), "."));
    state.pattern = path.substr(name);
    // Refilled here as well, since GoTo refills only when the folder changes.
    Refill(dialog, state);
    ShowName(dialog, state.pattern);
    return;
  }
  // A typed folder is opened, and the name field goes back to the current pattern.
  if (IsExistingFolder(path)) {
    GoTo(dialog, state, path);
    ShowName(dialog, state.pattern);
    return;
  }
  const OPENFILENAMEA& ofn = *state.ofn;
  // The default extension is added only when ExtensionOffset finds none and the path does not end
  // in a dot: "slot1" with "vlm" becomes "slot1.vlm", "slot1." stays as typed.
  if (ofn.lpstrDefExt != nullptr && *ofn.lpstrDefExt != '\0' && ExtensionOffset(path) == path.size() &&
      path.back() != '.') {
    path += std::string(".") + ofn.lpstrDefExt;
  }
  const std::string folder = path.substr(0, NameOffset(path));
  // Either flag demands the folder; the checks run folder, then file, then overwrite, each keeping
  // the dialog open with a warning.
  if ((ofn.Flags & (OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST)) != 0 && !IsExistingFolder(ResolveTyped(folder, "."))) {
    Complain(dialog, path + "\nThe folder does not exist.\nCheck the path and try again.");
    return;
  }
  const bool exists = IsExistingFile(path);
  if ((ofn.Flags & OFN_FILEMUSTEXIST) != 0 && !exists) {
    Complain(dialog, path + "\nFile not found.\nCheck the file name and try again.");
    return;
  }
  // Only saving asks; any answer but Yes returns to the dialog.
  if (state.save && exists && (ofn.Flags & OFN_OVERWRITEPROMPT) != 0) {
    const std::string question = path + " already exists.\nDo you want to replace it?";
    if (MessageBoxA(dialog, question.c_str(), ControlText(dialog).c_str(), MB_YESNO | MB_ICONWARNING) != IDYES) return;
  }
  // A buffer too small ends the dialog with IDABORT, so RunFileDialog returns FALSE with
  // FNERR_BUFFERTOOSMALL left in gLastError.
  EndDialog(dialog, Deliver(state, path) ? IDOK : IDABORT);
}

// The state pointer is stored first; messages before WM_INITDIALOG find no user data and are
// passed by. Returning FALSE keeps the focus on the name field as set here.
INT_PTR FileDialogProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    SetWindowLongPtrA(dialog, GWL_USERDATA, lParam);
    auto& state = *reinterpret_cast<FileDialog*>(lParam);
    Refill(dialog, state);
    SetDlgItemTextA(dialog, kTypeText, state.typeText.c_str());
    SetFocus(GetDlgItem(dialog, kNameField));
    return FALSE;
  }
  auto* state = reinterpret_cast<FileDialog*>(GetWindowLongPtrA(dialog, GWL_USERDATA));
  if (message != WM_COMMAND || state == nullptr) return FALSE;
  const int id = LOWORD(wParam);
  const WORD code = HIWORD(wParam);
  switch (id) {
    case IDOK:
      Accept(dialog, *state);
      return TRUE;
    case IDCANCEL:
      EndDialog(dialog, IDCANCEL);
      return TRUE;
    case kFileList:
      // Selecting or double-clicking a file copies its line to the name field; a double click then
      // accepts it as OK does.
      if (code == LBN_SELCHANGE || code == LBN_DBLCLK) SetDlgItemTextA(dialog, kNameField, ListLine(dialog, kFileList).c_str());
      if (code == LBN_DBLCLK) Accept(dialog, *state);
      return TRUE;
    case kFolderList:
      // Only a double click opens a folder; single clicks move the selection that Enter reads
      // through Accept.
      if (code == LBN_DBLCLK) GoTo(dialog, *state, FolderOfEntry(state->folder, ListLine(dialog, kFolderList)));
      return TRUE;
    default:
      return FALSE;
  }
}

// Sizes are pixels, matched by TemplateUnits::kPixels in RunFileDialog; OK is the default push
// button, so Enter arrives as IDOK.
DialogTemplate Layout(const char* title) {
  DialogTemplate dialog;
  dialog.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER;
  dialog.caption = title;
  dialog.width = 420;
  dialog.height = 246;
  const DWORD child = WS_CHILD | WS_VISIBLE;
  const auto add = [&](DWORD style, int id, int x, int y, int width, int height, ControlKind kind, const char* text) {
    dialog.items.push_back(DialogItemTemplate{child | style, id, x, y, width, height, kind, text});
  };
  add(SS_LEFT, kNameLabel, 8, 8, 190, 16, ControlKind::kStatic, "File &name:");
  add(WS_TABSTOP | ES_AUTOHSCROLL, kNameField, 8, 26, 190, 22, ControlKind::kEdit, "");
  add(WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY, kFileList, 8, 54, 190, 160, ControlKind::kListBox, "");
  add(SS_LEFT, kFolderLabel, 210, 8, 110, 16, ControlKind::kStatic, "&Folders:");
  add(WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY, kFolderList, 210, 54, 110, 160, ControlKind::kListBox, "");
  add(SS_LEFT | SS_NOPREFIX, kFolderPath, 210, 28, 110, 22, ControlKind::kStatic, "");
  add(SS_LEFT | SS_NOPREFIX, kTypeText, 8, 222, 312, 16, ControlKind::kStatic, "");
  add(WS_TABSTOP | BS_DEFPUSHBUTTON, IDOK, 334, 26, 78, 23, ControlKind::kButton, "OK");
  add(WS_TABSTOP | BS_PUSHBUTTON, IDCANCEL, 334, 56, 78, 23, ControlKind::kButton, "Cancel");
  return dialog;
}

// The current directory, replaced by lpstrInitialDir resolved against it only when that names an
// existing folder.
std::string StartFolder(const OPENFILENAMEA& ofn) {
  char current[MAX_PATH] = {};
  GetCurrentDirectoryA(sizeof current, current);
  std::string folder = ResolveTyped(current, ".");
  if (ofn.lpstrInitialDir != nullptr && *ofn.lpstrInitialDir != '\0') {
    const std::string initial = ResolveTyped(folder, ofn.lpstrInitialDir);
    if (IsExistingFolder(initial)) folder = initial;
  }
  return folder;
}

BOOL RunFileDialog(OPENFILENAMEA* ofn, bool save) {
  gLastError = 0;
  // A null pointer or a structure smaller than OPENFILENAMEA fails before anything is shown.
  if (ofn == nullptr || ofn->lStructSize < sizeof(OPENFILENAMEA)) {
    gLastError = CDERR_STRUCTSIZE;
    return FALSE;
  }
  if (!OnThreadsOwnStack()) {
    // A modal loop on a cooperative thread would hold all the others.
    gLastError = CDERR_DIALOGFAILURE;
    return FALSE;
  }
  // Cancelled by the desktop: FALSE with the error left at 0, the usual sign of a cancelled
  // dialog.
  if (desktop::CancelsFileDialogs()) return FALSE;
  FileDialog state;
  state.ofn = ofn;
  state.save = save;
  ChosenFilter(*ofn, &state.typeText, &state.pattern);
  if (!state.typeText.empty()) state.typeText = "Files of type: " + state.typeText;
  state.folder = StartFolder(*ofn);
  std::string name;
  // strnlen bounds the read by nMaxFile, so a buffer with no terminator is not read past.
  if (ofn->lpstrFile != nullptr && ofn->nMaxFile > 0) name.assign(ofn->lpstrFile, strnlen(ofn->lpstrFile, ofn->nMaxFile));
  // A pattern in the name it starts with is the filter.
  if (HasWildcard(name) && NameOffset(name) == 0) state.pattern = name;
  const char* title = ofn->lpstrTitle != nullptr ? ofn->lpstrTitle : save ? "Save As" : "Open";
  const DialogTemplate layout = Layout(title);
  // The state's address rides in as the init parameter, read back in FileDialogProcedure.
  HWND dialog = CreateDialogFromTemplate(nullptr, layout, TemplateUnits::kPixels, ofn->hwndOwner, FileDialogProcedure,
                                         reinterpret_cast<LPARAM>(&state), true);
  if (dialog == nullptr) {
    gLastError = CDERR_DIALOGFAILURE;
    return FALSE;
  }
  // Shown after creation, so the starting name is already selected when the player first types.
  ShowName(dialog, name);
  const INT_PTR answer = RunModalDialog(dialog, ofn->hwndOwner);
  // Cancel, IDABORT or a dialog ended any other way all return FALSE.
  if (answer != IDOK) return FALSE;
  // The current directory follows the chosen file's folder unless OFN_NOCHANGEDIR is set.
  if ((ofn->Flags & OFN_NOCHANGEDIR) == 0) {
    const std::string path = ofn->lpstrFile;
    SetCurrentDirectoryA(ResolveTyped(path.substr(0, NameOffset(path)), ".").c_str());
  }
  return TRUE;
}

}  // namespace
}  // namespace platform::user

BOOL GetOpenFileNameA(OPENFILENAMEA* ofn) { return platform::user::RunFileDialog(ofn, false); }

BOOL GetSaveFileNameA(OPENFILENAMEA* ofn) { return platform::user::RunFileDialog(ofn, true); }

// The code of this thread's last file dialog call.
DWORD CommDlgExtendedError() { return platform::user::gLastError; }
