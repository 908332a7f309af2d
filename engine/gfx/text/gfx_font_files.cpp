// Font files of the engine's system directory.
#include "gfx/text/gfx_font_files.h"

#include <strings.h>

#include <cstring>
#include <new>

#include "file/file.h"
#include "gfx/gfx_state.h"
#include "win/user.h"

namespace vorlak::gfx {
namespace {

// Makes a directory current and puts the previous one back.
class CurrentDirectoryChange {
 public:
  // If the current directory cannot be read, previous_ stays empty and the destructor leaves the
  // directory alone.
  explicit CurrentDirectoryChange(const FileSpec& directory) {
    if (fileGetCurrentDirectory(&previous_) != 0) previous_ = FileSpec();
    changed_ = fileSetCurrentDirectory(directory) == 0;
  }
  ~CurrentDirectoryChange() {
    // Restores only after a change of its own, so a failed change never moves the current
    // directory.
    if (changed_ && !previous_.IsEmpty()) fileSetCurrentDirectory(previous_);
  }
  CurrentDirectoryChange(const CurrentDirectoryChange&) = delete;
  CurrentDirectoryChange& operator=(const CurrentDirectoryChange&) = delete;
  bool changed() const { return changed_; }

 private:
  FileSpec previous_;
  bool changed_ = false;
};

enum class FontFileKind { kNone, kTrueType, kBitmap };

// Only the text from the last dot counts, in any case: "veltest2.ttf" matches, but "a.ttf.txt"
// does not.
FontFileKind KindOf(const char* name) {
  const char* dot = std::strrchr(name, '.');
  if (dot == nullptr) return FontFileKind::kNone;
  if (strcasecmp(dot, ".TTF") == 0) return FontFileKind::kTrueType;
  if (strcasecmp(dot, ".FON") == 0) return FontFileKind::kBitmap;
  return FontFileKind::kNone;
}

void AddFontFile(const FileSpec& directory, const char* name) {
  const FontFileKind kind = KindOf(name);
  if (kind == FontFileKind::kNone) return;
  char path[kFilePathBufferSize];
  // The full path is built from the directory itself, so the recorded path still names the file
  // after the previous directory is restored.
  if (FileSpec(directory, name).GetFullPath(path, sizeof path) != 0) return;
  if (AddFontResourceA(path) == 0) return;
  try {
    auto& files = State().fontFiles;
    // Newest first. If the list cannot grow, the resource just added is removed again, so each
    // added file has the entry RemoveFontFiles needs to take it back.
    files.insert(files.begin(), FontFileEntry{kind == FontFileKind::kTrueType, path});
  } catch (const std::bad_alloc&) {
    RemoveFontResourceA(path);
  }
}

// Every top-level window hears of the change. Windows of other threads are
// posted to, so a thread that is not taking messages cannot hold up the
// manager.
BOOL TellOfFontChange(HWND window, LPARAM) {
  if (GetWindowThreadProcessId(window, nullptr) == GetCurrentThreadId()) {
    SendMessageA(window, WM_FONTCHANGE, 0, 0);
  } else {
    PostMessageA(window, WM_FONTCHANGE, 0, 0);
  }
  // TRUE keeps EnumWindows going to the next window.
  return TRUE;
}

void BroadcastFontChange() { EnumWindows(TellOfFontChange, 0); }

}  // namespace

void LoadFontFiles() {
  FileSpec system;
  if (fileGetSystemDirectory(&system) != 0) return;
  {
    CurrentDirectoryChange change(system);
    if (!change.changed()) return;
    fileEnumFiles(
        [](const char* name, void* directory) {
          AddFontFile(*static_cast<const FileSpec*>(directory), name);
          return 0;  // on to the next file
        },
        &system);
  }
  // Windows are told whenever the list holds any entry, including entries left from an earlier
  // load.
  if (!State().fontFiles.empty()) BroadcastFontChange();
}

void RemoveFontFiles() {
  auto& files = State().fontFiles;
  if (files.empty()) return;
  for (const FontFileEntry& file : files) RemoveFontResourceA(file.path.c_str());
  // Cleared after the removals, so a second call finds nothing and tells no window.
  files.clear();
  BroadcastFontChange();
}

}  // namespace vorlak::gfx
