/*
 * Checks ReadMovieFile's dispatch with a fake reader set that records each call in order and
 * returns preset results, over heads held in memory. Each table case gives the head, the offset,
 * the atom and MPEG readers' results, the expected call sequence and the final result. The AVI
 * reader always succeeds in the fake.
 */
#include "core/moviefile/movie_file_kind.h"

#include <gtest/gtest.h>

#include <string>

#include "core/moviefile/movie_file_errors.h"

namespace movielib::core::moviefile {
namespace {

class RecordingReaders final : public MovieFileReaders {
 public:
  std::int16_t ReadMoovMovie(std::uint32_t) override { return Call("moov", moovResult); }
  std::int16_t ReadAVIMovie(std::uint32_t) override { return Call("avi", 0); }
  std::int16_t ReadMPEGMovie(std::uint32_t) override { return Call("mpeg", mpegResult); }

  std::string calls;
  std::int16_t moovResult = 0;
  std::int16_t mpegResult = 0;

 private:
  std::int16_t Call(const char* name, std::int16_t result) {
    // Names are joined by single spaces, so an MPEG read followed by an atom read records "mpeg
    // moov".
    calls += calls.empty() ? name : std::string(" ") + name;
    return result;
  }
};

// Pads to leading + 16 bytes, so the 12-byte head read at offset leading always has its bytes. For
// example, leading 8 gives 24 bytes, and 8 + 12 fits.
std::vector<std::uint8_t> Head(const std::string& text, std::size_t leading = 0) {
  std::vector<std::uint8_t> bytes(leading, 0);
  bytes.insert(bytes.end(), text.begin(), text.end());
  bytes.resize(leading + 16, 0);
  return bytes;
}

// The length 4 is given because the text holds NUL bytes that a C string would stop at.
const std::string kPack("\0\0\1\xBA", 4);

TEST(ReadMovieFile, HandsEachKindToItsReaderWithTheFallbacks) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> file;
    std::uint32_t offset;
    std::int16_t moov, mpeg;
    const char* calls;
    std::int16_t result;
  } cases[] = {
      {"AVI", Head("RIFF....AVI "), 0, 0, 0, "avi", 0},
      {"a RIFF of another form is tried as atoms", Head("RIFF....WAVE"), 0, -2048, 0, "moov", kNotAMovie},
      {"data first", Head("....mdat"), 0, 0, 0, "moov", 0},
      {"data first, its reader's own error", Head("....mdat"), 0, -2048, 0, "moov", -2048},
      {"MPEG", Head(kPack), 0, 0, 0, "mpeg", 0},
      {"not MPEG at the start, nor atoms", Head(kPack + "junk"), 0, -2048, -2008, "mpeg moov", -2048},
      {"not MPEG at the start: atoms", Head(kPack + "junk"), 0, 0, -2008, "mpeg moov", 0},
      {"not MPEG inside: no movie", Head(kPack + "junk", 8), 8, 0, -2008, "mpeg", kNotAMovie},
      {"a 442-byte movie atom inside", Head(kPack + "moov", 8), 8, 0, -2008, "mpeg moov", 0},
      {"anything else: atoms", Head("....moov"), 0, 0, 0, "moov", 0},
      {"anything else that fails", Head("....wide"), 0, -2048, 0, "moov", kNotAMovie},
  };
  // Each case gets a fresh source and reader set, so calls from one case never show in the next.
  for (const Case& c : cases) {
    MemoryMovieData data(c.file);
    RecordingReaders readers;
    readers.moovResult = c.moov;
    readers.mpegResult = c.mpeg;
    // The case name is streamed into each failure so a failing row can be told apart.
    EXPECT_EQ(ReadMovieFile(data, c.offset, readers), c.result) << c.name;
    EXPECT_EQ(readers.calls, c.calls) << c.name;
  }
}

TEST(ReadMovieFile, AFileShorterThanItsHeadGivesTheReadError) {
  // Eleven bytes is one short of the head, so Read fails with kEndOfData and the empty call string
  // shows that no reader ran.
  const std::vector<std::uint8_t> eleven(11, 0);
  MemoryMovieData data(eleven);
  RecordingReaders readers;
  EXPECT_EQ(ReadMovieFile(data, 0, readers), kEndOfData);
  EXPECT_EQ(readers.calls, "");
}

}  // namespace
}  // namespace movielib::core::moviefile
