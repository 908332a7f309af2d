/*
 * Tests of rsrcw's compiler together with the layer's readers. Each test compiles resource text
 * with CompileResources, looks entries up with FindResource, decodes them with the layer's
 * readers, and checks that what comes back matches the source. Error cases check the exact "line
 * N: what" message and that a failed compile leaves the table empty. Reader tests truncate or
 * alter compiled bytes and expect the readers to refuse them. No state is shared between tests;
 * each builds its own table from its own text.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "resource_compiler.h"
#include "user/resources/module_resource_table.h"
#include "user/resources/ui_resource_formats.h"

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
  // ASSERT rather than EXPECT, because a failed compile gives an empty table and every lookup
  // below would fail for an unrelated reason.
  ASSERT_EQ(result.error, "");
  const auto text = FindResource(result.table, platform::user::kResourceString, 1000);
  ASSERT_TRUE(text.has_value());
  EXPECT_EQ(std::string(text->begin(), text->end()), "Say \"hi\"\\ \n");
  // Id 1 exists only as an icon, so a string lookup by 1 fails: each kind is looked up apart from
  // the others.
  EXPECT_FALSE(FindResource(result.table, platform::user::kResourceString, 1).has_value());
  // Likewise 128 is a cursor, not an icon.
  EXPECT_FALSE(FindResource(result.table, platform::user::kResourceIcon, 128).has_value());

  const auto cursor = FindResource(result.table, platform::user::kResourceCursor, 128);
  ASSERT_TRUE(cursor.has_value());
  CursorImage image;
  ASSERT_TRUE(ReadCursorImage(*cursor, &image));
  EXPECT_EQ(image.width, 5);
  EXPECT_EQ(image.height, 2);
  EXPECT_EQ(image.hotX, 2);
  EXPECT_EQ(image.hotY, 1);
  // The picture is 5 wide, and each row is padded to 16 bits, so 2 bytes a row times 2 rows gives
  // 4 bytes a plane.
  ASSERT_EQ(image.andPlane.size(), 4u);  // rows padded to 16 bits
  // '.' AND 1 XOR 0; 'X' 0 0; 'o' 0 1; '~' 1 1.
  EXPECT_EQ(image.andPlane[0], 0xA8);  // 1 0 1 0 1 . . .
  // The XOR bits of the same row are 0 0 0 1 1, that is 00011000 = 0x18.
  EXPECT_EQ(image.xorPlane[0], 0x18);  // 0 0 0 1 1 . . .
  // Index 2 is the first byte of the second row, since index 1 is the padding of row one; "XXXXX"
  // is all black, so the AND bits are 0.
  EXPECT_EQ(image.andPlane[2], 0x00);
  const auto icon = FindResource(result.table, platform::user::kResourceIcon, 1);
  ASSERT_TRUE(icon.has_value());
  // An icon is stored in the cursor picture format, so ReadCursorImage decodes it too.
  ASSERT_TRUE(ReadCursorImage(*icon, &image));
  // The one white 'o' pixel sets only the top XOR bit, 0x80.
  EXPECT_EQ(image.xorPlane[0], 0x80);

  const std::string source = rsrcw::TableSource(result.table, "test.rsrc");
  // Only the size symbol and the byte count written after it are checked; "test.rsrc" is the from
  // argument.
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
      {"toolbar 5", "line 1: unknown kind \"toolbar\""},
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
      {"bitmap 5\n\"Xz\"\nend", "line 3: a bitmap uses only X o l g d b G"},
      {"bitmap 5\n\"Xo\"\n\"X\"\nend", "line 4: the rows of a bitmap differ in length"},
      {"bitmap 5\nend", "line 2: a bitmap is 1 to 1024 pixels each way"},
      {"rcdata 5\n00 0\nend", "line 2: raw data is pairs of hexadecimal digits"},
      {"rcdata 5\n00 zz\nend", "line 2: raw data is pairs of hexadecimal digits"},
      {"rcdata 5\n00", "line 2: raw data has no end"},
  };
  // Each bad input must give both the exact message and an empty table.
  for (const Case& c : cases) {
    const rsrcw::CompileResult result = rsrcw::CompileResources(c.text);
    EXPECT_EQ(result.error, c.error) << c.text;
    EXPECT_TRUE(result.table.empty()) << c.text;
  }
  // The same id may serve different kinds.
  EXPECT_EQ(rsrcw::CompileResources("string 5 \"a\"\nicon 5\n\"X\"\nend").error, "");
}

TEST(ResourceCompiler, BitmapsAndRawDataComeBackThroughTheLayersReader) {
  // The rows give 'X' 'o' 'l' 'g' 'd' 'b' 'G' in turn, then a white row. The raw data mixes
  // separate and adjacent digit pairs in both cases, with a comment line in between.
  const rsrcw::CompileResult good = rsrcw::CompileResources(
      "bitmap 7\n"
      "  \"XolgdbG\"\n"
      "  \"ooooooo\"\n"
      "end\n"
      "rcdata 800\n"
      "# a comment between the bytes\n"
      "  00 03 0a\n"
      "  FFfe\n"
      "end\n");
  ASSERT_EQ(good.error, "");
  const auto bitmap = FindResource(good.table, platform::user::kResourceBitmap, 7);
  ASSERT_TRUE(bitmap.has_value());
  platform::user::BitmapImage image;
  ASSERT_TRUE(platform::user::ReadBitmapImage(*bitmap, &image));
  EXPECT_EQ(image.width, 7);
  EXPECT_EQ(image.height, 2);
  // Three bytes a pixel, red green blue: X black, o white, l 0xC0, g 0x80, d 0x40 grey, b dark
  // blue 0,0,0x80, G green 0,0x80,0; 7 pixels make 21 bytes.
  const std::vector<std::uint8_t> firstRow = {0,    0,    0,    0xFF, 0xFF, 0xFF, 0xC0, 0xC0, 0xC0, 0x80, 0x80,
                                              0x80, 0x40, 0x40, 0x40, 0,    0,    0x80, 0,    0x80, 0};
  EXPECT_EQ(std::vector<std::uint8_t>(image.rgb.begin(), image.rgb.begin() + 21), firstRow);
  // A bitmap whose pixels end early is refused.
  EXPECT_FALSE(platform::user::ReadBitmapImage(bitmap->first(bitmap->size() - 1), &image));
  const auto raw = FindResource(good.table, platform::user::kResourceRawData, 800);
  ASSERT_TRUE(raw.has_value());
  // "00 03 0a" and "FFfe" decode alike, so spacing and letter case in the digit pairs do not
  // matter.
  EXPECT_EQ(std::vector<std::uint8_t>(raw->begin(), raw->end()), (std::vector<std::uint8_t>{0, 3, 0x0A, 0xFF, 0xFE}));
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
  // A single short string keeps the table small enough that the offsets below address its one
  // entry.
  std::vector<std::uint8_t> table = rsrcw::CompileResources("string 7 \"abc\"").table;
  ASSERT_FALSE(table.empty());
  EXPECT_TRUE(FindResource(table, platform::user::kResourceString, 7).has_value());
  auto damaged = table;
  // Per the test's own note, byte 19 holds the low byte of the entry's length; 0x40 then reaches
  // past the table's end.
  damaged[19] = 0x40;  // the length's low byte: past the end
  EXPECT_FALSE(FindResource(damaged, platform::user::kResourceString, 7).has_value());
  damaged = table;
  // Byte 7, set to 200, claims more entries than the bytes can hold.
  damaged[7] = 200;  // more entries than the data holds
  EXPECT_FALSE(FindResource(damaged, platform::user::kResourceString, 7).has_value());
  damaged = table;
  // Changing only the first byte is enough for the lookup to fail.
  damaged[0] = 'W';
  EXPECT_FALSE(FindResource(damaged, platform::user::kResourceString, 7).has_value());
  // An empty table finds nothing and does not fail in any other way.
  EXPECT_FALSE(FindResource({}, platform::user::kResourceString, 7).has_value());

  // The first two bytes, high byte first, give a width of 257, one past the 256 limit.
  const std::uint8_t tooBig[] = {1, 1, 0, 1, 0, 0, 0, 0};  // 257 wide
  CursorImage image;
  EXPECT_FALSE(ReadCursorImage(tooBig, &image));
  // A 1 by 1 picture needs 2 bytes in each of its two planes, but only 3 bytes follow the 8-byte
  // header.
  const std::uint8_t shortPlanes[] = {0, 1, 0, 1, 0, 0, 0, 0, 0xFF, 0xFF, 0};  // needs 4 plane bytes
  EXPECT_FALSE(ReadCursorImage(shortPlanes, &image));
}

}  // namespace

namespace {

using platform::user::DialogTemplate;
using platform::user::MenuTemplateItem;

// Gives an empty span when the entry is missing, so the readers below are handed data they refuse
// instead of an empty optional.
std::span<const std::uint8_t> Found(const rsrcw::CompileResult& result, std::uint16_t kind, std::uint16_t id) {
  const auto data = FindResource(result.table, kind, id);
  return data ? *data : std::span<const std::uint8_t>{};
}

TEST(ResourceCompiler, MenusNestAndKeepTheirItemStates) {
  // The trailing "# the first" shows that a comment may end a menu line.
  const rsrcw::CompileResult result = rsrcw::CompileResources(
      "menu 1000\n"
      "  popup \"&Game\"   # the first\n"
      "    item 1005 \"&New\\tCtrl+N\"\n"
      "    separator\n"
      "    item 1002 \"&Open\" grayed checked\n"
      "  end\n"
      "  popup \"&More\" disabled\n"
      "    popup \"&Deeper\"\n"
      "      item 7 \"x\" break barbreak disabled\n"
      "    end\n"
      "  end\n"
      "end\n");
  ASSERT_EQ(result.error, "");
  std::vector<MenuTemplateItem> items;
  ASSERT_TRUE(platform::user::ReadMenuTemplate(Found(result, platform::user::kResourceMenu, 1000), &items));
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].text, "&Game");
  // The popup line's trailing comment adds no flag, so MF_POPUP stands alone.
  EXPECT_EQ(items[0].flags, MF_POPUP);
  ASSERT_EQ(items[0].children.size(), 3u);
  EXPECT_EQ(items[0].children[0].id, 1005u);
  // The \t escape becomes a real tab inside the item's text.
  EXPECT_EQ(items[0].children[0].text, "&New\tCtrl+N");
  EXPECT_EQ(items[0].children[1].flags, MF_SEPARATOR);
  // Options are ORed together into one flags value.
  EXPECT_EQ(items[0].children[2].flags, MF_GRAYED | MF_CHECKED);
  EXPECT_EQ(items[1].flags, MF_POPUP | MF_DISABLED);
  ASSERT_EQ(items[1].children.size(), 1u);
  ASSERT_EQ(items[1].children[0].children.size(), 1u);
  // The nested popup keeps its own items; break, barbreak and disabled combine on the innermost
  // item.
  EXPECT_EQ(items[1].children[0].children[0].flags, MF_MENUBREAK | MF_MENUBARBREAK | MF_DISABLED);
}

TEST(ResourceCompiler, AcceleratorsNameTheirKeysAndModifiers) {
  const rsrcw::CompileResult result = rsrcw::CompileResources(
      "accelerators 5\n"
      "  \"n\" 1005 ctrl\n"
      "  F12 2 shift alt\n"
      "  Esc 3\n"
      "  char \"?\" 4 alt\n"
      "end\n");
  ASSERT_EQ(result.error, "");
  std::vector<ACCEL> entries;
  ASSERT_TRUE(platform::user::ReadAcceleratorTable(Found(result, platform::user::kResourceAccelerators, 5), &entries));
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_EQ(entries[0].fVirt, FVIRTKEY | FCONTROL);
  // A quoted lowercase "n" is stored as the virtual key 'N' with FVIRTKEY set.
  EXPECT_EQ(entries[0].key, 'N');
  EXPECT_EQ(entries[0].cmd, 1005);
  EXPECT_EQ(entries[1].fVirt, FVIRTKEY | FSHIFT | FALT);
  EXPECT_EQ(entries[1].key, VK_F12);
  EXPECT_EQ(entries[2].key, VK_ESCAPE);
  // A char entry carries no FVIRTKEY, and its key is the typed character itself.
  EXPECT_EQ(entries[3].fVirt, FALT);
  EXPECT_EQ(entries[3].key, '?');
}

TEST(ResourceCompiler, DialogsHoldTheirControlsInDialogUnits) {
  const rsrcw::CompileResult result = rsrcw::CompileResources(
      "dialog 1000 -4 8 160 60 \"Insert disc\" center\n"
      "  icon 4 8 8 20 20 128\n"
      "  static 3 36 8 116 20 \"Please insert\" center\n"
      "  edit 5 36 24 60 12 \"\"\n"
      "  button 1 36 38 50 14 \"&OK\" default\n"
      "  button 2 96 38 50 14 \"Cancel\"\n"
      "end\n");
  ASSERT_EQ(result.error, "");
  DialogTemplate dialog;
  ASSERT_TRUE(platform::user::ReadDialogTemplate(Found(result, platform::user::kResourceDialog, 1000), &dialog));
  EXPECT_EQ(dialog.caption, "Insert disc");
  // A negative x survives as a signed dialog coordinate.
  EXPECT_EQ(dialog.x, -4);
  EXPECT_EQ(dialog.height, 60);
  EXPECT_NE(dialog.style & DS_CENTER, 0u);
  ASSERT_EQ(dialog.items.size(), 5u);
  // An icon control's text is '#' followed by the icon's id, and its style's low four bits are
  // SS_ICON.
  EXPECT_EQ(dialog.items[0].text, "#128");
  EXPECT_EQ(dialog.items[0].style & 0xF, SS_ICON);
  EXPECT_EQ(dialog.items[1].style & 0xF, SS_CENTER);
  EXPECT_EQ(dialog.items[2].kind, platform::user::ControlKind::kEdit);
  EXPECT_EQ(dialog.items[3].style & 0xF, BS_DEFPUSHBUTTON);
  // A default button is also given WS_TABSTOP.
  EXPECT_NE(dialog.items[3].style & WS_TABSTOP, 0u);
  EXPECT_EQ(dialog.items[4].id, 2);
  EXPECT_EQ(dialog.items[4].x, 96);
}

TEST(ResourceCompiler, BadBlocksNameTheirLine) {
  struct Case {
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {"menu 1\n  item 2 \"a\"\n", "line 2: a block has no end"},
      {"menu 1\n  item 0 \"a\"\nend", "line 2: a menu item is: item ID \"text\" [grayed] [disabled] [checked] [break] "
                                     "[barbreak]"},
      {"menu 1\n  item 2 \"a\" bold\nend", "line 2: a menu item is: item ID \"text\" [grayed] [disabled] [checked] "
                                          "[break] [barbreak]"},
      {"menu 1\n  toolbar\nend", "line 2: a menu holds item, popup and separator lines"},
      {"menu 1\n  item 2 \"a\nend", "line 2: the string is not closed"},
      {"accelerators 1\n  Hyper 2\nend", "line 2: unknown key \"Hyper\""},
      {"accelerators 1\n  \"ab\" 2\nend", "line 2: unknown key \"ab\""},
      {"accelerators 1\n  F25 2\nend", "line 2: unknown key \"F25\""},
      {"accelerators 1\n  char \"x\" 2 ctrl\nend",
       "line 2: an accelerator is: KEY COMMAND [ctrl] [shift] [alt], or char \"c\" COMMAND [alt]"},
      {"dialog 1 0 0 10 10\nend",
       "line 1: a dialog is: dialog ID X Y WIDTH HEIGHT \"caption\" [center], its controls, then end"},
      {"dialog 1 0 0 10 10 \"c\" big\nend", "line 1: a dialog's only option is center"},
      {"dialog 1 0 0 10 10 \"c\"\n  button 1 0 0 -5 10 \"x\"\nend",
       "line 2: a control is: KIND ID X Y WIDTH HEIGHT \"text\" [options] (static: center, right; button: default), "
       "or icon ID X Y WIDTH HEIGHT ICON"},
      {"dialog 1 0 0 10 10 \"c\"\n  slider 1 0 0 5 10 \"x\"\nend",
       "line 2: a control is: KIND ID X Y WIDTH HEIGHT \"text\" [options] (static: center, right; button: default), "
       "or icon ID X Y WIDTH HEIGHT ICON"},
  };
  // As with the earlier error cases, a failed block must also leave no table.
  for (const Case& c : cases) {
    const rsrcw::CompileResult result = rsrcw::CompileResources(c.text);
    EXPECT_EQ(result.error, c.error) << c.text;
    EXPECT_TRUE(result.table.empty()) << c.text;
  }
}

TEST(ResourceTableReader, RefusesDamagedMenusAcceleratorsAndDialogs) {
  // A nested popup, a modified key and one button give each reader nested data to cut through.
  const rsrcw::CompileResult result = rsrcw::CompileResources(
      "menu 1\n popup \"a\"\n  item 2 \"b\"\n end\nend\n"
      "accelerators 1\n \"A\" 2 ctrl\nend\n"
      "dialog 1 0 0 10 10 \"c\"\n button 1 0 0 5 5 \"x\"\nend\n");
  ASSERT_EQ(result.error, "");
  const auto menu = Found(result, platform::user::kResourceMenu, 1);
  const auto table = Found(result, platform::user::kResourceAccelerators, 1);
  const auto dialog = Found(result, platform::user::kResourceDialog, 1);
  std::vector<MenuTemplateItem> items;
  std::vector<ACCEL> entries;
  DialogTemplate parsed;
  // Every proper prefix, from empty up to one byte short, must be refused, so no truncated
  // template parses.
  for (std::size_t cut = 0; cut < menu.size(); ++cut) EXPECT_FALSE(platform::user::ReadMenuTemplate(menu.first(cut), &items));
  for (std::size_t cut = 0; cut < table.size(); ++cut) {
    EXPECT_FALSE(platform::user::ReadAcceleratorTable(table.first(cut), &entries));
  }
  for (std::size_t cut = 0; cut < dialog.size(); ++cut) {
    EXPECT_FALSE(platform::user::ReadDialogTemplate(dialog.first(cut), &parsed));
  }
  std::vector<std::uint8_t> bytes(menu.begin(), menu.end());
  // A single extra byte after a whole menu makes it invalid.
  bytes.push_back(0);  // something left over
  EXPECT_FALSE(platform::user::ReadMenuTemplate(bytes, &items));
  bytes.assign(menu.begin(), menu.end());
  // Per the test's own note, byte 2 is part of the first item's flags, and 0x80 is not a known
  // flag.
  bytes[2] = 0x80;  // an unknown item flag
  EXPECT_FALSE(platform::user::ReadMenuTemplate(bytes, &items));
  // A menu nested deeper than the limit: each level one popup holding the next.
  bytes.clear();
  // The loop writes kMaxMenuDepth + 1 nested levels, and the two zero bytes added after it close
  // the innermost popup.
  for (int level = 0; level <= platform::user::kMaxMenuDepth; ++level) {
    bytes.insert(bytes.end(), {0, 1, 0, MF_POPUP, 0, 0, 0, 0});
  }
  bytes.insert(bytes.end(), {0, 0});
  EXPECT_FALSE(platform::user::ReadMenuTemplate(bytes, &items));
  bytes.assign(dialog.begin(), dialog.end());
  // Per the test's own note, the byte four from the end holds the last control's kind, and 9 is
  // not a known kind.
  bytes[bytes.size() - 4] = 9;  // an unknown control kind
  EXPECT_FALSE(platform::user::ReadDialogTemplate(bytes, &parsed));
}

}  // namespace
