/*
 * Keeps a registry of font files added while running, with each face's names and bold and italic
 * flags read once through FreeType. Each file keeps a count of additions, so it stays until it has
 * been removed as often as it was added. FindAddedFace searches these faces by name and scores how
 * well their style fits. All three public functions take the FreeType lock before touching the
 * registry.
 */
#include "gdi/text/added_fonts.h"

#include <algorithm>
#include <vector>

#include "gdi/text/face_names.h"
#include "gdi/text/freetype_library.h"

namespace platform::gdi::text {
namespace {

struct AddedFace {
  FaceFile file;
  std::vector<std::string> names;
};

struct AddedFile {
  std::string path;
  int additions = 0;
  std::vector<AddedFace> faces;
};

std::vector<AddedFile>& Files() {
  static std::vector<AddedFile> files;
  return files;
}

std::vector<AddedFace> ReadFaces(const std::string& path) {
  std::vector<AddedFace> faces;
  // Face 0 is opened first to learn num_faces, and that handle is reused for index 0 rather than
  // opened again.
  const FaceHandle first = OpenFace(path, 0);
  if (!first) return faces;
  const long count = first->num_faces;
  for (long index = 0; index < count; ++index) {
    const FaceHandle face = index == 0 ? nullptr : OpenFace(path, index);
    FT_Face f = index == 0 ? first.get() : face.get();
    // A face that fails to open is skipped, so the recorded face indexes can have gaps.
    if (f == nullptr) continue;
    faces.push_back(AddedFace{FaceFile{path, index, (f->style_flags & FT_STYLE_FLAG_BOLD) != 0,
                                       (f->style_flags & FT_STYLE_FLAG_ITALIC) != 0},
                              FaceNamesOf(f)});
  }
  return faces;
}

auto FindFile(const std::string& path) {
  return std::ranges::find(Files(), path, &AddedFile::path);
}

}  // namespace

int AddFontFile(const std::string& hostPath) {
  auto lock = LockFreeType();
  // Adding a file again only counts the addition and returns the same face count, without reading
  // the file again.
  if (auto existing = FindFile(hostPath); existing != Files().end()) {
    ++existing->additions;
    return static_cast<int>(existing->faces.size());
  }
  std::vector<AddedFace> faces = ReadFaces(hostPath);
  // A file with no readable faces is not recorded, and 0 is returned.
  if (faces.empty()) return 0;
  const int count = static_cast<int>(faces.size());
  Files().push_back(AddedFile{hostPath, 1, std::move(faces)});
  return count;
}

bool RemoveFontFile(const std::string& hostPath) {
  auto lock = LockFreeType();
  auto file = FindFile(hostPath);
  if (file == Files().end()) return false;
  // The entry is erased only when its count reaches zero.
  if (--file->additions == 0) Files().erase(file);
  return true;
}

std::optional<FaceFile> FindAddedFace(std::string_view name, bool bold, bool italic) {
  auto lock = LockFreeType();
  const AddedFace* best = nullptr;
  int bestPenalty = 0;
  // The latest addition first, so a newer file of a family wins.
  for (auto file = Files().rbegin(); file != Files().rend(); ++file) {
    for (const AddedFace& face : file->faces) {
      if (std::ranges::none_of(face.names, [&](const std::string& n) { return SameFaceName(n, name); })) continue;
      // A bold mismatch costs 2 and an italic mismatch 1, so weight outranks slant. When asking
      // for bold italic, a bold upright face (1) beats an italic regular one (2). The strict <
      // keeps the first match among equal penalties, which is the one from the latest file.
      const int penalty = 2 * (face.file.bold != bold) + (face.file.italic != italic);
      if (best == nullptr || penalty < bestPenalty) {
        best = &face;
        bestPenalty = penalty;
      }
    }
  }
  if (best == nullptr) return std::nullopt;
  return best->file;
}

}  // namespace platform::gdi::text
