// The open and save dialogs over a folder of the volume table, answered by
// scripted keys: what the lists show (the overlay's files among the
// program folder's), choosing by the lists and by typing, going into
// folders, and the refusals.
#include <gtest/gtest.h>
#include <strings.h>

#include <cctype>
#include <deque>
#include <filesystem>
#include <functional>
#include <string>

#include "desktop/desktop_test_support.h"
#include "platform/testing/desktop.h"
#include "platform/testing/files.h"
#include "platform/testing/temp_folder.h"
#include "user/dialogs/file_dialog_folder.h"
#include "win/comdlg.h"
#include "win/kernel.h"

namespace platform::user::test {
namespace {

using platform::desktop::test::kLeftAlt;
using platform::test_hooks::ScriptedKey;

constexpr ScriptedKey kFileEnter{VK_RETURN, 0x1C};
constexpr ScriptedKey kFileEscape{VK_ESCAPE, 0x01};
constexpr ScriptedKey kFileTab{VK_TAB, 0x0F};
constexpr ScriptedKey kFileDown{VK_DOWN, 0x50, true};
constexpr ScriptedKey kFileEnd{VK_END, 0x4F, true};
constexpr char kFilter[] = "Saved games (*.vlm)\0*.vlm\0All files\0*.*\0";

// The player's steps, one each time the dialog's loop waits: a key goes to
// the control that has the focus when it is pressed, as typing ahead does.
std::deque<std::function<void()>>& Steps() {
  static std::deque<std::function<void()>> steps;
  return steps;
}

LRESULT StepsOwnerProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_ENTERIDLE && !Steps().empty()) {
    auto step = std::move(Steps().front());
    Steps().pop_front();
    step();
    return 0;
  }
  if (message == WM_ENTERIDLE) {
    // Out of steps: the player gives up, and the test sees a dialog that
    // did not end as it should have rather than waiting for ever.
    platform::test_hooks::ScriptKey(window, ScriptedKey{VK_ESCAPE, 0x01}, true);
    platform::test_hooks::ScriptKey(window, ScriptedKey{VK_ESCAPE, 0x01}, false);
    return 0;
  }
  return RecordingProcedure(window, message, wParam, lParam);
}

class FileDialogs : public ::testing::Test, protected platform::test_hooks::TempFolder {
 protected:
  void SetUp() override {
    for (const char* folder : {"c/app/saves/old", "overlay/saves", "c/app/empty"})
      std::filesystem::create_directories(Host(folder));
    WriteHost("volumes.ini", "[C]\nFolder=c\nLabel=SYSTEM\nSerial=1234-ABCD\nKind=fixed\n");
    for (const char* file : {"c/app/saves/one.vlm", "c/app/saves/Two.VLM", "c/app/saves/notes.txt",
                             "c/app/saves/old/older.vlm", "overlay/saves/mine.vlm"})
      WriteHost(file, "game");
    platform::test_hooks::UseVolumeTable(Host("volumes.ini"));
    platform::test_hooks::UseFileOverlay(Host("c/app"), Host("overlay"));
    ASSERT_TRUE(SetCurrentDirectoryA("C:\\app"));
    ASSERT_NE(owner_.get(), nullptr);
    ShowWindow(owner_, SW_SHOW);
    SetFocus(owner_);
    DrainQueue();
    platform::test_hooks::ClearMessageBoxesShown();
    // The dialogs are shown and answered by the player's keys.
    platform::test_hooks::AnswerMessageBoxesByInput(true);
  }
  void TearDown() override {
    platform::test_hooks::AnswerMessageBoxesByInput(false);
    Steps().clear();
    DrainQueue();
    BYTE cleared[256] = {};
    SetKeyboardState(cleared);
    platform::test_hooks::ClearMessageBoxesShown();
    platform::test_hooks::UseFileOverlay("", "");
    platform::test_hooks::UseVolumeTable("");
  }

  void Key(const ScriptedKey& key, bool down) { platform::test_hooks::ScriptKey(owner_, key, down); }
  void Press(const ScriptedKey& key) {
    Steps().push_back([this, key] {
      Key(key, true);
      Key(key, false);
    });
  }
  void Alt(char letter) {
    Steps().push_back([this, letter] {
      Key(kLeftAlt, true);
      Key(ScriptedKey{static_cast<std::uint8_t>(letter), 0}, true);
      Key(ScriptedKey{static_cast<std::uint8_t>(letter), 0}, false);
      Key(kLeftAlt, false);
    });
  }
  void Type(const std::string& text) {
    for (char c : text) {
      Steps().push_back([this, c] {
        const ScriptedKey key{static_cast<std::uint8_t>(std::toupper(static_cast<unsigned char>(c))), 0};
        Key(key, true);
        platform::test_hooks::ScriptText(std::string(1, c).c_str());
        Key(key, false);
      });
    }
  }

  OPENFILENAMEA Record(const char* start = "*.vlm") {
    std::snprintf(file_, sizeof file_, "%s", start);
    OPENFILENAMEA ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = owner_;
    ofn.lpstrFilter = kFilter;
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file_;
    ofn.nMaxFile = sizeof file_;
    ofn.lpstrInitialDir = "saves";
    ofn.lpstrDefExt = "vlm";
    ofn.Flags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
    return ofn;
  }

  char file_[260] = {};
  ScopedClass class_{"FileDialogOwner", StepsOwnerProcedure};
  ScopedWindow owner_{CreateWindowExA(0, class_.name(), "owner", WS_OVERLAPPEDWINDOW, 0, 0, 608, 436, nullptr,
                                      nullptr, nullptr, nullptr)};
};

void ExpectPath(const char* got, const char* wanted) { EXPECT_EQ(strcasecmp(got, wanted), 0) << got; }

TEST_F(FileDialogs, TheListsShowTheMatchingFilesOfFolderAndOverlayAndTheFolders) {
  const FolderView view = ListFolderView("C:\\APP\\SAVES", "*.vlm");
  EXPECT_EQ(view.files, (std::vector<std::string>{"mine.vlm", "one.vlm", "Two.VLM"}));
  ASSERT_GE(view.folders.size(), 3u);
  EXPECT_EQ(view.folders[0], "[..]");
  EXPECT_EQ(view.folders[1], "[old]");
  EXPECT_EQ(view.folders[2], "[-c-]");
  EXPECT_EQ(ListFolderView("C:\\APP\\SAVES", "*.txt;*.vlm").files.size(), 4u);
  EXPECT_EQ(ListFolderView("C:\\", "*.*").folders[0], "[app]") << "a root has nothing above it";
  ExpectPath(FolderOfEntry("C:\\APP\\SAVES", "[..]").c_str(), "C:\\APP");
  ExpectPath(FolderOfEntry("C:\\APP\\SAVES", "[old]").c_str(), "C:\\APP\\SAVES\\old");
  EXPECT_EQ(FolderOfEntry("C:\\APP", "[-c-]"), "C:\\");
  EXPECT_EQ(FolderOfEntry("C:\\APP", "one.vlm"), "");
}

TEST_F(FileDialogs, OpenIsChosenFromTheFileListByTheKeyboard) {
  // Into the file list, the second file, Enter.
  Press(kFileTab);
  Press(kFileDown);
  Press(kFileDown);
  Press(kFileEnter);
  OPENFILENAMEA ofn = Record();
  ASSERT_TRUE(GetOpenFileNameA(&ofn)) << CommDlgExtendedError();
  ExpectPath(file_, "C:\\APP\\SAVES\\one.vlm");
  EXPECT_EQ(std::string(file_ + ofn.nFileOffset), "one.vlm");
  EXPECT_EQ(std::string(file_ + ofn.nFileExtension), "vlm");
  char current[MAX_PATH] = {};
  GetCurrentDirectoryA(sizeof current, current);
  ExpectPath(current, "C:\\APP\\SAVES");

  // Escape is Cancel: no file, no error.
  Press(kFileEscape);
  ofn = Record();
  EXPECT_FALSE(GetOpenFileNameA(&ofn));
  EXPECT_EQ(CommDlgExtendedError(), 0u);
}

TEST_F(FileDialogs, FoldersAreEnteredFromTheFolderListAndByTypingTheirName) {
  // Alt+F to the folder list, down to [old], Enter opens it; Alt+N back to
  // the name, the file typed without its extension.
  Alt('F');
  Press(kFileDown);
  Press(kFileEnter);
  Alt('N');
  Type("older");
  Press(kFileEnter);
  OPENFILENAMEA ofn = Record();
  ASSERT_TRUE(GetOpenFileNameA(&ofn)) << CommDlgExtendedError();
  ExpectPath(file_, "C:\\APP\\SAVES\\old\\older.vlm");

  // A folder typed in the name field goes there; "..\" and a name work too.
  ASSERT_TRUE(SetCurrentDirectoryA("C:\\app"));
  Type("old");
  Press(kFileEnter);
  Type("..\\one.vlm");
  Press(kFileEnter);
  ofn = Record("");
  ASSERT_TRUE(GetOpenFileNameA(&ofn)) << CommDlgExtendedError();
  ExpectPath(file_, "C:\\APP\\SAVES\\one.vlm");
}

TEST_F(FileDialogs, SaveTakesANewNameWhileOpenRefusesAMissingOne) {
  // Enter, the complaint it brings answered at once (and recorded).
  const auto enterAnsweredAtOnce = [this] {
    Steps().push_back([this] {
      platform::test_hooks::AnswerMessageBoxesByInput(false);
      Key(kFileEnter, true);
      Key(kFileEnter, false);
    });
  };
  // Open: a name that is not there is refused (the player is told) and the
  // dialog stays until Escape.
  Type("missing");
  enterAnsweredAtOnce();
  Press(kFileEscape);
  OPENFILENAMEA ofn = Record("");
  EXPECT_FALSE(GetOpenFileNameA(&ofn));
  ASSERT_EQ(platform::test_hooks::MessageBoxesShown().size(), 1u);
  EXPECT_NE(platform::test_hooks::MessageBoxesShown()[0].text.find("File not found"), std::string::npos);

  // Save without the must-exist flag: the new name, its extension added.
  platform::test_hooks::AnswerMessageBoxesByInput(true);
  Type("third");
  Press(kFileEnter);
  ofn = Record("");
  ofn.Flags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST;
  ASSERT_TRUE(GetSaveFileNameA(&ofn)) << CommDlgExtendedError();
  ExpectPath(file_, "C:\\APP\\SAVES\\third.vlm");

  // A folder that does not exist is refused even for a save.
  platform::test_hooks::ClearMessageBoxesShown();
  Type("nowhere\\game");
  enterAnsweredAtOnce();
  Press(kFileEscape);
  ofn = Record("");
  ofn.Flags = OFN_PATHMUSTEXIST;
  EXPECT_FALSE(GetSaveFileNameA(&ofn));
  EXPECT_EQ(platform::test_hooks::MessageBoxesShown().size(), 1u);

  // Headless, unless the test answers by input, no dialog is shown at all.
  ofn = Record();
  EXPECT_FALSE(GetOpenFileNameA(&ofn));
  EXPECT_EQ(CommDlgExtendedError(), 0u);
}

TEST_F(FileDialogs, APatternTypedFiltersTheListAndATooSmallBufferIsRefused) {
  // "*.txt" makes the list the text files: End takes its only line.
  Type("*.txt");
  Press(kFileEnter);
  Press(kFileTab);
  Press(kFileEnd);
  Press(kFileEnter);
  OPENFILENAMEA ofn = Record();
  ASSERT_TRUE(GetOpenFileNameA(&ofn)) << CommDlgExtendedError();
  ExpectPath(file_, "C:\\APP\\SAVES\\notes.txt");

  Type("one.vlm");
  Press(kFileEnter);
  ofn = Record("");
  ofn.nMaxFile = 8;
  EXPECT_FALSE(GetOpenFileNameA(&ofn));
  EXPECT_EQ(CommDlgExtendedError(), FNERR_BUFFERTOOSMALL);

  ofn = Record();
  ofn.lStructSize = 8;
  EXPECT_FALSE(GetOpenFileNameA(&ofn));
  EXPECT_EQ(CommDlgExtendedError(), CDERR_STRUCTSIZE);
}

}  // namespace
}  // namespace platform::user::test
