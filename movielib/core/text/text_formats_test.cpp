// The text track's stored formats read from bytes the writer makes, and
// the highlight geometry: what is refused, what is kept, and where each
// kind of highlight lands on the picture in each text direction.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "text/text_formats.h"
#include "text/text_highlight.h"
#include "text/text_search.h"
#include "text_samples.h"

namespace cincore::text {
namespace {

// Arguments follow the stored order of the box: top, left, bottom, right.
moview::TextDescriptionChoices Box(std::int16_t top, std::int16_t left, std::int16_t bottom, std::int16_t right) {
  moview::TextDescriptionChoices choices;
  choices.box = {top, left, bottom, right};
  return choices;
}

TEST(TextDescriptions, ReadsTheBoxColourAndTables) {
  // A top of -2 must come back sign-extended.
  moview::TextDescriptionChoices choices = Box(-2, 1, 20, 100);
  choices.background = {0x1280, 0xFF90, 0x0040};
  choices.fontName = "Arial";
  moview::Bytes lead(10, 0);
  lead[3] = 1;
  choices.leadBytes = lead;  // shorter than its table: the rest is 0
  choices.upperCase = moview::Bytes(256, 7);
  TextDescription read;
  ASSERT_EQ(ReadTextDescription(moview::TextDescription(choices), &read), 0);
  EXPECT_EQ(read.left, 1);
  EXPECT_EQ(read.top, -2);
  EXPECT_EQ(read.right, 100);
  EXPECT_EQ(read.bottom, 20);
  EXPECT_EQ(read.background, 0x00FF13u);  // 0x12 rounded up; 0xFF stays; 0x00 not
  ASSERT_TRUE(read.leadBytes && read.upperCase);
  EXPECT_EQ((*read.leadBytes)[3], 1);
  // Entries past the ten bytes given read as zero.
  EXPECT_EQ((*read.leadBytes)[200], 0);
  EXPECT_EQ((*read.upperCase)[255], 7);
  EXPECT_TRUE(read.image.empty());
}

TEST(TextDescriptions, KeepsAnImageDescriptionOfAnyLengthWhole) {
  // Far longer than a fixed copy of the entry would hold.
  moview::TextDescriptionChoices choices = Box(0, 0, 10, 10);
  // 200 colour entries make a long image description, which must come back byte for byte.
  std::vector<moview::ColourEntry> colours(200);
  choices.image = moview::ImageDescription("raw ", 10, 10, 8, "", colours);
  TextDescription read;
  ASSERT_EQ(ReadTextDescription(moview::TextDescription(choices), &read), 0);
  EXPECT_EQ(read.image, *choices.image);
  EXPECT_GT(read.image.size(), 316u);
}

TEST(TextDescriptions, RefusesWhatCannotBeRead) {
  moview::Bytes plain = moview::TextDescription(Box(0, 0, 10, 10));
  ASSERT_EQ(plain.size(), 58u);  // the fixed fields alone: no atoms
  TextDescription read;
  EXPECT_EQ(ReadTextDescription(plain, &read), 0);
  // 57 bytes is one short of the fixed fields.
  EXPECT_EQ(ReadTextDescription(std::span(plain).first(57), &read), kTextBadDescription);
  // Left 10 equals right 10 here; in the next line top 10 is below bottom 5.
  EXPECT_EQ(ReadTextDescription(moview::TextDescription(Box(0, 10, 10, 10)), &read), kTextBadBox);
  EXPECT_EQ(ReadTextDescription(moview::TextDescription(Box(10, 0, 5, 10)), &read), kTextBadBox);
  // A font name that runs past the entry.
  moview::TextDescriptionChoices named = Box(0, 0, 10, 10);
  named.fontName = "Times";
  moview::Bytes longName = moview::TextDescription(named);
  // Byte 58 is the font name's length, and 200 puts the atoms at 259, past the entry's end.
  longName[58] = 200;
  EXPECT_EQ(ReadTextDescription(longName, &read), kTextBadDescription);
  // An extension atom that claims more than the entry holds.
  moview::TextDescriptionChoices withTable = Box(0, 0, 10, 10);
  withTable.upperCase = moview::Bytes(256, 0);
  moview::Bytes bad = moview::TextDescription(withTable);
  // With no font name the atoms start at 59, so byte 62 is the last byte of the first atom's
  // big-endian size. 0xFF there makes the atom claim more than the entry holds.
  bad[59 + 3] = 0xFF;
  EXPECT_EQ(ReadTextDescription(bad, &read), kTextBadDescription);
}

// Six characters on two lines starting at 0 and 4, seven positions, a picture, and a highlight
// pair that reads back as start 5 and length -3.
moview::TextSampleChoices MeasuredSample() {
  moview::TextSampleChoices choices;
  choices.text = "abc de";
  moview::TextMetrics metrics;
  metrics.background = {0xFFFF, 0x8000, 0};
  metrics.direction = kTopToBottom;
  metrics.lines = {{0, 1, 30, 8}, {4, 10, 20, 8}};
  metrics.positions = {0, 5, 10, 15, 0, 6, 12};
  choices.metrics = metrics;
  choices.pictureDescription = moview::ImageDescription("raw ", 4, 4, 24);
  choices.pictureData = moview::Bytes(48, 1);
  choices.highlight = std::make_pair(5u, 2u);
  choices.highlightColour = moview::Colour8(1, 2, 3);
  choices.style = true;
  return choices;
}

// Takes the sample by value, so the in-place size swap touches only this copy. It reads the layout
// first, then the atoms from where the layout says they start.
bool ReadAtoms(moview::Bytes sample, SampleAtoms* atoms, bool highlightOnly = false) {
  SampleLayout layout;
  if (!ReadSampleLayout(sample, &layout)) return false;
  return ReadSampleAtoms(std::span(sample).subspan(layout.atomsAt), layout.textLength, highlightOnly, atoms);
}

TEST(TextSamples, ReadsPictureMetricsAndHighlight) {
  SampleAtoms atoms;
  moview::Bytes sample = moview::TextSample(MeasuredSample());
  SampleLayout layout;
  ASSERT_TRUE(ReadSampleLayout(sample, &layout));
  EXPECT_EQ(layout.textLength, 6);
  ASSERT_TRUE(ReadSampleAtoms(std::span(sample).subspan(layout.atomsAt), 6, false, &atoms));
  EXPECT_TRUE(atoms.hasPictureDescription);
  EXPECT_EQ(atoms.pictureDescription.size(), 86u);
  EXPECT_EQ(atoms.pictureData.size(), 48u);
  // 0xFFFF, 0x8000, 0 narrow to 0xFF, 0x80, 0x00, with red lowest.
  EXPECT_EQ(atoms.pictureBackground, 0x0080FFu);
  EXPECT_EQ(atoms.direction, kTopToBottom);
  ASSERT_EQ(atoms.lines.size(), 2u);
  EXPECT_EQ(atoms.lines[1].first, 4);
  EXPECT_EQ(atoms.lines[1].top, 10);
  EXPECT_EQ(atoms.positions.size(), 7u);
  EXPECT_EQ(atoms.highlightStart, 5);
  // The second value of the pair is read as the end: 2 - 5 = -3.
  EXPECT_EQ(atoms.highlightLength, -3);
  // Colour8(1, 2, 3) packs to 0x030201, with red in the low byte.
  EXPECT_EQ(atoms.highlightColour, 0x030201u);
  SampleAtoms highlightOnly;
  // A fresh sample is read with highlightOnly, so metrics and picture data stay unset.
  ASSERT_TRUE(ReadAtoms(moview::TextSample(MeasuredSample()), &highlightOnly, true));
  EXPECT_TRUE(highlightOnly.hasHighlight && highlightOnly.hasHighlightColour);
  EXPECT_FALSE(highlightOnly.hasMetrics || highlightOnly.hasPictureData);
}

TEST(TextSamples, RefusesCountsAndIndexesPastWhatTheyHold) {
  SampleAtoms atoms;
  moview::TextSampleChoices lines = MeasuredSample();
  // Three line records claim 26 bytes where only two, 18 bytes, are written.
  lines.metrics->lineCount = 3;
  EXPECT_FALSE(ReadAtoms(moview::TextSample(lines), &atoms));
  moview::TextSampleChoices positions = MeasuredSample();
  // Eight positions claim 18 bytes where seven fill 16.
  positions.metrics->positionCount = 8;
  EXPECT_FALSE(ReadAtoms(moview::TextSample(positions), &atoms));
  moview::TextSampleChoices pastText = MeasuredSample();
  // 7 is past the six characters.
  pastText.metrics->lines[1].first = 7;
  EXPECT_FALSE(ReadAtoms(moview::TextSample(pastText), &atoms));
  moview::TextSampleChoices longText = MeasuredSample();
  // The length word claims 4000 characters that the sample does not hold.
  longText.textLength = 4000;
  SampleLayout layout;
  EXPECT_FALSE(ReadSampleLayout(moview::TextSample(longText), &layout));
  moview::Bytes cut = moview::TextSample(MeasuredSample());
  // Cutting three bytes leaves the last atom shorter than its size.
  cut.resize(cut.size() - 3);
  EXPECT_FALSE(ReadAtoms(cut, &atoms));
}

// Three characters of 10 pixels from x = 2 on one line, top 3, height 5;
// the box starts at (1, 1).
HighlightLayout OneLine(std::int16_t direction, const std::vector<TextLine>& lines,
                        const std::vector<std::int16_t>& positions) {
  HighlightLayout layout{lines, positions, direction};
  layout.boxLeft = 1;
  layout.boxTop = 1;
  layout.boxRight = 200;
  layout.boxBottom = 200;
  return layout;
}

// Expected rectangles are left, top, right, bottom, two per case, with the second all zero when
// the range stays on one line.
TEST(TextHighlights, PlacesRangesInEachDirection) {
  const std::vector<TextLine> lines{{0, 3, 5, 30}, {3, 9, 5, 20}};
  const std::vector<std::int16_t> across{2, 12, 22, 2, 12, 22};
  const std::vector<std::int16_t> down{4, 14, 24, 4, 14, 24};
  const std::vector<std::int16_t> back{40, 30, 20, 40, 30, 20};
  // In the first case character 1 runs from position 12 to 22 and its rectangle from 11 to 21, one
  // less at each end. Top 2 and bottom 7 come from the line's top 3 and height 5, shifted by the
  // same one.
  const struct {
    std::int16_t direction;
    const std::vector<std::int16_t>* positions;
    std::int32_t start, count;
    std::vector<RECT> rects;
  } cases[] = {
      {kLeftToRight, &across, 1, 1, {{11, 2, 21, 7}, {}}},
      {kLeftToRight, &across, 1, 2, {{11, 2, 31, 7}, {}}},  // to the line's end: its width
      {kLeftToRight, &across, 2, 3, {{21, 2, 31, 7}, {1, 8, 21, 13}}},
      {kTopToBottom, &down, 0, 2, {{2, 3, 32, 23}, {}}},
      {kTopToBottom, &down, 1, 4, {{2, 13, 32, 8}, {8, 3, 28, 23}}},
      {kRightToLeft, &back, 0, 1, {{29, 2, 39, 7}, {}}},
      {kRightToLeft, &back, 1, 2, {{9, 2, 29, 7}, {}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.direction) + " " + std::to_string(c.start) + "+" + std::to_string(c.count));
    std::vector<RECT> rects;
    // A return of 1 means rectangles were built; the 0 returns below paint nothing.
    ASSERT_EQ(BuildHighlightRects(OneLine(c.direction, lines, *c.positions), c.start, c.count, &rects), 1);
    ASSERT_EQ(rects.size(), c.rects.size());
    for (std::size_t i = 0; i < rects.size(); ++i) {
      EXPECT_EQ(rects[i].left, c.rects[i].left) << i;
      EXPECT_EQ(rects[i].top, c.rects[i].top) << i;
      EXPECT_EQ(rects[i].right, c.rects[i].right) << i;
      EXPECT_EQ(rects[i].bottom, c.rects[i].bottom) << i;
    }
  }
  // What the metrics cannot place paints nothing.
  std::vector<RECT> rects;
  // Three characters from 4 run past the six positions.
  EXPECT_EQ(BuildHighlightRects(OneLine(kLeftToRight, lines, across), 4, 3, &rects), 0);
  // Direction 1 is none of the three directions the header names.
  EXPECT_EQ(BuildHighlightRects(OneLine(1, lines, across), 0, 1, &rects), 0);
  // There are no lines at all.
  EXPECT_EQ(BuildHighlightRects(OneLine(kLeftToRight, {}, across), 0, 1, &rects), 0);
  // A sole line starting at 2 leaves character 1 on no line.
  EXPECT_EQ(BuildHighlightRects(OneLine(kLeftToRight, {{2, 0, 5, 5}}, across), 1, 1, &rects), 0);
  // A line that ends past the positions the sample gives.
  EXPECT_EQ(BuildHighlightRects(OneLine(kLeftToRight, {{0, 3, 5, 30}, {9, 9, 5, 20}}, {2, 12, 22}), 0, 3, &rects), 0);
}

TEST(TextHighlights, PaintsSolidInvertedAndOutlinedMasksInsideThePicture) {
  // 8 x 4 pixels; characters at x = 1, 3, 5, on one line from y = 1, 2 high.
  const std::vector<TextLine> lines{{0, 1, 2, 7}};
  const std::vector<std::int16_t> positions{1, 3, 5};
  HighlightLayout layout{lines, positions, kLeftToRight};
  layout.boxRight = 8;
  layout.boxBottom = 4;
  // Solid from character 1 covers columns 3 and 4, up to character 2 at 5. The invert runs from 1
  // over the line's width of 7 to column 7. An outline of character 1 takes columns 3 to 5, one
  // past the character.
  const struct {
    HighlightPaint paint;
    std::int32_t start, count;
    const char* mask;  // rows, '.' clear, '#' paint, '~' invert
  } cases[] = {
      {HighlightPaint::kSolid, 1, 1,
       "........"
       "...##..."
       "...##..."
       "........"},
      // To the line's end: its width.
      {HighlightPaint::kInvert, 0, 3,
       "........"
       ".~~~~~~~"
       ".~~~~~~~"
       "........"},
      // The frame's right edge lies one past the range, here the picture's
      // last column.
      {HighlightPaint::kOutline, 0, 3,
       "........"
       ".#######"
       ".#######"
       "........"},
      {HighlightPaint::kOutline, 1, 1,
       "........"
       "...###.."
       "...###.."
       "........"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mask);
    // The 8 extra bytes start clear and must stay clear, which catches any write past the 8 by 4
    // picture.
    std::vector<std::uint8_t> mask(32 + 8, kMaskClearValue);  // 8 bytes past the picture
    ASSERT_EQ(BuildHighlightMask(layout, c.start, c.count, c.paint, mask.data(), 8, 4), 1);
    // The mask is row-major, 8 bytes a row, so index i is row i / 8, column i % 8.
    for (int i = 0; i < 32; ++i) {
      const std::uint8_t expected = c.mask[i] == '#'   ? kMaskPaintValue
                                    : c.mask[i] == '~' ? kMaskInvertValue
                                                       : kMaskClearValue;
      EXPECT_EQ(mask[static_cast<std::size_t>(i)], expected) << i;
    }
    for (int i = 32; i < 40; ++i) EXPECT_EQ(mask[static_cast<std::size_t>(i)], kMaskClearValue) << "past " << i;
  }
  // A frame at the picture's right and bottom edges stays inside it.
  const std::vector<TextLine> edge{{0, 2, 2, 7}};
  // Characters 0 and 1 run from 1 to 8 on the last two rows. mask[31], row 3 column 7, must be
  // painted, and nothing past the picture may be.
  const std::vector<std::int16_t> edgePositions{1, 4, 8};
  HighlightLayout atEdge{edge, edgePositions, kLeftToRight};
  atEdge.boxRight = 8;
  atEdge.boxBottom = 4;
  std::vector<std::uint8_t> mask(32 + 8, kMaskClearValue);
  ASSERT_EQ(BuildHighlightMask(atEdge, 0, 2, HighlightPaint::kOutline, mask.data(), 8, 4), 1);
  for (int i = 32; i < 40; ++i) EXPECT_EQ(mask[static_cast<std::size_t>(i)], kMaskClearValue) << "past " << i;
  EXPECT_EQ(mask[31], kMaskPaintValue);
}

TEST(TextHighlights, PaintsBackgroundPixelsAndInvertsUnderTheMask) {
  // Four RGB pixels: white, black, white, and 10, 20, 30.
  std::vector<std::uint8_t> rgb{255, 255, 255, 0, 0, 0, 255, 255, 255, 10, 20, 30};
  const std::vector<std::uint8_t> mask{kMaskPaintValue, kMaskPaintValue, kMaskClearValue, kMaskInvertValue};
  // Only the white pixel under paint changes, to 255, 0, 0 from the COLORREF 0x0000FF. The black
  // pixel under paint and the clear one stay as they are. The inverted pixel takes each channel
  // from 255.
  PaintHighlight(rgb.data(), mask.data(), 4, 0xFFFFFF, 0x0000FF);
  EXPECT_EQ(rgb, (std::vector<std::uint8_t>{255, 0, 0, 0, 0, 0, 255, 255, 255, 245, 235, 225}));
}

TEST(TextSearchInOneText, NeverReadsBeforeTheFirstByte) {
  // The byte before position 0 would be a lead byte: the text is placed
  // right after one, which the search must not look at.
  ByteTable lead{};
  lead[0x81] = 1;
  const std::uint8_t bytes[] = {0x81, 'a', 'b'};
  TextFindRequest request;
  // The text begins one byte into the array, right after 0x81, which the table marks as a lead
  // byte.
  request.text = std::span(bytes + 1, 2);
  const std::uint8_t pattern[] = {'a'};
  request.pattern = pattern;
  request.leadBytes = &lead;
  // 'a' is found at 0, so the byte before the text was not taken as its lead.
  EXPECT_EQ(FindInText(request).position, 0);
  // 1 is a match, and comparing zero bytes matches.
  EXPECT_EQ(CompareTextBytes(bytes, bytes, 0, true), 1);
  EXPECT_EQ(CompareTextBytes(reinterpret_cast<const std::uint8_t*>("aB\xe9"),
                             reinterpret_cast<const std::uint8_t*>("Ab\xc9"), 3, false),
            0);  // only ASCII letters fold
  // The same two letters match once the accented byte is left out.
  EXPECT_EQ(CompareTextBytes(reinterpret_cast<const std::uint8_t*>("aB"), reinterpret_cast<const std::uint8_t*>("Ab"),
                             2, false),
            1);
}

}  // namespace
}  // namespace cincore::text
