#include "archive_writer.h"

#include <filesystem>

#include "arguments.h"
#include "commands.h"

namespace vlk {

void WriteArchive(const std::string& path, const std::vector<ResourceData>& resources) {
  std::error_code ignored;
  std::filesystem::remove(path, ignored);
  const FileSpec spec = ArchiveSpec(path);
  if (resCreateArchive(spec) != 0) throw EngineFailure{"cannot create archive " + path, resGetError()};
  const ResArchive archive = resOpenArchive(spec, 0);
  if (archive == 0) throw EngineFailure{"cannot open archive " + path, resGetError()};
  const ResArchive previous = resSetCurrentArchive(archive);
  const auto fail = [&](const std::string& step) {
    const ResErr error = resGetError();
    resSetCurrentArchive(previous);
    resCloseArchive(archive, 0, 1);
    throw EngineFailure{step, error};
  };
  for (const ResourceData& resource : resources) {
    const std::string what = TypeText(resource.type) + " " + std::to_string(resource.id);
    if (resource.name.size() > 31) throw BadInput{what + ": a name has at most 31 characters"};
    const ResRef ref = resAdd(resource.type, resource.id, resource.name.empty() ? nullptr : resource.name.c_str());
    if (ref == 0) fail("cannot add " + what);
    if (!resource.data.empty() &&
        resWrite(ref, resource.data.data(), static_cast<std::uint32_t>(resource.data.size()), 0) != 0)
      fail("cannot write " + what);
    if (resource.flags != 0 && resSetFlags(ref, resource.flags) != 0) fail("cannot set the flags of " + what);
  }
  resSetCurrentArchive(previous);
  if (const ResErr error = resCloseArchive(archive, 1, 1); error != 0)
    throw EngineFailure{"could not write archive " + path, error};
}

}  // namespace vlk
