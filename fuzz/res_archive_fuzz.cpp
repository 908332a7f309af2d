// Any bytes opened as a resource archive through the running resource
// manager: every resource is found, loaded, read and released, and the
// archive closed with compaction. An archive the manager accepted must,
// once compacted, open again with the same resources holding the same bytes.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <utility>

#include "res/res.h"
#include "session/engine_session.h"

namespace {

// The engine's managers, and the one file each input is written to.
class FuzzWorld {
 public:
  FuzzWorld() : path_("/tmp/velmor-res-fuzz-" + std::to_string(getpid()) + ".vlk") {}
  ~FuzzWorld() { std::remove(path_.c_str()); }
  FuzzWorld(const FuzzWorld&) = delete;
  FuzzWorld& operator=(const FuzzWorld&) = delete;

  bool ready() const { return session_.failure().empty(); }
  FileSpec Write(const std::uint8_t* data, std::size_t size) const {
    std::ofstream(path_, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                   static_cast<std::streamsize>(size));
    return FileSpec(path_.c_str());
  }

 private:
  vorlak::EngineSession session_;
  std::string path_;
};

// What a caller sees of one resource.
struct ResourceView {
  std::string name;
  std::uint8_t flags;
  std::string data;  // or "<error>" when it could not be read

  bool operator==(const ResourceView&) const = default;
};
using ArchiveView = std::map<std::pair<ResType, std::uint16_t>, ResourceView>;

[[noreturn]] void Fault(const char* what) {
  std::fprintf(stderr, "res_archive_fuzz: %s\n", what);
  __builtin_trap();
}

std::string ReadWhole(ResRef ref, std::uint32_t size) {
  std::string data(size, '\0');
  std::uint32_t length = size;
  if (const ResErr error = resRead(ref, data.data(), &length, 0)) return "<" + std::to_string(error) + ">";
  if (length != size) Fault("resRead gave fewer bytes than the resource holds without an error");
  // A read reaching past the end is cut short and says so.
  std::string tail(size / 2 + 8, '\0');
  length = static_cast<std::uint32_t>(tail.size());
  if (resRead(ref, tail.data(), &length, size / 2 + size % 2) != kResErrPastEnd || length != size / 2 ||
      tail.compare(0, length, data, size - length, length) != 0)
    Fault("a read past the end was not cut to the resource's end");
  return data;
}

// The loaded data must hold what resRead gave from the file.
void CheckLoad(ResRef ref, const std::string& data) {
  const MemHandle handle = resLoad(ref, 1);
  if (handle == 0) return;  // hostile sizes may exceed what memory gives
  if (data.front() != '<') {
    const void* loaded = memGetPointer(handle);
    const std::int32_t size = memGetHandleSize(handle);
    if (size != static_cast<std::int32_t>(data.size()) ||
        (size > 0 && (loaded == nullptr || data.compare(0, data.size(), static_cast<const char*>(loaded),
                                                        data.size()) != 0)))
      Fault("the loaded data differs from what resRead gave");
  }
  if (resRelease(ref, 1) != 0) Fault("releasing a use just taken failed");
}

struct WalkContext {
  ResType type = 0;
  ArchiveView* view = nullptr;
};

int VisitId(ResArchive archive, const ResIdEntry* entry, void* user) {
  auto& context = *static_cast<WalkContext*>(user);
  const ResRef ref = ResRefOf(archive, entry->fileIndex);
  if (resFindById(context.type, entry->id, archive) != ref) Fault("resFindById missed an enumerated id");
  ResourceView view{};
  char name[kResNameBufferSize] = "";
  ResType type = 0;
  std::uint16_t id = 0;
  if (resGetInfo(ref, &type, &id, name) != 0) Fault("resGetInfo refused an enumerated id");
  view.name = name;
  // A damaged archive may name one file entry under several types; the
  // name then belongs to whichever type resGetInfo reports.
  if (!view.name.empty() && resFindByName(type, name, archive) != ref)
    Fault("resFindByName missed a resource's own name");
  view.flags = resGetFlags(ref);
  std::uint32_t size = 0;
  if (resGetFileLocation(ref, nullptr, nullptr, &size) != 0) Fault("resGetFileLocation refused an enumerated id");
  view.data = ReadWhole(ref, size);
  if (size > 0) CheckLoad(ref, view.data);
  (*context.view)[{context.type, entry->id}] = std::move(view);
  return 0;
}

int VisitType(ResArchive archive, const ResTypeEntry* entry, void* user) {
  WalkContext context{entry->type, static_cast<ArchiveView*>(user)};
  resEnumIds(archive, entry->type, VisitId, &context);
  return 0;
}

ArchiveView Walk(ResArchive archive) {
  ArchiveView view;
  resEnumTypes(archive, VisitType, &view);
  return view;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static FuzzWorld world;
  if (!world.ready()) Fault("the engine did not start");
  const FileSpec spec = world.Write(data, size);

  const ResArchive archive = resOpenArchive(spec, 0);
  if (archive == 0) return 0;
  const ArchiveView before = Walk(archive);
  if (resCloseArchive(archive, 1, 1) != 0) return 0;

  const ResArchive again = resOpenArchive(spec, 1);
  if (again == 0) Fault("a compacted archive does not open again");
  const bool same = Walk(again) == before;
  resCloseArchive(again, 0, 1);
  if (!same) Fault("compaction changed the archive's resources");
  return 0;
}
