// The resource manager's hot paths against what they stand on: finding one
// resource among 5,000 (lookups per second), loading a 1 MB resource
// against pread of its bytes, and compacting a 50 MB archive against
// copying its file.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "ratio_reporter.h"
#include "res/res.h"
#include "session/engine_session.h"

namespace {

constexpr ResType kType = ResTypeFromText("tBMP");
constexpr std::uint16_t kFindCount = 5000;
constexpr std::uint32_t kMegabyte = 1 << 20;
// The compacted archive: one megabyte removed at its start, 50 behind it.
constexpr std::uint16_t kCompactKept = 50;

// An archive open read-write for the length of a scope, closed (with
// compaction when asked) at its end.
class OpenArchive {
 public:
  explicit OpenArchive(const std::string& path) : archive_(resOpenArchive(FileSpec(path.c_str()), 0)) {}
  ~OpenArchive() {
    if (archive_ != 0) resCloseArchive(archive_, 0, 1);
  }
  OpenArchive(const OpenArchive&) = delete;
  OpenArchive& operator=(const OpenArchive&) = delete;

  ResArchive get() const { return archive_; }
  ResErr Close(bool compact) {
    const ResErr error = resCloseArchive(archive_, compact ? 1 : 0, 0);
    if (error == 0) archive_ = 0;
    return error;
  }

 private:
  ResArchive archive_;
};

// A POSIX file descriptor, closed at the end of its scope.
class Descriptor {
 public:
  Descriptor(const std::string& path, int flags) : fd_(open(path.c_str(), flags, 0644)) {}
  ~Descriptor() {
    if (fd_ >= 0) close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// Adds `count` resources of `size` bytes (ids from 0) to a new archive.
bool MakeArchive(const std::string& path, std::uint16_t count, std::uint32_t size) {
  if (resCreateArchive(FileSpec(path.c_str())) != 0) return false;
  OpenArchive archive(path);
  if (archive.get() == 0) return false;
  resSetCurrentArchive(archive.get());
  const std::vector<char> data(size, 'r');
  for (std::uint16_t id = 0; id < count; ++id) {
    const ResRef ref = resAdd(kType, id, nullptr);
    if (ref == 0 || (size > 0 && resWrite(ref, data.data(), size, 0) != 0)) return false;
  }
  return archive.Close(false) == 0;
}

// The running engine and its archives, in a temporary folder reached
// through drive C: on "/".
class ResWorld {
 public:
  ResWorld() {
    char pattern[] = "/tmp/velmor-res-bench-XXXXXX";
    if (!session_.failure().empty() || mkdtemp(pattern) == nullptr) return;
    folder_ = pattern;
    ready_ = MakeArchive(FindPath(), kFindCount, 0) && MakeArchive(LoadPath(), 1, kMegabyte) &&
             MakeCompactTemplate();
  }
  ~ResWorld() {
    if (!folder_.empty()) std::filesystem::remove_all(folder_);
  }
  ResWorld(const ResWorld&) = delete;
  ResWorld& operator=(const ResWorld&) = delete;

  bool ready() const { return ready_; }
  std::string FindPath() const { return folder_ + "/find.vlk"; }
  std::string LoadPath() const { return folder_ + "/load.vlk"; }
  std::string CompactTemplatePath() const { return folder_ + "/compact-template.vlk"; }
  std::string ScratchPath() const { return folder_ + "/scratch.vlk"; }

 private:
  // Everything but the first resource moves when it compacts.
  bool MakeCompactTemplate() const {
    if (!MakeArchive(CompactTemplatePath(), kCompactKept + 1, kMegabyte)) return false;
    OpenArchive archive(CompactTemplatePath());
    const ResRef first = resFindById(kType, 0, archive.get());
    return first != 0 && resRemove(first) == 0 && archive.Close(false) == 0;
  }

  vorlak::EngineSession session_;
  std::string folder_;
  bool ready_ = false;
};

ResWorld* gWorld = nullptr;

void BM_ResFindById(benchmark::State& state) {
  OpenArchive archive(gWorld->FindPath());
  if (!gWorld->ready() || archive.get() == 0) {
    state.SkipWithError("the find archive did not open");
    return;
  }
  // A stride coprime with the count visits every id in a scattered order.
  std::uint32_t id = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(resFindById(kType, static_cast<std::uint16_t>(id), archive.get()));
    id = (id + 2377) % kFindCount;
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_ResFindById);

void BM_ResLoad(benchmark::State& state) {
  OpenArchive archive(gWorld->LoadPath());
  const ResRef ref = gWorld->ready() ? resFindById(kType, 0, archive.get()) : 0;
  if (ref == 0) {
    state.SkipWithError("the load archive did not open");
    return;
  }
  for (auto _ : state) {
    // The last use released frees the data, so every load reads the file.
    const MemHandle data = resLoad(ref, 1);
    if (data == 0) {
      state.SkipWithError("resLoad failed");
      break;
    }
    benchmark::DoNotOptimize(memGetPointer(data));
    resRelease(ref, 1);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kMegabyte);
}
BENCHMARK(BM_ResLoad)->UseRealTime();

void BM_PreadResource(benchmark::State& state) {
  std::uint32_t offset = 0;
  {
    OpenArchive archive(gWorld->LoadPath());
    const ResRef ref = gWorld->ready() ? resFindById(kType, 0, archive.get()) : 0;
    if (ref == 0 || resGetFileLocation(ref, nullptr, &offset, nullptr) != 0) {
      state.SkipWithError("the load archive did not open");
      return;
    }
  }
  const Descriptor file(gWorld->LoadPath(), O_RDONLY);
  if (file.get() < 0) {
    state.SkipWithError("the archive file could not be opened");
    return;
  }
  std::vector<char> buffer(kMegabyte);
  for (auto _ : state) {
    if (pread(file.get(), buffer.data(), buffer.size(), offset) != static_cast<ssize_t>(buffer.size())) {
      state.SkipWithError("pread failed");
      break;
    }
    benchmark::DoNotOptimize(buffer.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kMegabyte);
}
BENCHMARK(BM_PreadResource)->UseRealTime();

void BM_ResCompact(benchmark::State& state) {
  if (!gWorld->ready()) {
    state.SkipWithError("the archives could not be made");
    return;
  }
  for (auto _ : state) {
    // Each pass compacts a fresh copy of the template, made outside the timing.
    state.PauseTiming();
    std::filesystem::copy_file(gWorld->CompactTemplatePath(), gWorld->ScratchPath(),
                               std::filesystem::copy_options::overwrite_existing);
    state.ResumeTiming();
    OpenArchive archive(gWorld->ScratchPath());
    if (archive.get() == 0 || archive.Close(true) != 0) {
      state.SkipWithError("compaction failed");
      break;
    }
  }
  const auto size = std::filesystem::file_size(gWorld->ScratchPath());
  if (size > std::uintmax_t{kCompactKept + 1} * kMegabyte) state.SkipWithError("the archive did not shrink");
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kCompactKept * kMegabyte);
}
BENCHMARK(BM_ResCompact)->UseRealTime()->Unit(benchmark::kMillisecond);

// Reads the archive compaction starts from and writes it to a new file in
// 1 MB blocks. The last copy goes outside the timing, as the compacted
// archive's file is remade outside it.
void BM_CopyFile(benchmark::State& state) {
  std::vector<char> buffer(kMegabyte);
  const std::string copy = gWorld->ScratchPath() + ".copy";
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::remove(copy);
    state.ResumeTiming();
    const Descriptor in(gWorld->CompactTemplatePath(), O_RDONLY);
    const Descriptor out(copy, O_WRONLY | O_CREAT | O_TRUNC);
    ssize_t got = 0;
    while ((got = read(in.get(), buffer.data(), buffer.size())) > 0) {
      if (write(out.get(), buffer.data(), static_cast<std::size_t>(got)) != got) {
        state.SkipWithError("write failed");
        break;
      }
    }
    if (got < 0) state.SkipWithError("read failed");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kCompactKept * kMegabyte);
}
BENCHMARK(BM_CopyFile)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  ResWorld world;
  gWorld = &world;
  return velmor::bench::RunWithRatios(argc, argv,
                                      {{"BM_ResLoad/real_time", "BM_PreadResource/real_time"},
                                       {"BM_ResCompact/real_time", "BM_CopyFile/real_time"}});
}
