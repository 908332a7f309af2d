// Damaged copies of an encoder's picture stream (slices missing, a picture
// with no data, a stream cut inside a picture or starting without its first
// pictures, slices overwritten) show defined pixels: what a picture's data
// lacks shows the last good picture, or black at the stream's start, never
// what the decoder's memory held before. Each copy is decoded twice, the
// decoder's memory (its picture buffers, the buffer it gathers a stream's
// units in) filled first with 0x00 and then with 0xFF: every picture shown
// must be the same both times. A picture with no data at all keeps its
// own place in display order, showing the last good picture, so that the
// pictures after it keep theirs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "elementary_stream_test_support.h"
#include "kept_picture.h"
#include "mpeg_test_movies.h"
#include "picture_decoder.h"
#include "picture_pixels.h"

extern "C" {
#include <mpeg2dec/mpeg2.h>
}

namespace mpeg_component {
namespace {

using namespace mpeg_test_movies;

// While it stands, every block the decoder allocates (its picture buffers,
// the buffer it gathers a stream's units in, its own state) starts filled
// with one byte. Decoders must be made and gone within its life: it alone
// frees the blocks it handed out. A block given back is kept for the next
// of its size, filled again (a decoder's unit buffer is a megabyte).
class FilledDecoderMemory {
 public:
  explicit FilledDecoderMemory(std::uint8_t fill) {
    fill_ = fill;
    mpeg2_malloc_hooks(Allocate, Release);
  }
  // For the blocks allocated from now on.
  void Refill(std::uint8_t fill) { fill_ = fill; }
  ~FilledDecoderMemory() {
    mpeg2_malloc_hooks(nullptr, nullptr);
    for (const auto& [size, block] : kept_) std::free(block);
    kept_.clear();
  }
  FilledDecoderMemory(const FilledDecoderMemory&) = delete;
  FilledDecoderMemory& operator=(const FilledDecoderMemory&) = delete;

 private:
  static void* Allocate(unsigned size, mpeg2_alloc_t /*reason*/) {
    void* block = nullptr;
    if (const auto kept = kept_.find(size); kept != kept_.end()) {
      block = kept->second;
      kept_.erase(kept);
    } else {
      constexpr std::size_t kAlignment = 64;
      block = std::aligned_alloc(kAlignment, (std::size_t{size} + kAlignment - 1) / kAlignment * kAlignment);
      if (block == nullptr) return nullptr;
    }
    std::memset(block, fill_, size);
    given_.emplace(block, size);
    return block;
  }
  static int Release(void* block) {
    const auto given = given_.find(block);
    if (given == given_.end()) return 0;  // not one of ours
    kept_.emplace(given->second, block);
    given_.erase(given);
    return 1;
  }
  static inline std::uint8_t fill_ = 0;
  static inline std::map<void*, unsigned> given_;
  static inline std::multimap<unsigned, void*> kept_;
};

// A picture as shown: its planes, packed.
struct Shown {
  std::uint32_t width, height;
  std::vector<std::uint8_t> y, u, v;
  bool operator==(const Shown&) const = default;
};

// In packet-sized pieces, as the demultiplexer hands them over, unless
// given smaller ones; with the decoder's memory as it stands.
std::vector<Shown> DecodedPictures(const std::vector<std::uint8_t>& elementary, std::size_t piece = 2048) {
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
  for (std::size_t at = 0; at < elementary.size(); at += piece) {
    decoder.Feed(elementary.data() + at, std::min(piece, elementary.size() - at), sink);
  }
  decoder.Finish(sink);
  return shown;
}

std::vector<Shown> ShownPictures(const std::vector<std::uint8_t>& elementary, std::uint8_t fill,
                                 std::size_t piece = 2048) {
  FilledDecoderMemory memory(fill);
  return DecodedPictures(elementary, piece);
}

// The picture as 24-bit RGB rows, top first.
std::vector<std::uint8_t> RgbOf(const Shown& picture) {
  const PicturePlanes planes{picture.y.data(),        picture.u.data(), picture.v.data(), picture.width,
                             (picture.width + 1) / 2, picture.width,    picture.height};
  std::vector<std::uint8_t> pixels;  // B, G, R, 0
  PlanesToPixels(planes, ScreenFormat{}, &pixels);
  std::vector<std::uint8_t> rgb;
  for (std::size_t i = 0; i + 3 < pixels.size(); i += 4)
    rgb.insert(rgb.end(), {pixels[i + 2], pixels[i + 1], pixels[i]});
  return rgb;
}

// ---- Damaging a picture stream ----------------------------------------------

// A stretch of the stream from one start code to the next.
struct Unit {
  std::uint8_t code;
  int picture;  // the picture it belongs to, -1 before the first
  std::vector<std::uint8_t> bytes;
};

bool IsSlice(const Unit& unit) { return unit.code >= 0x01 && unit.code <= 0xAF; }
bool IsPicture(const Unit& unit) { return unit.code == 0x00; }
constexpr std::uint8_t kSequenceHeader = 0xB3, kGroupHeader = 0xB8;

// The picture's coding type (1 I, 2 P, 3 B) from its header.
int CodingType(const Unit& picture) { return picture.bytes.size() > 5 ? picture.bytes[5] >> 3 & 7 : 0; }
constexpr int kBidirectional = 3;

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

// Each picture's place in display order, by its place in the stream: its
// group's first place plus its temporal reference.
std::vector<std::size_t> DisplayPlaces(const std::vector<Unit>& units) {
  std::vector<std::size_t> places;
  std::size_t groupStart = 0, inGroup = 0;
  for (const Unit& unit : units) {
    if (unit.code == kGroupHeader) {
      groupStart += inGroup;
      inGroup = 0;
    } else if (IsPicture(unit) && unit.bytes.size() > 5) {
      places.push_back(groupStart + (std::size_t{unit.bytes[4]} << 2 | unit.bytes[5] >> 6));
      ++inGroup;
    }
  }
  return places;
}

// The stream from its nth sequence header on.
std::vector<Unit> FromSequenceHeader(const std::vector<Unit>& units, int n) {
  auto at = units.begin();
  for (int seen = -1; at != units.end(); ++at) {
    if (at->code == kSequenceHeader && ++seen == n) break;
  }
  return {at, units.end()};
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

// Whether rows [top, bottom) of two pictures of the same size are the same.
bool SameRows(const Shown& a, const Shown& b, std::uint32_t top, std::uint32_t bottom) {
  const std::size_t chromaWidth = (a.width + 1) / 2;
  const auto same = [](const std::vector<std::uint8_t>& x, const std::vector<std::uint8_t>& y, std::size_t from,
                       std::size_t to) {
    return x.size() >= to && y.size() >= to && std::equal(x.begin() + from, x.begin() + to, y.begin() + from);
  };
  return a.width == b.width && a.height == b.height && same(a.y, b.y, top * a.width, bottom * a.width) &&
         same(a.u, b.u, top / 2 * chromaWidth, bottom / 2 * chromaWidth) &&
         same(a.v, b.v, top / 2 * chromaWidth, bottom / 2 * chromaWidth);
}

// The damage here takes rows of macroblocks away by their slices, so each
// picture of a movie it damages must have one slice a row, whose start code
// is the row's number from 1 (the test movies are written so on every
// machine; an encoder's own choice of slices would leave rows together).
bool OneSliceARow(const std::vector<Unit>& units, const TestMovie& movie) {
  const std::uint32_t rows = (movie.height + kMacroblock - 1) / kMacroblock;
  std::vector<std::vector<std::uint8_t>> codes(movie.pictures);
  for (const Unit& unit : units) {
    if (!IsSlice(unit)) continue;
    if (unit.picture < 0 || static_cast<std::uint32_t>(unit.picture) >= movie.pictures) return false;
    codes[static_cast<std::size_t>(unit.picture)].push_back(unit.code);
  }
  std::vector<std::uint8_t> everyRow(rows);
  for (std::uint32_t row = 0; row < rows; ++row) everyRow[row] = static_cast<std::uint8_t>(row + 1);
  return std::all_of(codes.begin(), codes.end(), [&everyRow](const auto& picture) { return picture == everyRow; });
}

struct DamagedCopy {
  const char* name;
  std::vector<std::uint8_t> stream;  // the pictures' elementary stream
  // What the shown pictures must be besides being the same whatever the
  // buffers held.
  std::function<void(const std::vector<Shown>& shown)> check;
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
  // The first picture with no data, and gone with its header: the pictures
  // predicted from it are predicted from black.
  copies.push_back({"the first picture without data",
                    Joined(Without(units, [](const Unit& u) { return u.picture == 0 && IsSlice(u); })),
                    [](const std::vector<Shown>& shown) {
                      ASSERT_EQ(shown.size(), kToneMovie.pictures);
                      EXPECT_TRUE(BlackRows(shown[0], 0, kToneMovie.height));
                    }});
  copies.push_back({"the first picture gone",
                    Joined(Without(units, [](const Unit& u) { return u.picture == 0 && u.code <= 0xAF; })),
                    [](const std::vector<Shown>& shown) { EXPECT_EQ(shown.size(), kToneMovie.pictures - 1); }});
  // A repeated sequence header that differs from the first in its bit rate
  // keeps the pictures before it: the intra picture after it keeps only its
  // top row, and the picture before shows below.
  {
    std::vector<Unit> modified = units;
    bool repeated = false;
    for (Unit& unit : modified) {
      if (unit.code == kSequenceHeader && std::exchange(repeated, true)) unit.bytes[8] ^= 0x10;
    }
    std::erase_if(modified, [](const Unit& u) { return u.picture == 12 && IsSlice(u) && u.code > 1; });
    copies.push_back({"an intra picture after a modified sequence header with its lower slices missing",
                      Joined(modified), [](const std::vector<Shown>& shown) {
                        ASSERT_EQ(shown.size(), kToneMovie.pictures);
                        const std::size_t below = std::size_t{kMacroblock} * kToneMovie.width;
                        EXPECT_TRUE(
                            std::equal(shown[12].y.begin() + below, shown[12].y.end(), shown[11].y.begin() + below));
                      }});
  }
  // A stream with bidirectional pictures: whole; a bidirectional picture
  // after another with its lower slices missing (the one before shows
  // below it); from its second group on, whose first two pictures are
  // predicted from a picture the stream no longer has; and without its
  // first picture, so that it starts with a predicted picture.
  const std::vector<Unit> bidirectional = UnitsOf(ReadFile(PathOf(kBidirectionalMovie, ".m1v")));
  EXPECT_FALSE(bidirectional.empty());
  copies.push_back({"a stream with bidirectional pictures", Joined(bidirectional), [](const std::vector<Shown>& shown) {
                      ASSERT_EQ(shown.size(), kBidirectionalMovie.pictures);
                      for (std::uint32_t n = 0; n < kBidirectionalMovie.pictures; ++n) {
                        EXPECT_GT(Psnr(RgbOf(shown[n]), SourcePicture(kBidirectionalMovie, n)), 30.0)
                            << "picture " << n;
                      }
                    }});
  {
    // The second of two bidirectional pictures in a row, in stream order.
    int second = -1;
    for (std::size_t i = 1; i < bidirectional.size() && second < 0; ++i) {
      const Unit& unit = bidirectional[i];
      if (!IsPicture(unit) || CodingType(unit) != kBidirectional) continue;
      const auto before = std::find_if(bidirectional.rbegin() + static_cast<std::ptrdiff_t>(bidirectional.size() - i),
                                       bidirectional.rend(), IsPicture);
      if (before != bidirectional.rend() && CodingType(*before) == kBidirectional) second = unit.picture;
    }
    EXPECT_GE(second, 0);
    std::vector<Unit> damaged = bidirectional;
    std::erase_if(damaged, [second](const Unit& u) { return u.picture == second && IsSlice(u) && u.code > 1; });
    const std::vector<std::size_t> places = DisplayPlaces(bidirectional);
    const std::size_t place = second > 0 ? places.at(static_cast<std::size_t>(second)) : 1;
    copies.push_back({"the second of two bidirectional pictures with its lower slices missing", Joined(damaged),
                      [place](const std::vector<Shown>& shown) {
                        ASSERT_EQ(shown.size(), kBidirectionalMovie.pictures);
                        const std::size_t below = std::size_t{kMacroblock} * kBidirectionalMovie.width;
                        EXPECT_TRUE(std::equal(shown[place].y.begin() + below, shown[place].y.end(),
                                               shown[place - 1].y.begin() + below));
                      }});
  }
  copies.push_back({"a stream with bidirectional pictures from its second group",
                    Joined(FromSequenceHeader(bidirectional, 1)),
                    [](const std::vector<Shown>& shown) { EXPECT_GT(shown.size(), 30u); }});
  copies.push_back({"a stream with bidirectional pictures without its first",
                    Joined(Without(bidirectional, [](const Unit& u) { return u.picture == 0 && u.code <= 0xAF; })),
                    [](const std::vector<Shown>& shown) { EXPECT_GT(shown.size(), 40u); }});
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
  for (const TestMovie* movie : {&kToneMovie, &kBidirectionalMovie}) {
    ASSERT_TRUE(OneSliceARow(UnitsOf(ReadFile(PathOf(*movie, ".m1v"))), *movie)) << movie->name;
  }
  for (const DamagedCopy& copy : DamagedCopies()) {
    SCOPED_TRACE(copy.name);
    ASSERT_FALSE(copy.stream.empty());
    const std::vector<Shown> zeros = ShownPictures(copy.stream, 0x00);
    const std::vector<Shown> ones = ShownPictures(copy.stream, 0xFF);
    ASSERT_EQ(zeros.size(), ones.size());
    for (std::size_t n = 0; n < zeros.size(); ++n) {
      EXPECT_TRUE(zeros[n] == ones[n]) << "picture " << n << " shows what its buffer held";
    }
    // Start codes split between pieces make no difference.
    EXPECT_TRUE(ShownPictures(copy.stream, 0x00, 1) == zeros) << "fed a byte at a time";
    copy.check(zeros);
  }
}

// A stream cut at any byte, or with a few bytes overwritten from any byte:
// a slice or header cut short, or whose damaged fields ask for more than is
// there, reads nothing the stream did not give, so its picture is the same
// whatever the decoder's memory held.
TEST(DamagedPictures, AStreamDamagedAtAnyByteShowsTheSamePicturesWhateverTheMemoryHeld) {
  const std::vector<std::uint8_t> whole = ReadFile(PathOf(kNarrowMovie, ".m1v"));
  ASSERT_FALSE(whole.empty());
  using Damage = std::vector<std::uint8_t> (*)(const std::vector<std::uint8_t>&, std::size_t at);
  const struct {
    const char* name;
    Damage damage;
  } damages[] = {
      {"cut at byte",
       [](const std::vector<std::uint8_t>& stream, std::size_t at) {
         return std::vector<std::uint8_t>(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(at));
       }},
      {"eight bytes overwritten from byte",
       [](const std::vector<std::uint8_t>& stream, std::size_t at) {
         std::vector<std::uint8_t> overwritten = stream;
         for (std::size_t i = at; i < at + 8 && i < stream.size(); ++i)
           overwritten[i] = static_cast<std::uint8_t>(i * 37 + 11);
         return overwritten;
       }},
  };
  FilledDecoderMemory memory(0x00);
  for (const auto& d : damages) {
    std::size_t differing = 0;
    for (std::size_t at = 0; at <= whole.size(); ++at) {
      const std::vector<std::uint8_t> damaged = d.damage(whole, at);
      memory.Refill(0x00);
      const std::vector<Shown> zeros = DecodedPictures(damaged);
      memory.Refill(0xFF);
      if (DecodedPictures(damaged) != zeros && ++differing <= 3) ADD_FAILURE() << d.name << " " << at;
    }
    EXPECT_EQ(differing, 0u) << d.name << ": the pictures show what the memory held";
  }
}

enum class GoneKind { kIntra, kPredicted, kBidirectional, kSecondBidirectional, kLast };

// What of the picture's data is gone.
enum class Gone { kAllSlices, kTopRowsSlice };

// Decodes the movie whole and with the first picture of the kind without
// its data, or without the slice of its top row, and compares.
void ExpectHeldInPlace(const TestMovie& movie, GoneKind kind, Gone what) {
  const std::vector<Unit> units = UnitsOf(ReadFile(PathOf(movie, ".m1v")));
  ASSERT_TRUE(OneSliceARow(units, movie)) << movie.name;
  const std::vector<std::size_t> places = DisplayPlaces(units);
  ASSERT_EQ(places.size(), movie.pictures);
  // The picture that loses its data, in stream order.
  int gone = -1;
  int before = 0;  // the coding type of the picture before it in the stream
  for (const Unit& unit : units) {
    if (!IsPicture(unit) || gone >= 0) continue;
    const int type = CodingType(unit);
    const bool wanted = kind == GoneKind::kIntra           ? type == 1
                        : kind == GoneKind::kPredicted     ? type == 2
                        : kind == GoneKind::kLast          ? unit.picture == static_cast<int>(movie.pictures) - 1
                        : kind == GoneKind::kBidirectional ? type == kBidirectional && before != kBidirectional
                                                           : type == kBidirectional && before == kBidirectional;
    if (wanted) gone = unit.picture;
    before = type;
  }
  ASSERT_GE(gone, 0);
  const std::size_t place = places[static_cast<std::size_t>(gone)];

  const std::vector<Shown> whole = ShownPictures(Joined(units), 0x00);
  std::vector<Unit> damaged = units;
  std::erase_if(damaged, [gone, what](const Unit& u) {
    return u.picture == gone && IsSlice(u) && (what == Gone::kAllSlices || u.code == 1);
  });
  const std::vector<Shown> held = ShownPictures(Joined(damaged), 0x00);
  ASSERT_EQ(whole.size(), movie.pictures);
  ASSERT_EQ(held.size(), movie.pictures) << "every picture keeps its place";
  // The rows whose data is gone show the last good picture; the others
  // their own.
  const std::uint32_t lost = what == Gone::kAllSlices ? movie.height : kMacroblock;
  EXPECT_TRUE(SameRows(held[place], whole[place], lost, movie.height)) << "place " << place << " below its top row";
  switch (kind) {
    case GoneKind::kIntra:
      EXPECT_TRUE(BlackRows(held[place], 0, lost));
      break;
    case GoneKind::kPredicted: {
      // The reference picture before it in the stream.
      std::size_t reference = 0;
      for (const Unit& unit : units) {
        if (IsPicture(unit) && unit.picture < gone && CodingType(unit) != kBidirectional) {
          reference = places[static_cast<std::size_t>(unit.picture)];
        }
      }
      EXPECT_TRUE(SameRows(held[place], whole[reference], 0, lost))
          << "place " << place << " shows picture " << reference;
      break;
    }
    default:
      EXPECT_TRUE(SameRows(held[place], whole[place - 1], 0, lost)) << "place " << place << " shows the picture before";
      break;
  }
  // From the next intra picture on in display order, the whole stream's pictures.
  std::size_t next = movie.pictures;
  for (const Unit& unit : units) {
    const std::size_t at = IsPicture(unit) ? places[static_cast<std::size_t>(unit.picture)] : 0;
    if (IsPicture(unit) && CodingType(unit) == 1 && at > place) next = std::min(next, at);
  }
  for (std::size_t n = next; n < movie.pictures; ++n) {
    EXPECT_TRUE(held[n] == whole[n]) << "picture " << n;
  }
}

// A picture whose data is gone, its header left, or whose top row's slice
// is gone (the decoder takes a picture's data only from a slice of its top
// row on), keeps its place in display order and shows, where its data is
// gone, the last good picture: the picture before it for an
// intra or predicted picture in a stream of those (black for the first),
// the reference picture it is predicted from for a reference picture among
// bidirectional ones (those between show before it), and the picture
// before it for a bidirectional picture. The pictures after it keep their
// places: from the next intra picture on in display order they are the
// whole stream's.
TEST(DamagedPictures, APictureWithoutDataOrItsTopRowHoldsTheLastGoodPictureInItsPlace) {
  const struct {
    const char* name;
    const TestMovie& movie;
    GoneKind kind;
  } cases[] = {
      {"the first picture", kToneMovie, GoneKind::kIntra},
      {"a predicted picture", kToneMovie, GoneKind::kPredicted},
      {"the last picture", kToneMovie, GoneKind::kLast},
      {"a reference picture among bidirectional ones", kBidirectionalMovie, GoneKind::kPredicted},
      {"a bidirectional picture after a reference picture", kBidirectionalMovie, GoneKind::kBidirectional},
      {"a bidirectional picture after another", kBidirectionalMovie, GoneKind::kSecondBidirectional},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    {
      SCOPED_TRACE("without data");
      ExpectHeldInPlace(c.movie, c.kind, Gone::kAllSlices);
    }
    {
      SCOPED_TRACE("without its top row's slice");
      ExpectHeldInPlace(c.movie, c.kind, Gone::kTopRowsSlice);
    }
  }
}

}  // namespace
}  // namespace mpeg_component
