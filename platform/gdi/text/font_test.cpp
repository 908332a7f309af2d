/*
 * Tests the font layer through its Windows calls. They check the widths of the usual Windows
 * families against FreeType's own hinted widths for the matching faces, metrics for em and cell
 * heights, ABC widths, stock and created font handles, argument failures that must leave a DIB
 * untouched, and fonts added from a file. Expected files come from fontconfig directly, and a test
 * skips when a family it needs is not installed. The added-font tests build a renamed copy of
 * Liberation Mono in a test file world and reach it through Windows paths.
 */
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "gdi/gdi_test_support.h"
#include "gdi/text/face_resolver.h"
#include "gdi/text/text_test_support.h"
#include "kernel/files/files_test_support.h"
#include "win/gdi.h"
#include "win/kernel.h"

namespace platform::gdi::test {
namespace {

// The file of an installed family, asked of fontconfig directly; none when
// the family is not installed.
std::optional<std::string> InstalledFamilyFile(const char* family) {
  // The layer keeps fontconfig from its first look-up to the end of the
  // process and gives its caches back then; a look-up through the layer
  // first makes sure that keeper exists even in a test that asks only here.
  LOGFONTA any{};
  // Any name that is not an added face serves: ResolveFace then reaches fontconfig, which starts
  // the layer's keeper before this function uses fontconfig itself.
  std::strcpy(any.lfFaceName, "Courier New");
  text::ResolveFace(any);
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(family));
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  std::optional<std::string> file;
  FcChar8* name = nullptr;
  FcChar8* path = nullptr;
  // The match counts only when fontconfig returns exactly the family asked for. Any substitute
  // family counts as not installed.
  if (match != nullptr && FcPatternGetString(match, FC_FAMILY, 0, &name) == FcResultMatch &&
      std::strcmp(reinterpret_cast<const char*>(name), family) == 0 &&
      FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch) {
    file = reinterpret_cast<const char*>(path);
  }
  if (match != nullptr) FcPatternDestroy(match);
  FcPatternDestroy(pattern);
  return file;
}

// The width of a text in a face file at an em of `ppem` pixels, from
// FreeType's own hinted advances.
int FreeTypeWidth(const std::string& file, int ppem, const char* text) {
  // A FreeType library of its own, separate from the layer's, gives expected widths that do not
  // come through the code under test.
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  if (FT_Init_FreeType(&library) != 0) return -1;
  int width = -1;
  if (FT_New_Face(library, file.c_str(), 0, &face) == 0) {
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(ppem));
    width = 0;
    for (const char* c = text; *c != '\0'; ++c) {
      // FT_LOAD_TARGET_MONO loads hinted advances. A character the face lacks maps to glyph index
      // 0.
      FT_Load_Glyph(face, FT_Get_Char_Index(face, static_cast<unsigned char>(*c)), FT_LOAD_TARGET_MONO);
      // Advances are 26.6 fixed point, and adding 32 before the shift rounds to the nearest pixel:
      // an advance of 870 (13.59 pixels) becomes (870 + 32) >> 6 = 14.
      width += static_cast<int>((face->glyph->advance.x + 32) >> 6);
    }
    FT_Done_Face(face);
  }
  FT_Done_FreeType(library);
  return width;
}

TEST(Fonts, WindowsFamiliesMeasureAsTheirMetricCompatibleFaces) {
  const char* text = "The quick brown fox, 1234!";
  const struct {
    const char* face;
    const char* family;
  } cases[] = {{"Arial", "Liberation Sans"},
               {"times new roman", "Liberation Serif"},
               {"Courier New", "Liberation Mono"},
               {"MS Sans Serif", "Liberation Sans"}};
  // The DC only serves for measuring, so its tiny size does not matter.
  DibDc dib(4, 4, 8);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.face);
    const std::optional<std::string> file = InstalledFamilyFile(c.family);
    // GTEST_SKIP returns from the whole test, so one missing family skips every later case as
    // well.
    if (!file) GTEST_SKIP() << c.family << " is not installed";
    for (const int ppem : {13, 20}) {
      // A negative height asks for an em of ppem pixels, the same size FreeTypeWidth sets with
      // FT_Set_Pixel_Sizes.
      SelectedFont font(dib.dc(), c.face, -ppem);
      EXPECT_EQ(Extent(dib.dc(), text).cx, FreeTypeWidth(*file, ppem, text)) << ppem;
    }
  }
  // Arial and Times New Roman must measure differently, which shows the two did not resolve to the
  // same face.
  SelectedFont sans(dib.dc(), "Arial", -20);
  const LONG sansWidth = Extent(dib.dc(), text).cx;
  SelectedFont serif(dib.dc(), "Times New Roman", -20);
  EXPECT_NE(Extent(dib.dc(), text).cx, sansWidth);
}

TEST(Fonts, MetricsFollowTheRequestedHeight) {
  DibDc dib(4, 4, 8);
  TEXTMETRICA em{};
  {
    SelectedFont font(dib.dc(), "Arial", -20);
    em = Metrics(dib.dc());
    EXPECT_EQ(em.tmHeight, em.tmAscent + em.tmDescent);
    // With a height of -20, the em (the cell minus its internal leading) is exactly 20.
    EXPECT_EQ(em.tmHeight - em.tmInternalLeading, 20);
    // TMPF_FIXED_PITCH set means variable pitch, so Arial reports it together with TMPF_TRUETYPE.
    EXPECT_EQ(em.tmPitchAndFamily & (TMPF_TRUETYPE | TMPF_FIXED_PITCH), TMPF_TRUETYPE | TMPF_FIXED_PITCH);
    EXPECT_EQ(em.tmOverhang, 0);
    EXPECT_EQ(em.tmWeight, FW_NORMAL);
    EXPECT_EQ(em.tmCharSet, ANSI_CHARSET);
  }
  {
    // A positive height asks for the whole cell.
    SelectedFont font(dib.dc(), "Arial", em.tmHeight);
    const TEXTMETRICA cell = Metrics(dib.dc());
    EXPECT_EQ(cell.tmHeight, em.tmHeight);
    EXPECT_EQ(cell.tmHeight - cell.tmInternalLeading, 20);
  }
  {
    SelectedFont font(dib.dc(), "Arial", 0);
    // A height of 0 leaves the size to the font, which gives a 16-pixel cell here.
    EXPECT_EQ(Metrics(dib.dc()).tmHeight, 16);
  }
  {
    SelectedFont font(dib.dc(), "Courier New", -20);
    const TEXTMETRICA mono = Metrics(dib.dc());
    // Courier New clears the bit because it is fixed pitch, so narrow and wide letters measure
    // alike.
    EXPECT_EQ(mono.tmPitchAndFamily & TMPF_FIXED_PITCH, 0);
    EXPECT_EQ(Extent(dib.dc(), "iii").cx, Extent(dib.dc(), "WWW").cx);
    // In a fixed-pitch face, the average width equals the advance of every character.
    EXPECT_EQ(Extent(dib.dc(), "W").cx, mono.tmAveCharWidth);
  }
  {
    const LONG regular = [&] {
      SelectedFont font(dib.dc(), "Arial", -20);
      return Extent(dib.dc(), "Bold text").cx;
    }();
    SelectedFont font(dib.dc(), MakeLogFont("Arial", -20, FW_BOLD));
    EXPECT_EQ(Metrics(dib.dc()).tmWeight, FW_BOLD);
    // Bold Arial may resolve to a bold face or to an emboldened regular one; either way the text
    // must come out wider.
    EXPECT_GT(Extent(dib.dc(), "Bold text").cx, regular);
  }
}

TEST(Fonts, AbcWidthsAddUpToTheAdvances) {
  DibDc dib(4, 4, 8);
  SelectedFont font(dib.dc(), "Times New Roman", -24);
  // 'z' - 'A' + 1 gives 58 entries, which also covers the punctuation between 'Z' and 'a'.
  ABC abc['z' - 'A' + 1]{};
  ASSERT_TRUE(GetCharABCWidthsA(dib.dc(), 'A', 'z', abc));
  for (char c = 'A'; c <= 'z'; ++c) {
    const ABC& w = abc[c - 'A'];
    const char text[2] = {c, '\0'};
    // A + B + C must equal the extent of the single character, since both come from the font laid
    // out at its logical size.
    EXPECT_EQ(w.abcA + static_cast<int>(w.abcB) + w.abcC, Extent(dib.dc(), text).cx) << c;
    EXPECT_GT(w.abcB, 0u) << c;
  }
  // An italic 'f' reaches past its advance on the right.
  SelectedFont italic(dib.dc(), [] {
    LOGFONTA lf = MakeLogFont("Times New Roman", -24);
    lf.lfItalic = 1;
    return lf;
  }());
  ABC f{};
  ASSERT_TRUE(GetCharABCWidthsA(dib.dc(), 'f', 'f', &f));
  EXPECT_LT(f.abcC, 0);
  // A reversed range and a null buffer both fail during the argument checks, before any DC is
  // looked at.
  EXPECT_FALSE(GetCharABCWidthsA(dib.dc(), 'z', 'a', abc));
  EXPECT_FALSE(GetCharABCWidthsA(dib.dc(), 'a', 'z', nullptr));
}

TEST(Fonts, StockAndCreatedFontsAreGdiObjects) {
  const HGDIOBJ system = GetStockObject(SYSTEM_FONT);
  ASSERT_NE(system, nullptr);
  EXPECT_EQ(GetObjectType(system), static_cast<DWORD>(OBJ_FONT));
  for (const int index : {OEM_FIXED_FONT, ANSI_FIXED_FONT, ANSI_VAR_FONT, DEVICE_DEFAULT_FONT, SYSTEM_FIXED_FONT,
                          DEFAULT_GUI_FONT}) {
    EXPECT_EQ(GetObjectType(GetStockObject(index)), static_cast<DWORD>(OBJ_FONT)) << index;
  }
  DibDc dib(4, 4, 8);
  // A new DC starts with the stock system font selected.
  EXPECT_EQ(GetCurrentObject(dib.dc(), OBJ_FONT), system);
  EXPECT_EQ(Metrics(dib.dc()).tmHeight, 16);

  const LOGFONTA lf = MakeLogFont("Courier New", -13, FW_BOLD);
  const HFONT font = CreateFontIndirectA(&lf);
  LOGFONTA back{};
  ASSERT_EQ(GetObjectA(font, sizeof back, &back), static_cast<int>(sizeof back));
  EXPECT_STREQ(back.lfFaceName, "Courier New");
  EXPECT_EQ(back.lfWeight, FW_BOLD);
  // SelectObject returns the font it replaces.
  EXPECT_EQ(SelectObject(dib.dc(), font), system);
  // A selected font stays alive, and its handle dies only once deselected.
  EXPECT_FALSE(DeleteObject(font));
  EXPECT_EQ(SelectObject(dib.dc(), system), font);
  EXPECT_TRUE(DeleteObject(font));
  // A deleted handle no longer selects and gives null, and the DC keeps the system font.
  EXPECT_EQ(SelectObject(dib.dc(), font), nullptr);
  EXPECT_EQ(GetCurrentObject(dib.dc(), OBJ_FONT), system);
  // DeleteObject on a stock font reports success, yet the handle is still a font afterwards.
  EXPECT_TRUE(DeleteObject(system)) << "stock objects stay";
  EXPECT_EQ(GetObjectType(system), static_cast<DWORD>(OBJ_FONT));
}

TEST(Fonts, BadArgumentsFailWithoutDrawing) {
  DibDc dib(16, 16, 8);
  SetTextColor(dib.dc(), TableColour(9));
  SIZE size{7, 7};
  TEXTMETRICA tm{};
  // A DC made and deleted at once gives a handle that is known to be stale.
  const HDC gone = CreateCompatibleDC(nullptr);
  DeleteDC(gone);
  const struct {
    const char* name;
    bool failed;
  } calls[] = {
      {"TextOutA null DC", TextOutA(nullptr, 0, 0, "a", 1) == FALSE},
      {"TextOutA deleted DC", TextOutA(gone, 0, 0, "a", 1) == FALSE},
      {"TextOutA negative count", TextOutA(dib.dc(), 0, 0, "a", -1) == FALSE},
      {"TextOutA null text", TextOutA(dib.dc(), 0, 0, nullptr, 3) == FALSE},
      {"extent null DC", GetTextExtentPoint32A(nullptr, "a", 1, &size) == FALSE},
      {"extent negative count", GetTextExtentPointA(dib.dc(), "a", -2, &size) == FALSE},
      {"extent null size", GetTextExtentPointA(dib.dc(), "a", 1, nullptr) == FALSE},
      {"metrics null DC", GetTextMetricsA(nullptr, &tm) == FALSE},
      {"metrics null buffer", GetTextMetricsA(dib.dc(), nullptr) == FALSE},
      {"ABC null DC", GetCharABCWidthsA(nullptr, 'a', 'a', nullptr) == FALSE},
      {"align null DC", SetTextAlign(nullptr, TA_BASELINE) == static_cast<UINT>(GDI_ERROR)},
      {"justification negative breaks", SetTextJustification(dib.dc(), 4, -1) == FALSE},
      {"font from null", CreateFontIndirectA(nullptr) == nullptr},
  };
  for (const auto& call : calls) EXPECT_TRUE(call.failed) << call.name;
  for (int y = 0; y < dib.height(); ++y) {
    // The ASSERT stops the test at the first pixel that is not zero.
    for (const std::uint32_t raw : dib.Row(y)) ASSERT_EQ(raw, 0u);
  }
  // Empty text succeeds: nothing drawn, no width, the cell's height.
  EXPECT_TRUE(TextOutA(dib.dc(), 0, 0, "", 0));
  // A null text with a count of 0 is valid and measures empty, yet its height is still the full
  // cell.
  EXPECT_TRUE(GetTextExtentPointA(dib.dc(), nullptr, 0, &size));
  EXPECT_EQ(size.cx, 0);
  EXPECT_EQ(size.cy, Metrics(dib.dc()).tmHeight);
  for (int y = 0; y < dib.height(); ++y) {
    for (const std::uint32_t raw : dib.Row(y)) ASSERT_EQ(raw, 0u);
  }
}

// A font file of a family no system has: Liberation Mono under another name
// (of the same length, so the name table keeps its layout).
class AddedFonts : public platform::kernel::test::FileWorld {
 protected:
  static constexpr const char* kFamily = "Velmortest Mono";

  // edit, when given, changes the file's bytes further.
  bool MakeRenamedFont(const std::string& hostPath, void (*edit)(std::string& bytes) = nullptr) {
    // The source is the installed Liberation Mono; when it is missing the function returns false
    // and the caller skips.
    const std::optional<std::string> source = InstalledFamilyFile("Liberation Mono");
    if (!source) return false;
    std::ifstream in(*source, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string from = "Liberation Mono", to = kFamily;
    // Both the 8-bit names and the UTF-16BE names are replaced; Utf16 puts a zero byte before each
    // character, the big-endian form of Latin-1 text.
    ReplaceAll(bytes, from, to);
    ReplaceAll(bytes, Utf16(from), Utf16(to));
    if (edit != nullptr) edit(bytes);
    // Parent directories are made first, since the path in the file world may be new.
    std::filesystem::create_directories(std::filesystem::path(hostPath).parent_path());
    std::ofstream(hostPath, std::ios::binary) << bytes;
    return true;
  }

  // Sets the cell the face asks for on Windows (the OS/2 table's
  // usWinAscent and usWinDescent), in font units.
  static void SetWindowsCell(std::string& bytes, std::uint16_t ascent, std::uint16_t descent) {
    const auto byteAt = [&](std::size_t at) {
      return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at]));
    };
    const auto u16 = [&](std::size_t at) { return byteAt(at) << 8 | byteAt(at + 1); };
    const auto put16 = [&](std::size_t at, std::uint16_t value) {
      bytes[at] = static_cast<char>(value >> 8);
      bytes[at + 1] = static_cast<char>(value & 0xFF);
    };
    // u16(4) is the sfnt table count. The table directory starts at byte 12, with 16-byte records
    // of tag, checksum, offset and length, so the offset is 8 bytes into a record.
    for (std::uint32_t i = 0; i < u16(4); ++i) {
      const std::size_t entry = 12 + 16 * std::size_t{i};
      if (bytes.compare(entry, 4, "OS/2") != 0) continue;
      const std::size_t table = u16(entry + 8) << 16 | u16(entry + 10);
      // usWinAscent and usWinDescent sit 74 and 76 bytes into the OS/2 table.
      put16(table + 74, ascent);
      put16(table + 76, descent);
    }
  }

  static std::string Utf16(const std::string& text) {
    std::string wide;
    for (const char c : text) wide += std::string{'\0', c};
    return wide;
  }
  static void ReplaceAll(std::string& bytes, const std::string& from, const std::string& to) {
    // The search resumes past the inserted text, so text inside a replacement is never matched
    // again.
    for (auto at = bytes.find(from); at != std::string::npos; at = bytes.find(from, at + to.size())) {
      bytes.replace(at, from.size(), to);
    }
  }

  // Whether a new font of the family draws fixed-pitch, as the added face does.
  static bool FamilyIsFixedPitch(HDC dc) {
    // The LOGFONT asks for variable pitch and Swiss, but the pitch bit comes from the face; a
    // clear TMPF_FIXED_PITCH, and so true, means the face drawn is fixed pitch.
    SelectedFont font(dc, MakeLogFont(kFamily, -16, FW_NORMAL, VARIABLE_PITCH | FF_SWISS));
    return (Metrics(dc).tmPitchAndFamily & TMPF_FIXED_PITCH) == 0;
  }
};

TEST_F(AddedFonts, AddedFileIsFoundFirstUntilRemoved) {
  if (!MakeRenamedFont(Host("c/fonts/velmor.ttf"))) GTEST_SKIP() << "Liberation Mono is not installed";
  WriteHost("c/fonts/notafont.ttf", "plain text");
  DibDc dib(4, 4, 8);
  // Before the file is added, the family is unknown and falls through to a variable-pitch sans
  // face.
  ASSERT_FALSE(FamilyIsFixedPitch(dib.dc()));

  // The Windows path finds the host file regardless of case: C:\FONTS\VELMOR.TTF reaches
  // c/fonts/velmor.ttf, and the file adds one face.
  EXPECT_EQ(AddFontResourceA("C:\\FONTS\\VELMOR.TTF"), 1);
  EXPECT_TRUE(FamilyIsFixedPitch(dib.dc()));
  {
    // The file has no bold face: bold is made up, one pixel wider a glyph.
    const LONG regular = [&] {
      SelectedFont font(dib.dc(), kFamily, -16);
      return Extent(dib.dc(), "iii").cx;
    }();
    SelectedFont bold(dib.dc(), MakeLogFont(kFamily, -16, FW_BOLD));
    // Each of the three glyphs grows by one pixel, so the width is regular + 3.
    EXPECT_EQ(Extent(dib.dc(), "iii").cx, regular + 3);
  }
  // A file FreeType cannot read, a missing file and a null name all add nothing and return 0.
  EXPECT_EQ(AddFontResourceA("C:\\fonts\\notafont.ttf"), 0);
  EXPECT_EQ(AddFontResourceA("C:\\fonts\\missing.ttf"), 0);
  EXPECT_EQ(AddFontResourceA(nullptr), 0);

  // Removal finds the file under yet another spelling of case.
  ASSERT_TRUE(RemoveFontResourceA("c:\\fonts\\velmor.ttf"));
  EXPECT_FALSE(FamilyIsFixedPitch(dib.dc()));
  EXPECT_FALSE(RemoveFontResourceA("c:\\fonts\\velmor.ttf")) << "removed once per addition";
}

// A file whose cell is one font unit tall: a large font of it still gets an
// em no larger than the largest height, and draws.
TEST_F(AddedFonts, ASliverOfACellDoesNotBlowUpTheEm) {
  // An ascent of 1 font unit and a descent of 0 make the face claim a cell one unit tall.
  const auto sliver = [](std::string& bytes) { SetWindowsCell(bytes, 1, 0); };
  if (!MakeRenamedFont(Host("c/fonts/sliver.ttf"), sliver)) GTEST_SKIP() << "Liberation Mono is not installed";
  ASSERT_EQ(AddFontResourceA("C:\\FONTS\\SLIVER.TTF"), 1);
  DibDc dib(8, 8, 8);
  {
    // A positive 2048 asks for a 2048-pixel cell.
    SelectedFont font(dib.dc(), kFamily, 2048);
    const TEXTMETRICA tm = Metrics(dib.dc());
    EXPECT_EQ(tm.tmHeight, 2048);
    ASSERT_LE(tm.tmHeight - tm.tmInternalLeading, 2048) << "the em";
    EXPECT_TRUE(TextOutA(dib.dc(), 0, 0, "x", 1));
  }
  // Removing the file takes back its one addition, so the family does not stay added after the
  // test.
  EXPECT_TRUE(RemoveFontResourceA("C:\\FONTS\\SLIVER.TTF"));
}

}  // namespace
}  // namespace platform::gdi::test
