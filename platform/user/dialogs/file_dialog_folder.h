// What the file dialogs show of a folder and how they read what the player
// types: paths in the program's form ("C:\GAMES\SAVES"), resolved through
// the layer's own file calls so that the per-user overlay and the volume
// table hold as everywhere else.
#pragma once

#include <string>
#include <vector>

namespace platform::user {

struct FolderView {
  // The files matching one of the patterns, sorted without regard to case.
  std::vector<std::string> files;
  // "[..]" (unless the folder is a drive's root), "[name]" per folder in
  // it, sorted, then "[-c-]" per drive.
  std::vector<std::string> folders;
};

// patterns: one or more, separated by ';' ("*.vlm;*.sav").
FolderView ListFolderView(const std::string& folder, const std::string& patterns);

// The folder a line of the folder list leads to; "" for a line that is no
// folder entry.
std::string FolderOfEntry(const std::string& folder, const std::string& entry);

// The full path of a name typed in the folder: relative names are taken in
// the folder, "\..." on its drive; "." and ".." folded. "" when it cannot
// be made.
std::string ResolveTyped(const std::string& folder, const std::string& typed);

bool HasWildcard(const std::string& text);
bool IsExistingFolder(const std::string& path);
bool IsExistingFile(const std::string& path);
// Where the last name of the path begins, and its extension ('.' excluded;
// the path's end when it has none).
std::size_t NameOffset(const std::string& path);
std::size_t ExtensionOffset(const std::string& path);

}  // namespace platform::user
