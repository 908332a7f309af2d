// Reading a movie-atom file of 100,000 video samples into its sample table
// (the movie atom read and walked, the track copied and swapped, the table
// built and mapped through three edits) against reading the movie atom's
// bytes with pread alone (goal: within 5x); the same file without an edit
// list (its one edit covers the movie, so the table is built in movie time
// at once) against the same baseline. And walking the atoms of a
// 100 MB file (1,600 atoms of 64 KB) against one 8-byte pread per atom.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/moviefile/atom_walk.h"
#include "core/moviefile/four_cc.h"
#include "core/moviefile/movie_atom_reader.h"
#include "core/moviefile/sample_table_builder.h"
#include "movie_atom_writer.h"
#include "ratio_reporter.h"

namespace {

using namespace movielib::core::moviefile;

constexpr std::uint32_t kSamples = 100000;
constexpr std::uint32_t kAtoms = 1600;
constexpr std::uint32_t kAtomBytes = 64 * 1024;

// A file in the temporary folder, removed when the run ends.
class TemporaryFile {
 public:
  TemporaryFile() {
    std::string pattern = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/moviefileXXXXXX";
    descriptor_ = mkstemp(pattern.data());
    path_ = pattern;
  }
  ~TemporaryFile() {
    if (descriptor_ >= 0) close(descriptor_);
    unlink(path_.c_str());
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  int Descriptor() const { return descriptor_; }

 private:
  int descriptor_ = -1;
  std::string path_;
};

struct LongMovie {
  TemporaryFile file;
  std::uint32_t movieAtomAt = 0;
  std::uint32_t movieAtomBytes = 0;
};

void WriteLongMovie(LongMovie& made, bool withEdits) {
  moview::Movie m;
  moview::Track track;
  track.descriptions.push_back(moview::ImageDescription("raw ", 4, 4, 8));
  track.samplesPerChunk = 4;
  for (std::uint32_t i = 0; i < kSamples; ++i) track.samples.push_back({moview::Bytes(8 + i % 5, 0), 2, i % 10 == 0, 1});
  if (withEdits) track.edits = std::vector<moview::Edit>{{60000, 0}, {1000, -1}, {139000, 60000}};
  m.tracks.push_back(std::move(track));
  const moview::Bytes bytes = moview::WriteMovieAtomFile(m);
  if (write(made.file.Descriptor(), bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) std::abort();
  // The data atom comes first; the movie atom fills the rest.
  made.movieAtomAt = platform::LoadBigEndianU32(bytes.data());
  made.movieAtomBytes = static_cast<std::uint32_t>(bytes.size()) - made.movieAtomAt;
}

LongMovie& TheLongMovie() {
  static LongMovie movie;
  static const bool written = (WriteLongMovie(movie, true), true);
  (void)written;
  return movie;
}

LongMovie& TheLongMovieWithoutEdits() {
  static LongMovie movie;
  static const bool written = (WriteLongMovie(movie, false), true);
  (void)written;
  return movie;
}

void ReadSampleTable(benchmark::State& state, LongMovie& movie) {
  DescriptorMovieData data(movie.file.Descriptor());
  for (auto _ : state) {
    MovieAtomContents contents;
    TrackTables tables;
    SampleTable table;
    if (ReadMovieAtoms(data, 0, {}, &contents) != 0 || !contents.video ||
        FindTrackTables(contents.video->trackAtoms, &tables) != 0 ||
        BuildSampleTable(tables, contents.header.timeScale, contents.header.duration, contents.fileSize, &table) != 0 ||
        table.entries.size() < kSamples / 2) {
      state.SkipWithError("the movie did not read");
      return;
    }
    benchmark::DoNotOptimize(table.entries.data());
  }
}

void BM_ReadSampleTable(benchmark::State& state) { ReadSampleTable(state, TheLongMovie()); }
BENCHMARK(BM_ReadSampleTable)->Unit(benchmark::kMicrosecond);

void BM_ReadSampleTableWithoutEdits(benchmark::State& state) { ReadSampleTable(state, TheLongMovieWithoutEdits()); }
BENCHMARK(BM_ReadSampleTableWithoutEdits)->Unit(benchmark::kMicrosecond);

void BM_PreadMovieAtom(benchmark::State& state) {
  LongMovie& movie = TheLongMovie();
  std::vector<std::uint8_t> bytes(movie.movieAtomBytes);
  for (auto _ : state) {
    if (pread(movie.file.Descriptor(), bytes.data(), bytes.size(), movie.movieAtomAt) !=
        static_cast<ssize_t>(bytes.size())) {
      state.SkipWithError("pread failed");
      return;
    }
    benchmark::DoNotOptimize(bytes.data());
  }
}
BENCHMARK(BM_PreadMovieAtom)->Unit(benchmark::kMicrosecond);

// 100 MB of 'free' atoms, sparse: only their headers are written.
void WriteLargeFile(TemporaryFile& made) {
  for (std::uint32_t a = 0; a < kAtoms; ++a) {
    const std::uint8_t header[8] = {0, 1, 0, 0, 'f', 'r', 'e', 'e'};
    if (pwrite(made.Descriptor(), header, sizeof header, off_t{a} * kAtomBytes) != 8) std::abort();
  }
  if (ftruncate(made.Descriptor(), off_t{kAtoms} * kAtomBytes) != 0) std::abort();
}

TemporaryFile& TheLargeFile() {
  static TemporaryFile file;
  static const bool written = (WriteLargeFile(file), true);
  (void)written;
  return file;
}

void BM_WalkLargeFile(benchmark::State& state) {
  DescriptorMovieData data(TheLargeFile().Descriptor());
  for (auto _ : state) {
    std::uint32_t atoms = 0;
    const bool walked = WalkFileAtoms(data, 0, std::int64_t{kAtoms} * kAtomBytes,
                                      [&atoms](std::uint32_t, std::uint32_t, std::uint32_t) { return ++atoms, true; });
    if (!walked || atoms != kAtoms) {
      state.SkipWithError("the walk failed");
      return;
    }
  }
}
BENCHMARK(BM_WalkLargeFile)->Unit(benchmark::kMicrosecond);

void BM_PreadEachHeader(benchmark::State& state) {
  const int descriptor = TheLargeFile().Descriptor();
  for (auto _ : state) {
    std::uint8_t header[8];
    for (std::uint32_t a = 0; a < kAtoms; ++a) {
      if (pread(descriptor, header, sizeof header, off_t{a} * kAtomBytes) != 8) {
        state.SkipWithError("pread failed");
        return;
      }
      benchmark::DoNotOptimize(header);
    }
  }
}
BENCHMARK(BM_PreadEachHeader)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  return velmor::bench::RunWithRatios(
      argc, argv,
      {{"BM_ReadSampleTable", "BM_PreadMovieAtom"},
       {"BM_ReadSampleTableWithoutEdits", "BM_PreadMovieAtom"},
       {"BM_WalkLargeFile", "BM_PreadEachHeader"}});
}
