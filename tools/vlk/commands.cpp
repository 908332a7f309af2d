/*
 * Implements each vlk command on top of the engine's resource calls. list and extract hold an
 * OpenArchive and close it explicitly, so close errors reach the user. add, remove and compact go
 * through a StagedArchive and end with Commit, so a throw before that leaves the original file.
 * Arguments are parsed, and add's host files read, before any archive is opened or copied. Engine
 * refusals become EngineFailure with resGetError; bad arguments become BadInput.
 */
#include "commands.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "archive_writer.h"
#include "arguments.h"
#include "res/res.h"

namespace vlk {
namespace {

// Reads the engine error when it throws, so it must follow the failing engine call directly.
[[noreturn]] void Fail(const std::string& step) { throw EngineFailure{step, resGetError()}; }

void ExpectCount(const Arguments& args, std::size_t count, const char* usage) {
  if (args.size() != count) throw BadInput{std::string("usage: vlk ") + usage};
}

// An archive open for reading for the length of a command (changes go
// through a StagedArchive).
class OpenArchive {
 public:
  explicit OpenArchive(const std::string& path) : path_(path) {
    archive_ = resOpenArchive(ArchiveSpec(path), 1);
    if (archive_ == 0) Fail("cannot open archive " + path);
  }
  ~OpenArchive() {
    // Reached only when Close was not called, as when a command throws; the close result is then
    // ignored.
    if (archive_ != 0) resCloseArchive(archive_, 0, 1);
  }
  OpenArchive(const OpenArchive&) = delete;
  OpenArchive& operator=(const OpenArchive&) = delete;

  ResArchive get() const { return archive_; }
  void Close() {
    const ResErr error = resCloseArchive(archive_, 0, 1);
    // Cleared before the check, so a failed close is not repeated by the destructor.
    archive_ = 0;
    if (error != 0) throw EngineFailure{"could not write archive " + path_, error};
  }

 private:
  std::string path_;
  ResArchive archive_ = 0;
};

ResRef FindResource(ResArchive archive, ResType type, const std::string& idOrName) {
  // An all-digit text is always taken as an id, so a resource named "12" is reached only through
  // id 12. An all-digit text past 65535 throws BadInput and is not tried as a name.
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
  // The entry gives a file index that ResRefOf turns back into a reference for the info calls.
  const ResRef ref = ResRefOf(archive, entry->fileIndex);
  char name[kResNameBufferSize] = "";
  std::uint32_t size = 0;
  resGetInfo(ref, nullptr, nullptr, name);
  resGetFileLocation(ref, nullptr, nullptr, &size);
  const auto* context = static_cast<const ListContext*>(user);
  // One tab-separated line per resource: type, id, name or "-", size from the file location, then
  // flags.
  std::printf("%s\t%u\t%s\t%u\t%s\n", TypeText(context->type).c_str(), entry->id, name[0] != '\0' ? name : "-",
              size, FlagsText(resGetFlags(ref)).c_str());
  return 0;
}

int ListType(ResArchive archive, const ResTypeEntry* entry, void*) {
  // ListId takes the type from this context, since it reads only id and fileIndex from its entry.
  ListContext context{archive, entry->type};
  resEnumIds(archive, entry->type, ListId, &context);
  return 0;
}

}  // namespace

void CreateCommand(const Arguments& args) {
  ExpectCount(args, 1, "create ARCHIVE");
  // Creates directly at the path, with no staging copy.
  if (resCreateArchive(ArchiveSpec(args[0])) != 0) Fail("cannot create archive " + args[0]);
}

void ListCommand(const Arguments& args) {
  ExpectCount(args, 1, "list ARCHIVE");
  OpenArchive archive(args[0]);
  if (resEnumTypes(archive.get(), ListType, nullptr) != 0) Fail("cannot list " + args[0]);
  // Closed explicitly so that a close error fails the command.
  archive.Close();
}

namespace {

// One resource of an add: TYPE ID FILE [--name N] [--flags F].
struct AddedResource {
  ResType type;
  std::uint16_t id;
  std::string name;
  std::uint8_t flags = 0;
  std::string data;
};

// Reads the resource that starts at args[at]; `at` moves past it.
AddedResource ReadAddedResource(const Arguments& args, std::size_t& at, const char* usage) {
  // TYPE ID FILE needs three words; options are optional.
  if (args.size() < at + 3) throw BadInput{std::string("usage: vlk ") + usage};
  AddedResource resource{ParseType(args[at]), ParseId(args[at + 1]), {}, 0, {}};
  const std::string& file = args[at + 2];
  at += 3;
  // After FILE, any word starting with "--" is an option; the first other word starts the next
  // resource.
  while (at < args.size() && args[at].rfind("--", 0) == 0) {
    if (at + 1 >= args.size()) throw BadInput{"missing value after " + args[at]};
    if (args[at] == "--name") {
      resource.name = args[at + 1];
      // Unlike WriteArchive, an empty name is refused here; leaving out --name gives no name.
      if (resource.name.empty() || resource.name.size() > 31) throw BadInput{"a name has 1 to 31 characters"};
    } else if (args[at] == "--flags") {
      resource.flags = ParseFlags(args[at + 1]);
    } else {
      throw BadInput{"unknown option " + args[at]};
    }
    at += 2;
  }
  // Read after the options, so usage errors come before a file that cannot be read.
  resource.data = ReadHostFile(file);
  // Refused before the length is cast to 32 bits for resWrite.
  if (resource.data.size() > 0x7FFFFFF) throw BadInput{file + " is larger than a resource may be"};
  return resource;
}

}  // namespace

void AddCommand(const Arguments& args) {
  const char* usage =
      "add ARCHIVE TYPE ID FILE [--name N] [--flags purgeable,preload,protected,fixed] [TYPE ID FILE [...]]...";
  // Fewer than four words leave no complete resource after ARCHIVE.
  if (args.size() < 4) throw BadInput{std::string("usage: vlk ") + usage};
  // Every resource is read and checked before the archive is touched.
  std::vector<AddedResource> resources;
  // at starts past ARCHIVE, and each call moves it past one resource and its options, so the loop
  // ends exactly at the last word.
  for (std::size_t at = 1; at < args.size();) resources.push_back(ReadAddedResource(args, at, usage));

  // Not fresh: the existing archive is copied, so adding to a missing file fails with not-found.
  StagedArchive archive(args[0], false);
  for (const AddedResource& resource : resources) {
    const std::string what = TypeText(resource.type) + " " + std::to_string(resource.id);
    const ResRef ref = resAdd(resource.type, resource.id, resource.name.empty() ? nullptr : resource.name.c_str());
    if (ref == 0) Fail("cannot add " + what);
    // Unlike WriteArchive, data and flags are written even when empty or zero.
    if (resWrite(ref, resource.data.data(), static_cast<std::uint32_t>(resource.data.size()), 0) != 0)
      Fail("cannot write the data of " + what);
    if (resSetFlags(ref, resource.flags) != 0) Fail("cannot set the flags of " + what);
  }
  // Not compacted, unlike WriteArchive and the compact command.
  archive.Commit(false);
}

void ExtractCommand(const Arguments& args) {
  ExpectCount(args, 4, "extract ARCHIVE TYPE ID|NAME OUT");
  const ResType type = ParseType(args[1]);
  OpenArchive archive(args[0]);
  const ResRef ref = FindResource(archive.get(), type, args[2]);
  std::uint32_t size = 0;
  // The buffer is sized from the file location; only the length resRead reports is written out.
  resGetFileLocation(ref, nullptr, nullptr, &size);
  std::string data(size, '\0');
  std::uint32_t length = size;
  if (resRead(ref, data.data(), &length, 0) != 0) Fail("cannot read the resource");
  std::ofstream out(args[3], std::ios::binary | std::ios::trunc);
  // An output file that cannot be written counts as bad input, exit code 2.
  if (!out.write(data.data(), static_cast<std::streamsize>(length))) throw BadInput{"cannot write " + args[3]};
  archive.Close();
}

void RemoveCommand(const Arguments& args) {
  ExpectCount(args, 3, "remove ARCHIVE TYPE ID");
  const ResType type = ParseType(args[1]);
  const std::uint16_t id = ParseId(args[2]);
  StagedArchive archive(args[0], false);
  // remove takes only a numeric id, while extract also takes a name.
  const ResRef ref = resFindById(type, id, archive.get());
  if (ref == 0) Fail("no resource " + TypeText(type) + " " + args[2]);
  if (resRemove(ref) != 0) Fail("cannot remove " + TypeText(type) + " " + args[2]);
  archive.Commit(false);
}

void CompactCommand(const Arguments& args) {
  ExpectCount(args, 1, "compact ARCHIVE");
  StagedArchive archive(args[0], false);
  // The copy is left unchanged; closing it with compaction does all the work.
  archive.Commit(true);
}

}  // namespace vlk
