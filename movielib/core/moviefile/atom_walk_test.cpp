/*
 * Tests the atom walkers on atoms built with the movie writer's AtomBytes and read back through
 * MemoryMovieData. The file walk is checked against a table of stretches, against a visitor that
 * stops, and against a data source whose reads fail. The swap is checked by walking the swapped
 * tree recursively and comparing each type and data length, and by trees that are malformed or
 * nest too deep. The memory walk is checked against a size that overruns its block.
 */
#include "core/moviefile/atom_walk.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/moviefile/four_cc.h"
#include "movie_atom_writer.h"
#include "platform/byte_fields.h"

namespace movielib::core::moviefile {
namespace {

using moview::Bytes;

// An atom as the movie writer lays it down. (The readers' own AtomBytes is a
// type of this namespace.)
Bytes MadeAtom(const std::string& type, const Bytes& payload) { return moview::AtomBytes(type, payload); }

Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

// Overwrites the size field big-endian, as the file stores it, to make atoms whose size disagrees
// with their bytes.
Bytes WithSize(Bytes atom, std::uint32_t size) {
  platform::StoreBigEndianU32(atom.data(), size);
  return atom;
}

std::vector<std::string> TypesWalked(const Bytes& file, std::int64_t offset, std::int64_t length, bool* ok) {
  MemoryMovieData data(file);
  std::vector<std::string> types;
  *ok = WalkFileAtoms(data, offset, length, [&types](std::uint32_t type, std::uint32_t, std::uint32_t) {
    // Each type is turned back into its four characters, highest byte first.
    types.push_back({static_cast<char>(type >> 24), static_cast<char>(type >> 16), static_cast<char>(type >> 8),
                     static_cast<char>(type)});
    return true;
  });
  return types;
}

TEST(WalkFileAtoms, SucceedsOnlyWhenTheAtomsFillTheStretch) {
  // 'free' is 8 + 3 = 11 bytes and 'mdat' is 8 + 5 = 13, so 24 in all. The tail case leaves 4
  // bytes after both are visited, too few for a header. The size-past case claims 17 bytes in a
  // 16-byte stretch.
  const Bytes two = Join({MadeAtom("free", Bytes(3, 0)), MadeAtom("mdat", Bytes(5, 1))});
  struct Case {
    const char* name;
    Bytes file;
    std::int64_t offset, length;
    bool ok;
    std::size_t visited;
  } cases[] = {
      {"exact fill", two, 0, static_cast<std::int64_t>(two.size()), true, 2},
      {"at an offset", Join({Bytes(5, 9), two}), 5, static_cast<std::int64_t>(two.size()), true, 2},
      {"empty stretch", two, 0, 0, true, 0},
      {"negative length", two, 0, -1, false, 0},
      {"a tail shorter than a header", Join({two, Bytes(4, 0)}), 0, static_cast<std::int64_t>(two.size() + 4), false,
       2},
      {"size below 8", Join({WithSize(MadeAtom("free", {}), 7), two}), 0, 8 + static_cast<std::int64_t>(two.size()),
       false, 0},
      {"size past the stretch", WithSize(MadeAtom("free", Bytes(8, 0)), 17), 0, 16, false, 0},
      {"stretch past the file", two, 0, static_cast<std::int64_t>(two.size() + 8), false, 2},
  };
  // Each case checks both the result and how many atoms were visited, so a failure after good
  // atoms is told apart from one at the first header.
  for (const Case& c : cases) {
    bool ok = false;
    const auto types = TypesWalked(c.file, c.offset, c.length, &ok);
    EXPECT_EQ(ok, c.ok) << c.name;
    EXPECT_EQ(types.size(), c.visited) << c.name;
  }
}

TEST(WalkFileAtoms, AStopFromTheVisitorEndsTheWalkAndAReadErrorIsPassedOn) {
  const Bytes file = Join({MadeAtom("moov", {}), MadeAtom("mdat", {})});
  MemoryMovieData data(file);
  int visits = 0;
  // The visitor stops at 'moov', so 'mdat' is never visited even though both atoms are well
  // formed.
  EXPECT_FALSE(WalkFileAtoms(data, 0, static_cast<std::int64_t>(file.size()), [&visits](auto, auto, auto) {
    ++visits;
    return false;
  }));
  EXPECT_EQ(visits, 1);

  // A data source whose every read fails, to show that the read's error reaches *readError.
  class Failing final : public MovieData {
   public:
    std::int16_t Read(std::uint32_t, void*, std::uint32_t) override { return -36; }
    std::int16_t GetSize(std::uint32_t* size) override {
      *size = 100;
      return 0;
    }
  } failing;
  std::int16_t error = 0;
  EXPECT_FALSE(WalkFileAtoms(failing, 0, 16, [](auto, auto, auto) { return true; }, &error));
  EXPECT_EQ(error, -36);
}

TEST(SwapContainerAtoms, TurnsEverySizeOfTheTreeToNativeOrder) {
  // Sizes grow by 8 per header: 'stsz' holds 12 bytes and is 20, 'stbl' holds 20, 'minf' 28 and
  // 'mdia' 36. 'name' is 10 bytes, which 'udta' holds.
  const Bytes stsz = MadeAtom("stsz", Bytes(12, 0));
  const Bytes stbl = MadeAtom("stbl", stsz);
  const Bytes minf = MadeAtom("minf", stbl);
  const Bytes leaf = MadeAtom("udta", MadeAtom("name", Bytes(2, 0)));  // not a container: left alone
  Bytes tree = Join({MadeAtom("tkhd", Bytes(84, 0)), MadeAtom("mdia", minf), leaf});
  ASSERT_TRUE(SwapContainerAtoms(tree));
  std::vector<std::pair<std::string, std::uint32_t>> seen;
  std::function<bool(std::uint32_t, std::uint8_t*, std::uint32_t)> visit;
  visit = [&](std::uint32_t type, std::uint8_t* data, std::uint32_t length) {
    seen.emplace_back(std::string{static_cast<char>(type >> 24), static_cast<char>(type >> 16),
                                  static_cast<char>(type >> 8), static_cast<char>(type)},
                      length);
    // Only the containers in this tree are entered, as theirs are the sizes that were swapped.
    if (type == FourCC("mdia") || type == FourCC("minf") || type == FourCC("stbl"))
      return WalkMemoryAtoms(std::span(data, length), visit);
    return true;
  };
  ASSERT_TRUE(WalkMemoryAtoms(tree, visit));
  const std::vector<std::pair<std::string, std::uint32_t>> expected = {
      {"tkhd", 84}, {"mdia", 36}, {"minf", 28}, {"stbl", 20}, {"stsz", 12}, {"udta", 10}};
  EXPECT_EQ(seen, expected);
  // The leaf's own child keeps its stored (big-endian) size.
  const std::size_t udta = tree.size() - leaf.size();
  EXPECT_EQ(platform::LoadBigEndianU32(&tree[udta + 8]), 10u);
}

TEST(SwapContainerAtoms, RefusesMalformedTreesAndTreesTooDeep) {
  Bytes deep = MadeAtom("stbl", {});
  // Seventeen wrappers put the innermost wrapper's contents at depth 17, past kMaxAtomDepth.
  // Fifteen wrappers leave the empty contents of 'stbl' at depth 16, which is still allowed.
  for (int level = 0; level < kMaxAtomDepth + 1; ++level) deep = MadeAtom(level % 2 ? "minf" : "mdia", deep);
  Bytes shallow = MadeAtom("stbl", {});
  for (int level = 0; level < kMaxAtomDepth - 1; ++level) shallow = MadeAtom(level % 2 ? "minf" : "mdia", shallow);
  // Here 'minf' is 12 bytes but claims 20 inside a parent with only 12 bytes of data. In the next
  // tree 'hdlr' is followed by 3 bytes, too few for a header, and the last atom claims 4, below 8.
  Bytes childPastParent = MadeAtom("mdia", WithSize(MadeAtom("minf", Bytes(4, 0)), 20));
  Bytes notFilled = MadeAtom("mdia", Join({MadeAtom("hdlr", {}), Bytes(3, 0)}));
  Bytes tooShort = WithSize(MadeAtom("free", {}), 4);
  EXPECT_FALSE(SwapContainerAtoms(deep));
  EXPECT_TRUE(SwapContainerAtoms(shallow));
  EXPECT_FALSE(SwapContainerAtoms(childPastParent));
  EXPECT_FALSE(SwapContainerAtoms(notFilled));
  EXPECT_FALSE(SwapContainerAtoms(tooShort));
}

TEST(WalkMemoryAtoms, ASizePastTheBlockFailsInsteadOfReadingOn) {
  Bytes block = MadeAtom("stco", Bytes(8, 0));
  ASSERT_TRUE(SwapContainerAtoms(block));
  // The 16-byte block is given a native size of 64, so the walk must fail before any visit.
  const std::uint32_t tooLong = 64;
  std::memcpy(block.data(), &tooLong, 4);
  int visits = 0;
  EXPECT_FALSE(WalkMemoryAtoms(block, [&visits](auto, auto, auto) { return ++visits, true; }));
  EXPECT_EQ(visits, 0);
  // An empty span succeeds without calling the visitor, even one that would say stop.
  EXPECT_TRUE(WalkMemoryAtoms(std::span<std::uint8_t>(), [](auto, auto, auto) { return false; }));
}

}  // namespace
}  // namespace movielib::core::moviefile
