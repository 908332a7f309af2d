/*
 * Builds the lists the file dialogs show for a folder, and turns typed names and list lines into
 * full paths. ListFolderView runs Find once per pattern from SplitPatterns to collect files, once
 * with "*" to collect subfolders, and then adds the drives. FolderOfEntry reads a bracketed list
 * line back and hands everything but a drive line to ResolveTyped, which joins the name to the
 * folder and folds it through GetFullPathNameA. Sorting ignores case, and paths use backslashes.
 */
#include "user/dialogs/file_dialog_folder.h"

#include <strings.h>

#include <algorithm>

#include "win/kernel.h"

namespace platform::user {
namespace {

// GetFileAttributesA returns this value when it cannot read the path, so neither existence test
// may look at the attribute bits then.
constexpr DWORD kInvalidAttributes = 0xFFFFFFFF;

bool LessWithoutCase(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) < 0; }

std::string Joined(const std::string& folder, const std::string& name) {
  // A root such as "C:\" already ends in a separator, so joining "one.vlm" gives "C:\one.vlm"
  // rather than a doubled backslash.
  if (!folder.empty() && folder.back() == '\\') return folder + name;
  return folder + "\\" + name;
}

// Only a bare drive, "C:" or "C:\", counts; "C:\APP" has more than three characters and is not a
// root.
bool IsRoot(const std::string& folder) { return folder.size() <= 3 && folder.size() >= 2 && folder[1] == ':'; }

std::vector<std::string> SplitPatterns(const std::string& patterns) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  // The bound includes the size so the piece after the last ';' is read too; for "" every piece is
  // empty, and the default below applies.
  while (start <= patterns.size()) {
    const std::size_t end = std::min(patterns.find(';', start), patterns.size());
    std::string part = patterns.substr(start, end - start);
    // Spaces around a piece are trimmed: "*.vlm; *.sav" gives "*.vlm" and "*.sav". An all-space
    // piece erases to empty and is dropped.
    part.erase(0, part.find_first_not_of(' '));
    if (const std::size_t last = part.find_last_not_of(' '); last != std::string::npos) part.erase(last + 1);
    if (!part.empty()) parts.push_back(part);
    start = end + 1;
  }
  // With no pattern left, the list shows every file.
  if (parts.empty()) parts.emplace_back("*.*");
  return parts;
}

// Every entry of the folder that matches the pattern: (name, is a folder).
template <class Visit>
void Find(const std::string& folder, const std::string& pattern, Visit visit) {
  WIN32_FIND_DATAA data;
  HANDLE find = FindFirstFileA(Joined(folder, pattern).c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    const std::string name = data.cFileName;
    if (name != "." && name != "..") visit(name, (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0);
  } while (FindNextFileA(find, &data));
  FindClose(find);
}

}  // namespace

bool HasWildcard(const std::string& text) { return text.find_first_of("*?") != std::string::npos; }

bool IsExistingFolder(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != kInvalidAttributes && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool IsExistingFile(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != kInvalidAttributes && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

FolderView ListFolderView(const std::string& folder, const std::string& patterns) {
  FolderView view;
  for (const std::string& pattern : SplitPatterns(patterns)) {
    Find(folder, pattern, [&](const std::string& name, bool isFolder) {
      // A file matching two patterns ("*.txt;*.*") is listed once. Folders are ignored here and
      // left to the second search.
      if (!isFolder && std::find(view.files.begin(), view.files.end(), name) == view.files.end())
        view.files.push_back(name);
    });
  }
  std::sort(view.files.begin(), view.files.end(), LessWithoutCase);
  std::vector<std::string> inside;
  // Subfolders come from an unfiltered search, so a pattern like "*.vlm" never hides them.
  Find(folder, "*", [&](const std::string& name, bool isFolder) {
    if (isFolder) inside.push_back(name);
  });
  std::sort(inside.begin(), inside.end(), LessWithoutCase);
  if (!IsRoot(folder)) view.folders.emplace_back("[..]");
  for (const std::string& name : inside) view.folders.push_back("[" + name + "]");
  const DWORD drives = GetLogicalDrives();
  for (int letter = 0; letter < 26; ++letter) {
    // Bit n of the mask is drive letter 'a' + n, so bit 2 set gives "[-c-]".
    if ((drives & (1u << letter)) != 0) view.folders.push_back(std::string("[-") + static_cast<char>('a' + letter) + "-]");
  }
  return view;
}

std::string FolderOfEntry(const std::string& folder, const std::string& entry) {
  // Only a bracketed line with something inside counts; "[]" and plain file names give "".
  if (entry.size() < 3 || entry.front() != '[' || entry.back() != ']') return {};
  const std::string inner = entry.substr(1, entry.size() - 2);
  if (inner.size() == 3 && inner[0] == '-' && inner[2] == '-') {
    // A drive line such as "[-c-]" becomes that drive's root, "C:\", with the letter raised to
    // upper case.
    return std::string(1, static_cast<char>(inner[1] - 'a' + 'A')) + ":\\";
  }
  // Other lines, "[..]" included, are names inside the folder: "[old]" in "C:\APP\SAVES" gives
  // "C:\APP\SAVES\old".
  return ResolveTyped(folder, inner);
}

std::string ResolveTyped(const std::string& folder, const std::string& typed) {
  if (typed.empty()) return folder;
  std::string path;
  // A drive-qualified name stands alone. A name starting with a separator takes only the folder's
  // drive, so "\GAMES" in "C:\APP" gives "C:\GAMES".
  if (typed.size() >= 2 && typed[1] == ':') path = typed;
  else if (typed[0] == '\\' || typed[0] == '/') path = folder.substr(0, 2) + typed;
  else path = Joined(folder, typed);
  char full[MAX_PATH] = {};
  const DWORD length = GetFullPathNameA(path.c_str(), sizeof full, full, nullptr);
  // Zero means failure. A length not below the buffer size is the size that was needed, so a path
  // that does not fit gives "".
  if (length == 0 || length >= sizeof full) return {};
  std::string result(full, length);
  // A folder keeps no trailing separator, but a root keeps its own.
  if (result.size() > 3 && result.back() == '\\') result.pop_back();
  return result;
}

std::size_t NameOffset(const std::string& path) {
  // A colon counts as a separator too, so in "C:one.vlm" the name starts at offset 2.
  const std::size_t separator = path.find_last_of("\\/:");
  return separator == std::string::npos ? 0 : separator + 1;
}

std::size_t ExtensionOffset(const std::string& path) {
  const std::size_t dot = path.find_last_of('.');
  // A dot inside a folder name is no extension: in "C:\A.B\save" the dot lies before the name's
  // offset, so the path's end is returned.
  return dot == std::string::npos || dot < NameOffset(path) ? path.size() : dot + 1;
}

}  // namespace platform::user
