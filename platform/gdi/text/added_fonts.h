// The fonts the program added with AddFontResourceA. Their families are
// looked up before the system's, so a program's own font file wins over an
// installed face of the same name.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform::gdi::text {

// A face of a font file and the style it was drawn in.
struct FaceFile {
  std::string path;
  long index = 0;
  bool bold = false;
  bool italic = false;
};

// Adds every face of the file (again, if already added: each addition
// needs its removal); returns the faces added, 0 when FreeType reads none.
int AddFontFile(const std::string& hostPath);
// Takes back one addition; false when the file was not added.
bool RemoveFontFile(const std::string& hostPath);

// The added face of the family (or full name) nearest the wanted style.
std::optional<FaceFile> FindAddedFace(std::string_view name, bool bold, bool italic);

}  // namespace platform::gdi::text
