#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "resource_compiler.h"
#include "user/module_resource_table.h"

namespace {

using platform::user::CursorImage;
using platform::user::FindResource;
using platform::user::ReadCursorImage;

TEST(ResourceCompiler, StringsAndPicturesComeBackThroughTheLayersReader) {
  const rsrcw::CompileResult result = rsrcw::CompileResources(
      "# the program's own\n"
      "string 400 \"Another copy is running.\"\n"
      "string 1000 \"Say \\\"hi\\\"\\\\ \\n\"\n"
      "cursor 128 2 1\n"
      "  \".X.o~\"\n"
      "  \"XXXXX\"\n"
      "end\n"
      "icon 1\n"
      "  \"o\"\n"
      "end\n");
  ASSERT_EQ(result.error, "");
  const auto text = FindResource(result.table, platform::user::kResourceString, 1000);
  ASSERT_TRUE(text.has_value());
  EXPECT_EQ(std::string(text->begin(), text->end()), "Say \"hi\"\\ \n");
  EXPECT_FALSE(FindResource(result.table, platform::user::kResourceString, 1).has_value());
  EXPECT_FALSE(FindResource(result.table, platform::user::kResourceIcon, 128).has_value());

  const auto cursor = FindResource(result.table, platform::user::kResourceCursor, 128);
  ASSERT_TRUE(cursor.has_value());
  CursorImage image;
  ASSERT_TRUE(ReadCursorImage(*cursor, &image));
  EXPECT_EQ(image.width, 5);
  EXPECT_EQ(image.height, 2);
  EXPECT_EQ(image.hotX, 2);
  EXPECT_EQ(image.hotY, 1);
  ASSERT_EQ(image.andPlane.size(), 4u);  // rows padded to 16 bits
  // '.' AND 1 XOR 0; 'X' 0 0; 'o' 0 1; '~' 1 1.
  EXPECT_EQ(image.andPlane[0], 0xA8);  // 1 0 1 0 1 . . .
  EXPECT_EQ(image.xorPlane[0], 0x18);  // 0 0 0 1 1 . . .
  EXPECT_EQ(image.andPlane[2], 0x00);
  const auto icon = FindResource(result.table, platform::user::kResourceIcon, 1);
  ASSERT_TRUE(icon.has_value());
  ASSERT_TRUE(ReadCursorImage(*icon, &image));
  EXPECT_EQ(image.xorPlane[0], 0x80);

  const std::string source = rsrcw::TableSource(result.table, "test.rsrc");
  EXPECT_NE(source.find("VelmorModuleResourcesSize = " + std::to_string(result.table.size())), std::string::npos);
}

TEST(ResourceCompiler, ABadInputNamesItsLineAndGivesNoTable) {
  struct Case {
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {"string 0 \"x\"", "line 1: an id from 1 to 65535 is missing"},
      {"\nstring 65536 \"x\"", "line 2: an id from 1 to 65535 is missing"},
      {"string 5 x", "line 1: a quoted string is missing"},
      {"string 5 \"open", "line 1: the string is not closed"},
      {"string 5 \"a\" b", "line 1: text after the closing quote"},
      {"string 5 \"\\q\"", "line 1: unknown escape"},
      {"string 5 \"a\"\nstring 5 \"b\"", "line 2: the id is used twice"},
      {"menu 5", "line 1: unknown kind \"menu\""},
      {"cursor 5\n\"X\"\nend", "line 1: a cursor needs its hotspot"},
      {"cursor 5 0 0\n\"X\"", "line 2: a picture has no end"},
      {"cursor 5 0 0\n\"XX\"\n\"X\"\nend", "line 4: the rows of a picture differ in length"},
      {"cursor 5 3 0\n\"XX\"\nend", "line 3: the hotspot lies outside the picture"},
      {"icon 5\nend", "line 2: a picture is 1 to 256 pixels each way"},
      {"icon 5\n\"X#\"\nend", "line 3: a picture uses only . X o ~"},
      {"version 1 2.1.0", "line 1: a version is four numbers a.b.c.d of 0 to 65535"},
      {"version 1 2.1.0.42.7", "line 1: a version is four numbers a.b.c.d of 0 to 65535"},
      {"version 1 2.1.0.42.", "line 1: a version is four numbers a.b.c.d of 0 to 65535"},
      {"version 1 2.1.0.65536", "line 1: a version is four numbers a.b.c.d of 0 to 65535"},
      {"version 1 2.x.0.1", "line 1: a version is four numbers a.b.c.d of 0 to 65535"},
      {"version 1 2..0.1", "line 1: a version is four numbers a.b.c.d of 0 to 65535"},
      {"version 1 2.1.0.42 later", "line 1: a version is four numbers a.b.c.d of 0 to 65535"},
  };
  for (const Case& c : cases) {
    const rsrcw::CompileResult result = rsrcw::CompileResources(c.text);
    EXPECT_EQ(result.error, c.error) << c.text;
    EXPECT_TRUE(result.table.empty()) << c.text;
  }
  // The same id may serve different kinds.
  EXPECT_EQ(rsrcw::CompileResources("string 5 \"a\"\nicon 5\n\"X\"\nend").error, "");
}

TEST(ResourceCompiler, AVersionIsItsFourPartsTwiceHighByteFirst) {
  const rsrcw::CompileResult result = rsrcw::CompileResources("version 1 2.1.0.42\n");
  ASSERT_EQ(result.error, "");
  const auto version = FindResource(result.table, platform::user::kResourceVersion, 1);
  ASSERT_TRUE(version.has_value());
  const std::vector<std::uint8_t> expected = {0, 2, 0, 1, 0, 0, 0, 42, 0, 2, 0, 1, 0, 0, 0, 42};
  EXPECT_EQ(std::vector<std::uint8_t>(version->begin(), version->end()), expected);
}

TEST(ResourceTableReader, RefusesTablesWhoseEntriesLeaveTheData) {
  std::vector<std::uint8_t> table = rsrcw::CompileResources("string 7 \"abc\"").table;
  ASSERT_FALSE(table.empty());
  EXPECT_TRUE(FindResource(table, platform::user::kResourceString, 7).has_value());
  auto damaged = table;
  damaged[19] = 0x40;  // the length's low byte: past the end
  EXPECT_FALSE(FindResource(damaged, platform::user::kResourceString, 7).has_value());
  damaged = table;
  damaged[7] = 200;  // more entries than the data holds
  EXPECT_FALSE(FindResource(damaged, platform::user::kResourceString, 7).has_value());
  damaged = table;
  damaged[0] = 'W';
  EXPECT_FALSE(FindResource(damaged, platform::user::kResourceString, 7).has_value());
  EXPECT_FALSE(FindResource({}, platform::user::kResourceString, 7).has_value());

  const std::uint8_t tooBig[] = {1, 1, 0, 1, 0, 0, 0, 0};  // 257 wide
  CursorImage image;
  EXPECT_FALSE(ReadCursorImage(tooBig, &image));
  const std::uint8_t shortPlanes[] = {0, 1, 0, 1, 0, 0, 0, 0, 0xFF, 0xFF, 0};  // needs 4 plane bytes
  EXPECT_FALSE(ReadCursorImage(shortPlanes, &image));
}

}  // namespace
