/*
 * Checks that starting the manager adds the font files of the engine's system directory, and that
 * stopping it takes them back. SetUp registers a popup window class whose procedure counts
 * WM_FONTCHANGE notices in a global. Each test then writes its files into the system directory.
 * TearDown stops the manager before deleting those files and destroying the window, so no file is
 * still added when it goes. The sample fonts are copied from the host's DejaVu fonts, and the test
 * is skipped when they are absent.
 */
#include <gtest/gtest.h>
#include <strings.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "gfx/gfx_test_support.h"
#include "gfx/gfx_state.h"

namespace vorlak::gfx::test_support {
namespace {

constexpr char kClassName[] = "FontChangeListener";
constexpr char kSans[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr char kSerif[] = "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf";

// A global, because the window procedure has nowhere else to count. SetUp zeroes it once the
// window exists.
int gFontChanges = 0;

LRESULT CountFontChanges(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_FONTCHANGE) ++gFontChanges;
  return DefWindowProcA(window, message, wParam, lParam);
}

// Answers an empty string when the file cannot be read, which the test takes as the reason to
// skip.
std::string HostBytes(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool EndsWithNoCase(const std::string& text, const std::string& tail) {
  // Compares only the last tail.size() characters, in any case. A text shorter than the tail is
  // refused before any pointer arithmetic.
  return text.size() >= tail.size() && strcasecmp(text.c_str() + text.size() - tail.size(), tail.c_str()) == 0;
}

// A top-level window that counts the font-change notices it hears, and
// files put in the engine's system directory for one test.
class GfxFontFilesTest : public GfxTest {
 protected:
  void SetUp() override {
    GfxTest::SetUp();
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = CountFontChanges;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = kClassName;
    RegisterClassA(&windowClass);
    listener_ = CreateWindowExA(0, kClassName, "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                GetModuleHandleA(nullptr), nullptr);
    // A failed class registration also shows up here, as a null window.
    ASSERT_NE(listener_, nullptr);
    gFontChanges = 0;
  }

  void TearDown() override {
    // The manager stops first, so its font resources are taken back while their files still exist.
    gfxTerm();
    for (const FileSpec& file : files_) fileDelete(file);
    files_.clear();
    DestroyWindow(listener_);
    UnregisterClassA(kClassName, GetModuleHandleA(nullptr));
    GfxTest::TearDown();
  }

  void PutInSystemDirectory(const char* name, const std::string& bytes) {
    FileSpec system;
    ASSERT_EQ(fileGetSystemDirectory(&system), 0);
    const FileSpec spec(system, name);
    FileHandle* file = fileOpen(spec, kFileModeWrite | kFileModeOpenAlways | kFileModeTruncate);
    ASSERT_NE(file, nullptr);
    // Recorded right after the open succeeds, so TearDown deletes the file even if the write or
    // close fails.
    files_.push_back(spec);
    ASSERT_EQ(vorlak::file::test_support::WriteText(file, bytes), 0);
    ASSERT_EQ(fileClose(file, 0), 0);
  }

  HWND listener_ = nullptr;
  std::vector<FileSpec> files_;
};

TEST_F(GfxFontFilesTest, FontFilesOfTheSystemDirectoryAreAddedAndTakenBack) {
  const std::string sans = HostBytes(kSans);
  const std::string serif = HostBytes(kSerif);
  if (sans.empty() || serif.empty()) GTEST_SKIP() << "the DejaVu fonts are not installed";
  PutInSystemDirectory("VELTEST1.TTF", sans);
  PutInSystemDirectory("veltest2.ttf", serif);         // the extension in any case
  PutInSystemDirectory("VELTEST3.FON", "not a font");  // cannot be added: passed over
  PutInSystemDirectory("VELTEST4.TXT", sans);          // not a font file's name
  // A known current directory, so the test can see that loading the fonts puts it back.
  const FileSpec before("R:\\");
  ASSERT_EQ(fileSetCurrentDirectory(before), 0);
  StartOn(640, 480, 16);
  FileSpec after;
  ASSERT_EQ(fileGetCurrentDirectory(&after), 0);
  EXPECT_EQ(after.Equals(before), 0);  // the walk's directory change is undone

  const std::vector<FontFileEntry> added = State().fontFiles;
  // Two entries: the .FON file fails AddFontResourceA, and the .TXT name has no font extension.
  ASSERT_EQ(added.size(), 2u);
  for (const FontFileEntry& file : added) {
    EXPECT_TRUE(file.trueType);
    EXPECT_TRUE(EndsWithNoCase(file.path, "\\VELTEST1.TTF") || EndsWithNoCase(file.path, "\\VELTEST2.TTF"))
        << file.path;
    // ":\" at characters 1–2 marks a drive-letter path, showing the path was made full.
    EXPECT_EQ(file.path.compare(1, 2, ":\\"), 0) << file.path;  // the full path
  }
  // One notice for the whole load, not one per file.
  EXPECT_EQ(gFontChanges, 1);

  gfxTerm();
  EXPECT_TRUE(State().fontFiles.empty());
  // The second notice comes from the stop's RemoveFontFiles.
  EXPECT_EQ(gFontChanges, 2);
  // Each was taken back once already, so there is nothing left to take back.
  for (const FontFileEntry& file : added) EXPECT_FALSE(RemoveFontResourceA(file.path.c_str())) << file.path;
}

TEST_F(GfxFontFilesTest, WithoutFontFilesNoWindowIsTold) {
  // The only candidate cannot be added, so neither the load nor the stop has anything to announce.
  PutInSystemDirectory("VELTEST3.FON", "not a font");
  StartOn(640, 480, 16);
  EXPECT_TRUE(State().fontFiles.empty());
  gfxTerm();
  EXPECT_EQ(gFontChanges, 0);
}

}  // namespace
}  // namespace vorlak::gfx::test_support
