// Reading a file in 2 KB and 64 KB blocks through the file manager, against
// pread of the same file: the price of the manager's checks and of running
// each read on a worker thread while the caller's cooperative thread waits.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "file/file.h"
#include "os/os.h"
#include "platform/testing/files.h"
#include "ratio_reporter.h"

namespace {

// 8 MiB, a whole number of either block size: 4,096 reads of 2 KB or 128 of 64 KB per pass through
// the file.
constexpr std::size_t kFileSize = 8 << 20;

// A file of kFileSize bytes in a temporary folder, reached through drive C:
// on "/", with the OS and file managers running.
class ReadWorld {
 public:
  ReadWorld() {
    char pattern[] = "/tmp/velmor-bench-XXXXXX";
    // mkdtemp fills in the X's in place; on failure the world stays not ready with an empty
    // folder, so the destructor removes nothing.
    if (mkdtemp(pattern) == nullptr) return;
    folder_ = pattern;
    // The volume table maps drive C to the host's root, so the file is reached by its host path
    // behind C:.
    std::ofstream(folder_ + "/volumes.ini") << "[C]\nFolder=/\nLabel=SYSTEM\nSerial=1234-ABCD\nKind=fixed\n";
    std::ofstream data(HostPath(), std::ios::binary);
    const std::vector<char> block(1 << 20, 'v');
    for (std::size_t written = 0; written < kFileSize; written += block.size()) data.write(block.data(), block.size());
    // Closed, so that every byte is written, before the managers start.
    data.close();
    platform::test_hooks::UseVolumeTable(folder_ + "/volumes.ini");
    // fileInit runs only once osInit has returned 0.
    ready_ = osInit(GetModuleHandleA(nullptr)) == 0 && fileInit() == 0;
  }
  ~ReadWorld() {
    fileTerm();
    osTerm();
    // The volume table goes back to none before the folder is removed.
    platform::test_hooks::UseVolumeTable("");
    if (!folder_.empty()) std::filesystem::remove_all(folder_);
  }
  ReadWorld(const ReadWorld&) = delete;
  ReadWorld& operator=(const ReadWorld&) = delete;

  bool ready() const { return ready_; }
  std::string HostPath() const { return folder_ + "/data.bin"; }
  // Example: /tmp/velmor-bench-AbC123/data.bin becomes C:\tmp\velmor-bench-AbC123\data.bin.
  std::string WindowsPath() const {
    std::string path = "C:" + HostPath();
    for (char& c : path) c = c == '/' ? '\\' : c;
    return path;
  }

 private:
  std::string folder_;
  bool ready_ = false;
};

ReadWorld* gWorld = nullptr;

void BM_FileRead(benchmark::State& state) {
  const auto blockSize = static_cast<std::uint32_t>(state.range(0));
  FileHandle* file = gWorld->ready() ? fileOpen(FileSpec(gWorld->WindowsPath().c_str()), kFileModeRead) : nullptr;
  if (file == nullptr) {
    state.SkipWithError("the file manager could not open the file");
    return;
  }
  std::vector<char> buffer(blockSize);
  for (auto _ : state) {
    // Reset on every pass because fileRead takes the length by pointer.
    std::uint32_t length = blockSize;
    // Any nonzero result rewinds to the start, so the loop keeps reading.
    if (fileRead(file, buffer.data(), &length) != 0) fileSetPosition(file, 0, kFileOriginStart);
    benchmark::DoNotOptimize(buffer.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * blockSize);
  fileClose(file, 0);
}
// Real time, since the main thread's CPU time leaves out the time it spends waiting for the read.
BENCHMARK(BM_FileRead)->Arg(2048)->Arg(65536)->UseRealTime();

void BM_Pread(benchmark::State& state) {
  const auto blockSize = static_cast<std::size_t>(state.range(0));
  const int fd = open(gWorld->HostPath().c_str(), O_RDONLY);
  if (fd < 0) {
    state.SkipWithError("the file could not be opened");
    return;
  }
  std::vector<char> buffer(blockSize);
  off_t offset = 0;
  for (auto _ : state) {
    // A short read, whether the -1 of an error or the 0 at the file's end, starts again at offset
    // 0; the cast keeps the comparison signed.
    if (pread(fd, buffer.data(), blockSize, offset) < static_cast<ssize_t>(blockSize)) offset = 0;
    else offset += static_cast<off_t>(blockSize);
    benchmark::DoNotOptimize(buffer.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(blockSize));
  close(fd);
}
BENCHMARK(BM_Pread)->Arg(2048)->Arg(65536)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  ReadWorld world;
  gWorld = &world;
  // The names carry the argument and /real_time, as the library names these runs; the world lives
  // until the runs end.
  return velmor::bench::RunWithRatios(argc, argv,
                                      {{"BM_FileRead/2048/real_time", "BM_Pread/2048/real_time"},
                                       {"BM_FileRead/65536/real_time", "BM_Pread/65536/real_time"}});
}
