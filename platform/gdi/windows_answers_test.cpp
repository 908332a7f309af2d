// Calls whose results were measured on Windows, made here the same way:
// each row is one call and exactly what Windows answered and left in
// memory. Rows cover shrinking and mirroring in StretchBlt, StretchDIBits'
// answers, GetDIBits into a top-down DIB taller than the bitmap, a DIB
// section's masks and the system palette of a screen without one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "gdi/gdi_test_support.h"
#include "win/gdi.h"

namespace platform::gdi::test::windows_answers {

using Words = std::vector<std::uint32_t>;

// What a call answered, and the words of memory it was given to fill.
struct Outcome {
  std::optional<long long> answer;  // none when the measurement did not note it
  Words memory;
};

struct AnswerRow {
  std::string name;
  std::function<Outcome()> call;
  Outcome windows;
};

// ---- StretchBlt: a 16 x 16 top-down 32-bit section into another, cleared,
// in the DC's default stretch mode (BLACKONWHITE) -----------------------------

constexpr int kSide = 16;

struct BltArea {
  int x, y, width, height;
};

struct Word {
  int index;
  std::uint32_t value;
};

// A picture given by its non-zero words; the rest of it is 0.
Words Sparse(int size, const std::vector<Word>& words) {
  Words all(static_cast<std::size_t>(size), 0);
  for (const Word& w : words) all[static_cast<std::size_t>(w.index)] = w.value;
  return all;
}

const std::vector<Word> kFourPixels = {{0, 0xCAFED00D}, {1, 0xFEEDFACE}, {16, 0xFEDCBA98}, {17, 0x76543210}};
const std::vector<Word> kGreenRow = {{0, 0x0000FF00}, {1, 0x0000F0F0},  {2, 0x0000CCCC},
                                     {3, 0x0000AAAA}, {16, 0xFEDCBA98}, {17, 0x76543210}};

void CopyWords(const DibDc& dib, const Words& words) {
  std::memcpy(dib.bits(), words.data(), words.size() * sizeof(std::uint32_t));
}

Words WordsOf(const DibDc& dib, int count) {
  Words words(static_cast<std::size_t>(count));
  std::memcpy(words.data(), dib.bits(), words.size() * sizeof(std::uint32_t));
  return words;
}

// dest's DC in MM_ANISOTROPIC at half scale when `halfScale`.
std::function<Outcome()> Stretch(const std::vector<Word>& picture, BltArea to, BltArea from, bool halfScale = false) {
  return [=] {
    DibDc source(kSide, kSide, 32, false, true);
    DibDc dest(kSide, kSide, 32, false, true);
    CopyWords(source, Sparse(kSide * kSide, picture));
    if (halfScale) {
      SetMapMode(dest.dc(), MM_ANISOTROPIC);
      SetWindowExtEx(dest.dc(), 200, 200, nullptr);
      SetViewportExtEx(dest.dc(), 100, 100, nullptr);
    }
    EXPECT_TRUE(StretchBlt(dest.dc(), to.x, to.y, to.width, to.height, source.dc(), from.x, from.y, from.width,
                           from.height, SRCCOPY));
    return Outcome{std::nullopt, WordsOf(dest, kSide * kSide)};
  };
}

Outcome Pixels256(const std::vector<Word>& words) { return Outcome{std::nullopt, Sparse(kSide * kSide, words)}; }

// ---- StretchDIBits: a 2 x 2 top-down DIB (A B / C D) into a 2 x 2 top-down
// section, cleared ---------------------------------------------------------

constexpr std::uint32_t kA = 0xCAFED00D, kB = 0xFEEDFACE, kC = 0xFEDCBA98, kD = 0x76543210;

std::function<Outcome()> StretchDib(BltArea to, BltArea from) {
  return [=] {
    const DibInfo info = MakeDibInfo(2, -2, 32);
    const std::uint32_t bits[4] = {kA, kB, kC, kD};
    DibDc dest(2, 2, 32, false, true);
    const int answer = StretchDIBits(dest.dc(), to.x, to.y, to.width, to.height, from.x, from.y, from.width,
                                     from.height, bits, info.get(), DIB_RGB_COLORS, SRCCOPY);
    return Outcome{answer, WordsOf(dest, 4)};
  };
}

// ---- GetDIBits: an 8 x 8 32-bit section whose pixel i (top row first)
// holds i, read as a top-down 32-bit DIB 16 rows high into a buffer
// prefilled with AAAAAAAA -----------------------------------------------------

constexpr int kBitmapSide = 8;
constexpr int kRequestRows = 16;
constexpr std::uint32_t kUntouched = 0xAAAAAAAA;

std::function<Outcome()> ReadTopDown(bool sectionTopDown, UINT start, UINT lines) {
  return [=] {
    DibDc section(kBitmapSide, kBitmapSide, 32, false, sectionTopDown);
    for (int y = 0; y < kBitmapSide; ++y) {
      for (int x = 0; x < kBitmapSide; ++x) section.SetRaw(x, y, static_cast<std::uint32_t>(y * kBitmapSide + x));
    }
    DibInfo request = MakeDibInfo(kBitmapSide, -kRequestRows, 32);
    Words buffer(kBitmapSide * kRequestRows, kUntouched);
    const int answer =
        GetDIBits(section.dc(), section.bitmap(), start, lines, buffer.data(), request.get(), DIB_RGB_COLORS);
    return Outcome{answer, buffer};
  };
}

// The buffer Windows leaves: rows of the picture from `firstPictureRow` at
// its start, then rows of zeros, the rest untouched.
Outcome Read(int answer, int pictureRows, int firstPictureRow, int zeroRows) {
  Words buffer(kBitmapSide * kRequestRows, kUntouched);
  for (int row = 0; row < pictureRows + zeroRows; ++row) {
    for (int x = 0; x < kBitmapSide; ++x) {
      buffer[static_cast<std::size_t>(row * kBitmapSide + x)] =
          row < pictureRows ? static_cast<std::uint32_t>((firstPictureRow + row) * kBitmapSide + x) : 0;
    }
  }
  return Outcome{answer, buffer};
}

// ---- GetObject and the system palette --------------------------------------

// The masks GetObject reports for a BI_RGB section of the depth.
std::function<Outcome()> MasksOfPlainSection(int bits) {
  return [=] {
    DibDc section(4, 4, bits);
    DIBSECTION ds{};
    EXPECT_EQ(GetObjectA(section.bitmap(), sizeof ds, &ds), static_cast<int>(sizeof ds));
    return Outcome{std::nullopt, {ds.dsBitfields[0], ds.dsBitfields[1], ds.dsBitfields[2]}};
  };
}

std::uint32_t EntryWord(const PALETTEENTRY& e) {
  return e.peRed | (std::uint32_t{e.peGreen} << 8) | (std::uint32_t{e.peBlue} << 16) | (std::uint32_t{e.peFlags} << 24);
}

std::function<Outcome()> SystemEntries(UINT start, UINT count) {
  return [=] {
    const HDC screen = GetDC(nullptr);
    EXPECT_EQ(GetDeviceCaps(screen, RASTERCAPS) & RC_PALETTE, 0) << "the screen is to have no palette";
    std::vector<PALETTEENTRY> entries(count, PALETTEENTRY{1, 2, 3, 4});
    const UINT answer = GetSystemPaletteEntries(screen, start, count, entries.data());
    ReleaseDC(nullptr, screen);
    Outcome outcome{answer, {}};
    for (const PALETTEENTRY& e : entries) outcome.memory.push_back(EntryWord(e));
    return outcome;
  };
}

// The default palette's ten first static colours at 0-9, its ten last at
// 246-255, black between.
Outcome StaticColoursAnswer(UINT start, UINT count) {
  PALETTEENTRY statics[20]{};
  EXPECT_EQ(GetPaletteEntries(static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), 0, 20, statics), 20u);
  Outcome outcome{0, {}};
  for (UINT i = start; i < start + count; ++i) {
    const PALETTEENTRY e = i < 10 ? statics[i] : i >= 246 ? statics[i - 236] : PALETTEENTRY{};
    outcome.memory.push_back(EntryWord(PALETTEENTRY{e.peRed, e.peGreen, e.peBlue, 0}));
  }
  return outcome;
}

std::vector<AnswerRow> Rows() {
  std::vector<AnswerRow> rows = {
      {"StretchBlt 0,0,1,1 from 0,0,2,2", Stretch(kFourPixels, {0, 0, 1, 1}, {0, 0, 2, 2}),
       Pixels256({{0, 0xCAFED00D}})},
      {"StretchBlt 1,1,-2,-2 from 1,1,-2,-2", Stretch(kFourPixels, {1, 1, -2, -2}, {1, 1, -2, -2}),
       Pixels256({{0, 0xCAFED00D}})},
      {"StretchBlt 0,0,1,1 from 0,0,2,1", Stretch(kGreenRow, {0, 0, 1, 1}, {0, 0, 2, 1}), Pixels256({{0, 0x0000FF00}})},
      {"StretchBlt 0,0,1,1 from 0,0,3,1", Stretch(kGreenRow, {0, 0, 1, 1}, {0, 0, 3, 1}), Pixels256({{0, 0x0000F000}})},
      {"StretchBlt 0,0,1,1 from 0,0,4,1", Stretch(kGreenRow, {0, 0, 1, 1}, {0, 0, 4, 1}), Pixels256({{0, 0x0000C000}})},
      {"StretchBlt 0,0,1,1 from 2,0,-2,1", Stretch(kGreenRow, {0, 0, 1, 1}, {2, 0, -2, 1}),
       Pixels256({{0, 0x0000C0C0}})},
      {"StretchBlt 0,0,2,1 from 0,0,4,1", Stretch(kGreenRow, {0, 0, 2, 1}, {0, 0, 4, 1}),
       Pixels256({{0, 0x0000F000}, {1, 0x00008888}})},
      {"StretchBlt 0,0,1,1 from 0,0,1,2", Stretch(kGreenRow, {0, 0, 1, 1}, {0, 0, 1, 2}), Pixels256({{0, 0x0000FF00}})},
      {"StretchBlt 0,0,8,8 from 2,2,-8,-8", Stretch(kGreenRow, {0, 0, 8, 8}, {2, 2, -8, -8}),
       Pixels256({{102, 0x76543210}, {103, 0xFEDCBA98}, {117, 0x0000CCCC}, {118, 0x0000F0F0}, {119, 0x0000FF00}})},
      {"StretchBlt 8,8,-18,-18 from 0,0,18,18", Stretch(kGreenRow, {8, 8, -18, -18}, {0, 0, 18, 18}),
       Pixels256({{85, 0x76543210},
                  {86, 0xFEDCBA98},
                  {99, 0x0000AAAA},
                  {100, 0x0000CCCC},
                  {101, 0x0000F0F0},
                  {102, 0x0000FF00}})},
      {"StretchBlt in MM_ANISOTROPIC at half scale, 0,0,2,2 from 0,0,4,1",
       Stretch(kGreenRow, {0, 0, 2, 2}, {0, 0, 4, 1}, true), Pixels256({{0, 0x0000C000}})},

      {"StretchDIBits 0,0,1,1 from 0,0,1,1", StretchDib({0, 0, 1, 1}, {0, 0, 1, 1}), Outcome{1, {kA, 0, 0, 0}}},
      {"StretchDIBits 0,0,1,1 from 0,0,2,2", StretchDib({0, 0, 1, 1}, {0, 0, 2, 2}), Outcome{2, {0x42441000, 0, 0, 0}}},
      {"StretchDIBits 1,1,-2,-2 from 1,1,-2,-2", StretchDib({1, 1, -2, -2}, {1, 1, -2, -2}), Outcome{0, {0, 0, 0, 0}}},
      {"StretchDIBits 1,1,-2,-2 from 1,1,2,2", StretchDib({1, 1, -2, -2}, {1, 1, 2, 2}), Outcome{2, {0, 0, kB, 0}}},

      {"GetObject of a 32-bit BI_RGB section: dsBitfields", MasksOfPlainSection(32), Outcome{std::nullopt, {0, 0, 0}}},
      {"GetObject of a 16-bit BI_RGB section: dsBitfields", MasksOfPlainSection(16),
       Outcome{std::nullopt, {0x7C00, 0x03E0, 0x001F}}},
      {"GetSystemPaletteEntries 0, 256 without a palette", SystemEntries(0, 256), StaticColoursAnswer(0, 256)},
      {"GetSystemPaletteEntries 246, 10 without a palette", SystemEntries(246, 10), StaticColoursAnswer(246, 10)},
  };
  for (const bool topDown : {false, true}) {
    const std::string section = topDown ? " of a top-down section" : " of a bottom-up section";
    const std::vector<AnswerRow> reads = {
        {"GetDIBits -16 from 0, 16" + section, ReadTopDown(topDown, 0, 16), Read(8, 8, 0, 8)},
        {"GetDIBits -16 from 1, 12" + section, ReadTopDown(topDown, 1, 12), Read(5, 5, 3, 7)},
        {"GetDIBits -16 from 4, 12" + section, ReadTopDown(topDown, 4, 12), Read(8, 8, 0, 4)},
        {"GetDIBits -16 from 5, 12" + section, ReadTopDown(topDown, 5, 12), Read(8, 8, 0, 3)},
        {"GetDIBits -16 from 9, 12" + section, ReadTopDown(topDown, 9, 12), Read(7, 7, 0, 0)},
    };
    rows.insert(rows.end(), reads.begin(), reads.end());
  }
  return rows;
}

// The words that differ, as "[index] got / wanted", the first few only.
std::string Differences(const Words& got, const Words& wanted) {
  std::string text;
  int shown = 0;
  for (std::size_t i = 0; i < std::max(got.size(), wanted.size()) && shown < 8; ++i) {
    const std::uint32_t g = i < got.size() ? got[i] : 0, w = i < wanted.size() ? wanted[i] : 0;
    if (i < got.size() && i < wanted.size() && g == w) continue;
    char line[64];
    std::snprintf(line, sizeof line, " [%zu] %08X / %08X", i, g, w);
    text += line;
    ++shown;
  }
  return text;
}

TEST(WindowsAnswers, EveryMeasuredCallGivesWhatWindowsGave) {
  for (const AnswerRow& row : Rows()) {
    SCOPED_TRACE(row.name);
    const Outcome got = row.call();
    if (row.windows.answer) {
      EXPECT_EQ(got.answer, row.windows.answer) << "the call's answer";
    }
    EXPECT_TRUE(got.memory == row.windows.memory)
        << "memory got / wanted:" << Differences(got.memory, row.windows.memory);
  }
}

}  // namespace platform::gdi::test::windows_answers
