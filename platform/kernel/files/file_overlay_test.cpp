// The per-user overlay over the program's folder.
#include <stdlib.h>

#include <string>
#include <vector>

#include "kernel/files/file_overlay.h"
#include "kernel/files/files_test_support.h"

namespace platform::kernel::test {
namespace {

using FileOverlay = FileWorld;

TEST_F(FileOverlay, ChangesToTheProgramsFilesLandInTheOverlayAndReadsFindThemThere) {
  WriteHost("c/app/settings.ini", "volume=5");
  {
    ScopedHandle file(CreateFileA("C:\\APP\\settings.ini", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                  0, nullptr));
    ASSERT_TRUE(file.valid());
    EXPECT_EQ(ReadAll(file.get()), "volume=5") << "the copy keeps the contents";
    SetFilePointer(file.get(), 7, nullptr, FILE_BEGIN);
    ASSERT_TRUE(WriteText(file.get(), "9"));
  }
  EXPECT_EQ(ReadHost("c/app/settings.ini"), "volume=5") << "the program's folder is left alone";
  EXPECT_EQ(ReadHost("overlay/settings.ini"), "volume=9");

  ScopedHandle again(CreateFileA("C:\\app\\SETTINGS.INI", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                                 nullptr));
  ASSERT_TRUE(again.valid());
  EXPECT_EQ(ReadAll(again.get()), "volume=9");
}

// Share modes hold for a file of the program's folder whichever copy of it
// a handle has open, and no handle goes on reading the program folder's copy
// while a change goes to the overlay's.
TEST_F(FileOverlay, ShareModesHoldAcrossTheOverlaysCopy) {
  constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE;
  const auto open = [](DWORD access, DWORD share) {
    return CreateFileA("C:\\app\\save.dat", access, share, nullptr, OPEN_EXISTING, 0, nullptr);
  };
  WriteHost("c/app/save.dat", "old");
  for (const DWORD readerShare : {DWORD{0}, kShareAll}) {
    SCOPED_TRACE(readerShare);
    ScopedHandle reader(open(GENERIC_READ, readerShare));
    ASSERT_TRUE(reader.valid());
    ScopedHandle writer(open(GENERIC_WRITE, kShareAll));
    EXPECT_FALSE(writer.valid()) << "the reader would go on reading the old bytes";
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    EXPECT_FALSE(HostExists("overlay/save.dat"));
  }
  {
    ScopedHandle writer(open(GENERIC_WRITE, kShareAll));
    ASSERT_TRUE(writer.valid());
    ASSERT_TRUE(WriteText(writer.get(), "new"));
  }
  ASSERT_EQ(ReadHost("overlay/save.dat"), "new");

  // Both on the overlay's copy: one file, whose share modes hold.
  ScopedHandle reader(open(GENERIC_READ, kShareAll));
  ASSERT_TRUE(reader.valid());
  ScopedHandle writer(open(GENERIC_WRITE, kShareAll));
  ASSERT_TRUE(writer.valid());
  ASSERT_TRUE(WriteText(writer.get(), "NEW"));
  EXPECT_EQ(ReadAll(reader.get()), "NEW");
  ScopedHandle exclusive(open(GENERIC_READ, 0));
  EXPECT_FALSE(exclusive.valid());
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
}

TEST_F(FileOverlay, NewFilesAndFoldersInTheProgramsFolderAreMadeInTheOverlay) {
  WriteHost("c/app/Saves/readme.txt", "saves go here");
  ScopedHandle save(OpenForReadWrite("C:\\app\\saves\\game1.sav", CREATE_NEW));
  ASSERT_TRUE(save.valid());
  EXPECT_TRUE(HostExists("overlay/Saves/game1.sav")) << "the overlay takes the folder's own name";
  EXPECT_FALSE(HostExists("c/app/Saves/game1.sav"));

  ASSERT_TRUE(CreateDirectoryA("C:\\app\\logs", nullptr));
  EXPECT_TRUE(HostExists("overlay/logs"));
  ScopedHandle log(OpenForReadWrite("C:\\app\\logs\\today.log", CREATE_ALWAYS));
  EXPECT_TRUE(log.valid());
  EXPECT_EQ(GetFileAttributesA("C:\\app\\LOGS"), FILE_ATTRIBUTE_DIRECTORY);

  // Outside the program's folder nothing is overlaid.
  ScopedHandle outside(OpenForReadWrite("C:\\elsewhere.txt", CREATE_NEW));
  EXPECT_TRUE(HostExists("c/elsewhere.txt"));
}

TEST_F(FileOverlay, ListingsMergeBothFoldersAndTheOverlayWins) {
  WriteHost("c/app/data/a.dat", "original a");
  WriteHost("c/app/data/b.dat", "original b");
  WriteHost("overlay/data/B.DAT", "changed b");
  WriteHost("overlay/data/c.dat", "new c");
  std::vector<std::string> names;
  std::vector<DWORD> sizes;
  WIN32_FIND_DATAA data;
  HANDLE search = FindFirstFileA("C:\\app\\data\\*.dat", &data);
  ASSERT_NE(search, INVALID_HANDLE_VALUE);
  do {
    names.push_back(data.cFileName);
    sizes.push_back(data.nFileSizeLow);
  } while (FindNextFileA(search, &data));
  FindClose(search);
  EXPECT_EQ(names, (std::vector<std::string>{"a.dat", "B.DAT", "c.dat"}));
  EXPECT_EQ(sizes, (std::vector<DWORD>{10, 9, 5}));
}

TEST_F(FileOverlay, DeletingAndRenamingLeaveNoOriginalShowingThrough) {
  WriteHost("c/app/old.sav", "original");
  WriteHost("overlay/old.sav", "changed");
  ASSERT_TRUE(MoveFileA("C:\\app\\old.sav", "C:\\app\\new.sav"));
  EXPECT_EQ(GetFileAttributesA("C:\\app\\old.sav"), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(ReadHost("overlay/new.sav"), "changed");

  WriteHost("c/app/gone.txt", "original");
  WriteHost("overlay/gone.txt", "changed");
  ASSERT_TRUE(DeleteFileA("C:\\app\\gone.txt"));
  EXPECT_EQ(GetFileAttributesA("C:\\app\\gone.txt"), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

// The program's own files stay as installed in its folder when the program
// deletes or renames them (as the game renames its movie controller at its
// end): the overlay hides them, and a fresh overlay shows them all again.
TEST_F(FileOverlay, DeletingAndRenamingLeaveTheProgramsFolderAsInstalled) {
  WriteHost("c/app/CINBAR.CVC", "component");
  WriteHost("c/app/data/old.dat", "old");
  WriteHost("c/app/data/kept.dat", "kept");
  const auto names = [](const char* pattern) {
    std::vector<std::string> found;
    WIN32_FIND_DATAA data;
    HANDLE search = FindFirstFileA(pattern, &data);
    if (search == INVALID_HANDLE_VALUE) return found;
    do {
      const std::string name = data.cFileName;
      if (name != "." && name != "..") found.push_back(name);
    } while (FindNextFileA(search, &data));
    FindClose(search);
    return found;
  };

  ASSERT_TRUE(MoveFileA("C:\\app\\CINBAR.cvc", "C:\\app\\HW_CINBAR.cv"));
  EXPECT_EQ(GetFileAttributesA("C:\\app\\CINBAR.CVC"), INVALID_FILE_ATTRIBUTES);
  ASSERT_TRUE(DeleteFileA("C:\\app\\data\\old.dat"));
  EXPECT_EQ(GetFileAttributesA("C:\\app\\data\\old.dat"), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  // Neither shows in a listing, nor does what the overlay keeps of them.
  EXPECT_EQ(names("C:\\app\\*"), (std::vector<std::string>{"data", "HW_CINBAR.cv"}));
  EXPECT_EQ(names("C:\\app\\data\\*"), (std::vector<std::string>{"kept.dat"}));
  // Renamed back, the overlay's copy is read under the old name; a file
  // made under a removed name is a new one.
  ASSERT_TRUE(MoveFileA("C:\\app\\HW_CINBAR.cv", "C:\\app\\CINBAR.cvc"));
  {
    ScopedHandle component(CreateFileA("C:\\app\\CINBAR.CVC", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                       0, nullptr));
    ASSERT_TRUE(component.valid());
    EXPECT_EQ(ReadAll(component.get()), "component");
  }
  {
    ScopedHandle made(OpenForReadWrite("C:\\app\\data\\OLD.DAT", OPEN_ALWAYS));
    ASSERT_TRUE(made.valid());
    EXPECT_EQ(ReadAll(made.get()), "");
  }
  ASSERT_TRUE(DeleteFileA("C:\\app\\data\\old.dat"));
  // A folder removed goes with what it held; made again, it is empty.
  ASSERT_TRUE(DeleteFileA("C:\\app\\data\\kept.dat"));
  ASSERT_TRUE(RemoveDirectoryA("C:\\app\\data"));
  EXPECT_EQ(GetFileAttributesA("C:\\app\\data"), INVALID_FILE_ATTRIBUTES);
  EXPECT_FALSE(MoveFileA("C:\\app\\data\\kept.dat", "C:\\app\\kept.dat"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
  ASSERT_TRUE(CreateDirectoryA("C:\\app\\DATA", nullptr));
  EXPECT_TRUE(names("C:\\app\\data\\*").empty());

  // The program's folder is as it was installed.
  EXPECT_EQ(ReadHost("c/app/CINBAR.CVC"), "component");
  EXPECT_EQ(ReadHost("c/app/data/old.dat"), "old");
  EXPECT_EQ(ReadHost("c/app/data/kept.dat"), "kept");
  EXPECT_FALSE(HostExists("c/app/HW_CINBAR.cv"));
  // Another user's overlay sees it so.
  platform::test_hooks::UseFileOverlay(Host("c/app"), Host("fresh"));
  EXPECT_NE(GetFileAttributesA("C:\\app\\CINBAR.CVC"), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(names("C:\\app\\data\\*"), (std::vector<std::string>{"kept.dat", "old.dat"}));
}

// The game renames its movie controller away at its end and back at its
// start. Renamed back, the name shows the program folder's own file again,
// as installed now (a newer install's, or another build's in the same
// folder), not the copy the overlay took; a copy the program changed in the
// meantime is the program's own file and stays.
TEST_F(FileOverlay, RenamingBackShowsTheFoldersOwnFileAgain) {
  WriteHost("c/app/CINBAR.CVC", "build 1");
  ASSERT_TRUE(MoveFileA("C:\\app\\CINBAR.cvc", "C:\\app\\HW_CINBAR.cv"));
  WriteHost("c/app/CINBAR.CVC", "build 2");
  ASSERT_TRUE(MoveFileA("C:\\app\\HW_CINBAR.cv", "C:\\app\\CINBAR.cvc"));
  {
    ScopedHandle component(CreateFileA("C:\\app\\CINBAR.CVC", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                       0, nullptr));
    ASSERT_TRUE(component.valid());
    EXPECT_EQ(ReadAll(component.get()), "build 2");
  }
  EXPECT_EQ(GetFileAttributesA("C:\\app\\HW_CINBAR.cv"), INVALID_FILE_ATTRIBUTES);
  EXPECT_FALSE(HostExists("overlay/HW_CINBAR.cv"));
  EXPECT_FALSE(HostExists("overlay/CINBAR.cvc"));
  // Twice more, as every run of the game does.
  for (int run = 0; run < 2; ++run) {
    ASSERT_TRUE(MoveFileA("C:\\app\\CINBAR.cvc", "C:\\app\\HW_CINBAR.cv"));
    ASSERT_TRUE(MoveFileA("C:\\app\\HW_CINBAR.cv", "C:\\app\\CINBAR.cvc"));
  }
  EXPECT_FALSE(HostExists("overlay/CINBAR.cvc"));
  EXPECT_EQ(ReadHost("c/app/CINBAR.CVC"), "build 2");

  // Changed while it had the other name: the change is kept.
  WriteHost("c/app/notes.txt", "old notes");
  ASSERT_TRUE(MoveFileA("C:\\app\\notes.txt", "C:\\app\\notes.bak"));
  {
    ScopedHandle file(OpenForReadWrite("C:\\app\\notes.bak", OPEN_EXISTING));
    ASSERT_TRUE(file.valid());
    ASSERT_TRUE(WriteText(file.get(), "NEW"));
  }
  ASSERT_TRUE(MoveFileA("C:\\app\\notes.bak", "C:\\app\\notes.txt"));
  ScopedHandle notes(CreateFileA("C:\\app\\notes.txt", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                                 nullptr));
  ASSERT_TRUE(notes.valid());
  EXPECT_EQ(ReadAll(notes.get()), "NEW notes");
  EXPECT_EQ(ReadHost("c/app/notes.txt"), "old notes");
}

// Replacing a file with one of the program's own leaves that one installed too.
TEST_F(FileOverlay, ReplacingWithTheProgramsOwnFileCopiesIt) {
  WriteHost("c/app/new.ini", "new");
  WriteHost("c/app/settings.ini", "old");
  ASSERT_TRUE(MoveFileExA("C:\\app\\new.ini", "C:\\app\\settings.ini", MOVEFILE_REPLACE_EXISTING));
  EXPECT_EQ(GetFileAttributesA("C:\\app\\new.ini"), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(ReadHost("overlay/settings.ini"), "new");
  EXPECT_EQ(ReadHost("c/app/new.ini"), "new");
  EXPECT_EQ(ReadHost("c/app/settings.ini"), "old");
}

TEST(FileOverlayFolder, IsUnderTheUsersDataFolder) {
  const char* saved = getenv("XDG_DATA_HOME");
  const std::string previous = saved != nullptr ? saved : "";
  setenv("XDG_DATA_HOME", "/tmp/velmor-data-home", 1);
  SetOverlay("", "");
  EXPECT_EQ(CurrentOverlay().overlay, "/tmp/velmor-data-home/velmor");
  setenv("XDG_DATA_HOME", "relative/is/ignored", 1);
  SetOverlay("", "");
  const char* home = getenv("HOME");
  EXPECT_EQ(CurrentOverlay().overlay, std::string(home != nullptr && *home != '\0' ? home : "/tmp") + "/.local/share/velmor");
  if (saved != nullptr) setenv("XDG_DATA_HOME", previous.c_str(), 1);
  else unsetenv("XDG_DATA_HOME");
  SetOverlay("", "");
}

}  // namespace
}  // namespace platform::kernel::test
