#include "commands.h"

#include <cstdio>
#include <fstream>
#include <iterator>

#include "arguments.h"
#include "res/res.h"

namespace vlk {
namespace {

[[noreturn]] void Fail(const std::string& step) { throw EngineFailure{step, resGetError()}; }

void ExpectCount(const Arguments& args, std::size_t count, const char* usage) {
  if (args.size() != count) throw BadInput{std::string("usage: vlk ") + usage};
}

// An archive open for the length of a command; closing writes it back and
// reports what failed.
class OpenArchive {
 public:
  OpenArchive(const std::string& path, bool readOnly, bool compact = false) : path_(path), compact_(compact) {
    archive_ = resOpenArchive(ArchiveSpec(path), readOnly ? 1 : 0);
    if (archive_ == 0) Fail("cannot open archive " + path);
  }
  ~OpenArchive() {
    if (archive_ != 0) resCloseArchive(archive_, 0, 1);
  }
  OpenArchive(const OpenArchive&) = delete;
  OpenArchive& operator=(const OpenArchive&) = delete;

  ResArchive get() const { return archive_; }
  void Close() {
    const ResErr error = resCloseArchive(archive_, compact_ ? 1 : 0, 1);
    archive_ = 0;
    if (error != 0) throw EngineFailure{"could not write archive " + path_, error};
  }

 private:
  std::string path_;
  bool compact_;
  ResArchive archive_ = 0;
};

ResRef FindResource(ResArchive archive, ResType type, const std::string& idOrName) {
  const ResRef ref = LooksLikeId(idOrName) ? resFindById(type, ParseId(idOrName), archive)
                                           : resFindByName(type, idOrName.c_str(), archive);
  if (ref == 0) Fail("no resource " + TypeText(type) + " " + idOrName);
  return ref;
}

std::string ReadHostFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw BadInput{"cannot read " + path};
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct ListContext {
  ResArchive archive;
  ResType type;
};

int ListId(ResArchive archive, const ResIdEntry* entry, void* user) {
  const ResRef ref = ResRefOf(archive, entry->fileIndex);
  char name[kResNameBufferSize] = "";
  std::uint32_t size = 0;
  resGetInfo(ref, nullptr, nullptr, name);
  resGetFileLocation(ref, nullptr, nullptr, &size);
  const auto* context = static_cast<const ListContext*>(user);
  std::printf("%s\t%u\t%s\t%u\t%s\n", TypeText(context->type).c_str(), entry->id, name[0] != '\0' ? name : "-",
              size, FlagsText(resGetFlags(ref)).c_str());
  return 0;
}

int ListType(ResArchive archive, const ResTypeEntry* entry, void*) {
  ListContext context{archive, entry->type};
  resEnumIds(archive, entry->type, ListId, &context);
  return 0;
}

}  // namespace

void CreateCommand(const Arguments& args) {
  ExpectCount(args, 1, "create ARCHIVE");
  if (resCreateArchive(ArchiveSpec(args[0])) != 0) Fail("cannot create archive " + args[0]);
}

void ListCommand(const Arguments& args) {
  ExpectCount(args, 1, "list ARCHIVE");
  OpenArchive archive(args[0], true);
  if (resEnumTypes(archive.get(), ListType, nullptr) != 0) Fail("cannot list " + args[0]);
  archive.Close();
}

void AddCommand(const Arguments& args) {
  const char* usage = "add ARCHIVE TYPE ID FILE [--name N] [--flags purgeable,preload,protected,fixed]";
  if (args.size() < 4) throw BadInput{std::string("usage: vlk ") + usage};
  const ResType type = ParseType(args[1]);
  const std::uint16_t id = ParseId(args[2]);
  std::string name;
  std::uint8_t flags = 0;
  for (std::size_t i = 4; i < args.size(); i += 2) {
    if (i + 1 >= args.size()) throw BadInput{"missing value after " + args[i]};
    if (args[i] == "--name") {
      name = args[i + 1];
      if (name.empty() || name.size() > 31) throw BadInput{"a name has 1 to 31 characters"};
    } else if (args[i] == "--flags") {
      flags = ParseFlags(args[i + 1]);
    } else {
      throw BadInput{"unknown option " + args[i]};
    }
  }
  const std::string data = ReadHostFile(args[3]);
  if (data.size() > 0x7FFFFFF) throw BadInput{args[3] + " is larger than a resource may be"};

  OpenArchive archive(args[0], false);
  resSetCurrentArchive(archive.get());
  const ResRef ref = resAdd(type, id, name.empty() ? nullptr : name.c_str());
  if (ref == 0) Fail("cannot add " + TypeText(type) + " " + std::to_string(id));
  if (resWrite(ref, data.data(), static_cast<std::uint32_t>(data.size()), 0) != 0) Fail("cannot write the data");
  if (resSetFlags(ref, flags) != 0) Fail("cannot set the flags");
  archive.Close();
}

void ExtractCommand(const Arguments& args) {
  ExpectCount(args, 4, "extract ARCHIVE TYPE ID|NAME OUT");
  const ResType type = ParseType(args[1]);
  OpenArchive archive(args[0], true);
  const ResRef ref = FindResource(archive.get(), type, args[2]);
  std::uint32_t size = 0;
  resGetFileLocation(ref, nullptr, nullptr, &size);
  std::string data(size, '\0');
  std::uint32_t length = size;
  if (resRead(ref, data.data(), &length, 0) != 0) Fail("cannot read the resource");
  std::ofstream out(args[3], std::ios::binary | std::ios::trunc);
  if (!out.write(data.data(), static_cast<std::streamsize>(length))) throw BadInput{"cannot write " + args[3]};
  archive.Close();
}

void RemoveCommand(const Arguments& args) {
  ExpectCount(args, 3, "remove ARCHIVE TYPE ID");
  const ResType type = ParseType(args[1]);
  const std::uint16_t id = ParseId(args[2]);
  OpenArchive archive(args[0], false);
  const ResRef ref = resFindById(type, id, archive.get());
  if (ref == 0) Fail("no resource " + TypeText(type) + " " + args[2]);
  if (resRemove(ref) != 0) Fail("cannot remove " + TypeText(type) + " " + args[2]);
  archive.Close();
}

void CompactCommand(const Arguments& args) {
  ExpectCount(args, 1, "compact ARCHIVE");
  OpenArchive archive(args[0], false, true);
  archive.Close();
}

}  // namespace vlk
