// Damaged copies of an encoder's picture stream (slices missing, a picture
// with no data, a stream cut inside a picture, slices overwritten) show
// defined pixels: what a picture's data lacks shows the picture it is
// predicted from, or black at the stream's start, never what the decoder's
// buffers held before. Each copy is decoded twice, the decoder's buffers
// filled first with 0x00 and then with 0xFF: every picture shown must be
// the same both times.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "elementary_stream_test_support.h"
#include "kept_picture.h"
#include "mpeg_test_movies.h"
#include "picture_decoder.h"

extern "C" {
#include <mpeg2dec/mpeg2.h>
}

namespace mpeg_component {
namespace {

using namespace mpeg_test_movies;

// While it stands, every picture buffer the decoder allocates starts
// filled with one byte. Decoders must be made and gone within its life:
// it alone frees the blocks it handed out.
class FilledPictureBuffers {
 public:
  explicit FilledPictureBuffers(std::uint8_t fill) {
    fill_ = fill;
    mpeg2_malloc_hooks(Allocate, Release);
  }
  ~FilledPictureBuffers() { mpeg2_malloc_hooks(nullptr, nullptr); }
  FilledPictureBuffers(const FilledPictureBuffers&) = delete;
  FilledPictureBuffers& operator=(const FilledPictureBuffers&) = delete;

 private:
  static void* Allocate(unsigned size, mpeg2_alloc_t reason) {
    if (reason != MPEG2_ALLOC_YUV) return nullptr;  // the decoder's own allocation
    constexpr std::size_t kAlignment = 64;
    void* block = std::aligned_alloc(kAlignment, (std::size_t{size} + kAlignment - 1) / kAlignment * kAlignment);
    if (block == nullptr) return nullptr;
    std::memset(block, fill_, size);
    blocks_.insert(block);
    return block;
  }
  static int Release(void* block) {
    if (blocks_.erase(block) == 0) return 0;  // not one of ours
    std::free(block);
    return 1;
  }
  static inline std::uint8_t fill_ = 0;
  static inline std::set<void*> blocks_;
};

// A picture as shown: its planes, packed.
struct Shown {
  std::uint32_t width, height;
  std::vector<std::uint8_t> y, u, v;
  bool operator==(const Shown&) const = default;
};

std::vector<Shown> ShownPictures(const std::vector<std::uint8_t>& elementary, std::uint8_t fill) {
  FilledPictureBuffers buffers(fill);
  PictureDecoder decoder;
  std::vector<Shown> shown;
  const auto sink = [&](const PicturePlanes& planes) {
    KeptPicture kept;
    kept.CopyFrom(planes);
    const PicturePlanes packed = kept.Planes();
    const std::size_t chroma = std::size_t{packed.chromaStride} * ((packed.height + 1) / 2);
    shown.push_back({packed.width,
                     packed.height,
                     {packed.y, packed.y + std::size_t{packed.width} * packed.height},
                     {packed.u, packed.u + chroma},
                     {packed.v, packed.v + chroma}});
  };
  // In packet-sized pieces, as the demultiplexer hands them over.
  constexpr std::size_t kPiece = 2048;
  for (std::size_t at = 0; at < elementary.size(); at += kPiece) {
    decoder.Feed(elementary.data() + at, std::min(kPiece, elementary.size() - at), sink);
  }
  decoder.Finish(sink);
  return shown;
}

// ---- Damaging a picture stream ----------------------------------------------

// A stretch of the stream from one start code to the next.
struct Unit {
  std::uint8_t code;
  int picture;  // the picture it belongs to, -1 before the first
  std::vector<std::uint8_t> bytes;
};

bool IsSlice(const Unit& unit) { return unit.code >= 0x01 && unit.code <= 0xAF; }

std::vector<Unit> UnitsOf(const std::vector<std::uint8_t>& stream) {
  static const std::uint8_t kPrefix[] = {0, 0, 1};
  std::vector<Unit> units;
  int picture = -1;
  auto at = std::search(stream.begin(), stream.end(), std::begin(kPrefix), std::end(kPrefix));
  while (at != stream.end() && stream.end() - at > 3) {
    const auto next = std::search(at + 3, stream.end(), std::begin(kPrefix), std::end(kPrefix));
    const std::uint8_t code = at[3];
    if (code == 0x00) ++picture;
    units.push_back({code, picture, {at, next}});
    at = next;
  }
  return units;
}

std::vector<std::uint8_t> Joined(const std::vector<Unit>& units) {
  std::vector<std::uint8_t> stream;
  for (const Unit& unit : units) stream.insert(stream.end(), unit.bytes.begin(), unit.bytes.end());
  return stream;
}

std::vector<Unit> Without(std::vector<Unit> units, bool (*dropped)(const Unit&)) {
  std::erase_if(units, dropped);
  return units;
}

// Black as the planes hold it.
constexpr std::uint8_t kBlackLuma = 16;
constexpr std::uint8_t kNeutralChroma = 128;
constexpr std::uint32_t kMacroblock = 16;

// Whether rows [top, bottom) of the picture are black.
bool BlackRows(const Shown& picture, std::uint32_t top, std::uint32_t bottom) {
  const auto all = [](auto first, auto last, std::uint8_t value) {
    return std::all_of(first, last, [value](std::uint8_t b) { return b == value; });
  };
  const std::size_t chromaWidth = (picture.width + 1) / 2;
  return all(picture.y.begin() + top * picture.width, picture.y.begin() + bottom * picture.width, kBlackLuma) &&
         all(picture.u.begin() + top / 2 * chromaWidth, picture.u.begin() + bottom / 2 * chromaWidth, kNeutralChroma) &&
         all(picture.v.begin() + top / 2 * chromaWidth, picture.v.begin() + bottom / 2 * chromaWidth, kNeutralChroma);
}

struct DamagedCopy {
  const char* name;
  std::vector<std::uint8_t> stream;  // the pictures' elementary stream
  // What the shown pictures must be besides being the same whatever the
  // buffers held.
  void (*check)(const std::vector<Shown>& shown);
};

std::vector<DamagedCopy> DamagedCopies() {
  const std::vector<std::uint8_t> elementary = ReadFile(PathOf(kToneMovie, ".m1v"));
  const std::vector<std::uint8_t> system = ReadFile(PathOf(kToneMovie, ".mpg"));
  EXPECT_FALSE(elementary.empty());
  EXPECT_FALSE(system.empty());
  const std::vector<Unit> units = UnitsOf(elementary);

  std::vector<DamagedCopy> copies;
  // The first picture keeps only its top row of macroblocks.
  copies.push_back({"the first picture's lower slices missing",
                    Joined(Without(units, [](const Unit& u) { return u.picture == 0 && IsSlice(u) && u.code > 1; })),
                    [](const std::vector<Shown>& shown) {
                      ASSERT_EQ(shown.size(), kToneMovie.pictures);
                      EXPECT_FALSE(BlackRows(shown[0], 0, kMacroblock));
                      EXPECT_TRUE(BlackRows(shown[0], kMacroblock, kToneMovie.height));
                    }});
  // The second picture (predicted from the first, into a buffer not used
  // before) keeps only its top row: the first picture shows below it.
  copies.push_back({"a predicted picture's lower slices missing",
                    Joined(Without(units, [](const Unit& u) { return u.picture == 1 && IsSlice(u) && u.code > 1; })),
                    [](const std::vector<Shown>& shown) {
                      ASSERT_EQ(shown.size(), kToneMovie.pictures);
                      const std::size_t below = std::size_t{kMacroblock} * kToneMovie.width;
                      EXPECT_FALSE(std::equal(shown[1].y.begin(), shown[1].y.begin() + below, shown[0].y.begin()));
                      EXPECT_TRUE(std::equal(shown[1].y.begin() + below, shown[1].y.end(), shown[0].y.begin() + below));
                      EXPECT_TRUE(
                          std::equal(shown[1].u.begin() + below / 4, shown[1].u.end(), shown[0].u.begin() + below / 4));
                    }});
  // The third picture has a header and no data.
  copies.push_back({"a picture without data",
                    Joined(Without(units, [](const Unit& u) { return u.picture == 2 && IsSlice(u); })),
                    [](const std::vector<Shown>& shown) { EXPECT_GE(shown.size(), kToneMovie.pictures - 1); }});
  // The stream cut where the first picture's fourth slice starts, and in
  // the middle of that slice (whose cut bits decode to what they decode to).
  const auto cutAtFourthSlice = [&units](bool insideIt) {
    std::vector<Unit> cut;
    for (const Unit& unit : units) {
      if (unit.picture == 0 && unit.code == 4) {
        if (insideIt) {
          cut.push_back(unit);
          cut.back().bytes.resize(unit.bytes.size() / 2);
        }
        break;
      }
      cut.push_back(unit);
    }
    return Joined(cut);
  };
  copies.push_back(
      {"cut where a slice of the first picture starts", cutAtFourthSlice(false), [](const std::vector<Shown>& shown) {
         ASSERT_EQ(shown.size(), 1u);
         EXPECT_FALSE(BlackRows(shown[0], 0, 3 * kMacroblock));
         EXPECT_TRUE(BlackRows(shown[0], 3 * kMacroblock, kToneMovie.height));
       }});
  copies.push_back({"cut inside a slice of the first picture", cutAtFourthSlice(true),
                    [](const std::vector<Shown>& shown) { EXPECT_EQ(shown.size(), 1u); }});
  // The second picture's slices overwritten past their first bytes.
  {
    std::vector<Unit> overwritten = units;
    for (Unit& unit : overwritten) {
      if (unit.picture != 1 || !IsSlice(unit)) continue;
      for (std::size_t i = 6; i < unit.bytes.size(); ++i) unit.bytes[i] = static_cast<std::uint8_t>(i * 37 | 1);
    }
    copies.push_back({"a picture's slices overwritten", Joined(overwritten),
                      [](const std::vector<Shown>& shown) { EXPECT_EQ(shown.size(), kToneMovie.pictures); }});
  }
  // The system stream with garbage over a stretch, and cut at its middle:
  // the picture bytes its demultiplexer hands on.
  const auto picturesOf = [](const std::vector<std::uint8_t>& stream) {
    return test_support::Payloads(stream, PacketKind::kVideo);
  };
  std::vector<std::uint8_t> garbled = system;
  for (std::size_t i = garbled.size() / 3; i < garbled.size() / 3 + 3000 && i < garbled.size(); ++i) {
    garbled[i] = static_cast<std::uint8_t>(i * 37);
  }
  copies.push_back({"the system stream garbled over a stretch", picturesOf(garbled),
                    [](const std::vector<Shown>& shown) { EXPECT_GT(shown.size(), kToneMovie.pictures / 2); }});
  copies.push_back({"the system stream cut at its middle",
                    picturesOf({system.begin(), system.begin() + static_cast<std::ptrdiff_t>(system.size() / 2)}),
                    [](const std::vector<Shown>& shown) { EXPECT_GT(shown.size(), 5u); }});
  return copies;
}

TEST(DamagedPictures, ShowDefinedPixelsWhateverTheBuffersHeld) {
  for (const DamagedCopy& copy : DamagedCopies()) {
    SCOPED_TRACE(copy.name);
    ASSERT_FALSE(copy.stream.empty());
    const std::vector<Shown> zeros = ShownPictures(copy.stream, 0x00);
    const std::vector<Shown> ones = ShownPictures(copy.stream, 0xFF);
    ASSERT_EQ(zeros.size(), ones.size());
    for (std::size_t n = 0; n < zeros.size(); ++n) {
      EXPECT_TRUE(zeros[n] == ones[n]) << "picture " << n << " shows what its buffer held";
    }
    copy.check(zeros);
  }
}

}  // namespace
}  // namespace mpeg_component
