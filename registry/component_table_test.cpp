// The component table alone: sorted order, matching, ids that go stale.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "component_table.h"
#include "ids.h"

namespace cinreg {
namespace {

FourCharCode Code(const char* text) { return CIN_FOUR_CC(text[0], text[1], text[2], text[3]); }

ComponentDescriptor Descriptor(const char* type, const char* subtype, const char* maker, std::uint32_t flags = 0) {
  ComponentDescriptor d{};
  d.type = Code(type);
  d.subtype = Code(subtype);
  d.manufacturer = Code(maker);
  d.flags = flags;
  return d;
}

// The table's sorted list as "type/subtype/maker#n" with n the order added.
std::vector<std::string> Order(const ComponentTable& table, const std::vector<int>& added) {
  std::vector<std::string> order;
  for (int i = table.First(); i != kNone; i = table.Next(i)) {
    const ComponentDescriptor& d = table.at(i).descriptor;
    std::string name(reinterpret_cast<const char*>(&d.type), 4);
    name += "/" + std::string(reinterpret_cast<const char*>(&d.subtype), 4);
    for (std::size_t n = 0; n < added.size(); ++n) {
      if (added[n] == i) name += "#" + std::to_string(n);
    }
    order.push_back(name);
  }
  return order;
}

TEST(ComponentTable, KeepsItsSortedOrder) {
  struct Step {
    const char* type;
    const char* subtype;
    bool afterItsType;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
    std::vector<std::string> order;
  } cases[] = {
      {"ascending by type then subtype",
       {{"vhdw", "b___", false}, {"dhlr", "z___", false}, {"vhdw", "a___", false}},
       {"dhlr/z___#1", "vhdw/a___#2", "vhdw/b___#0"}},
      {"equal keys: the first stays first, later ones follow newest first",
       {{"dhlr", "file", false}, {"dhlr", "file", false}, {"dhlr", "file", false}},
       {"dhlr/file#0", "dhlr/file#2", "dhlr/file#1"}},
      {"after its type even when its subtype sorts first",
       {{"dhlr", "m___", false}, {"dhlr", "z___", false}, {"vhdw", "a___", false}, {"dhlr", "a___", true}},
       {"dhlr/m___#0", "dhlr/z___#1", "dhlr/a___#3", "vhdw/a___#2"}},
      // The largest type: placing after it must not wrap to the smallest.
      {"after its type at the top of the range",
       {{"\xff\xff\xff\x7f", "b___", false}, {"aaaa", "a___", false}, {"\xff\xff\xff\x7f", "a___", true}},
       {"aaaa/a___#1", "\xff\xff\xff\x7f/b___#0", "\xff\xff\xff\x7f/a___#2"}},
      // Codes compare as signed numbers: a high byte of 0x80 sorts first.
      {"codes compare signed",
       {{"aaaa", "a___", false}, {"aaa\x80", "a___", false}},
       {"aaa\x80/a___#1", "aaaa/a___#0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ComponentTable table;
    std::vector<int> added;
    for (const Step& step : c.steps) {
      bool sameKey = false;
      added.push_back(table.Add(Descriptor(step.type, step.subtype, "pmrn"), step.afterItsType, &sameKey));
    }
    EXPECT_EQ(Order(table, added), c.order);
  }
}

TEST(ComponentTable, MatchesByCodesFlagsAndVisibility) {
  ComponentTable table;
  bool sameKey = false;
  const int plain = table.Add(Descriptor("dcmp", "rle_", "pmrn", 0x01), false, &sameKey);
  const int other = table.Add(Descriptor("dcmp", "jpeg", "othr", 0x03), false, &sameKey);
  struct Case {
    const char* name;
    ComponentDescriptor pattern;
    std::vector<int> found;
  } cases[] = {
      // "rle_" sorts before "jpeg": the last character is the high byte.
      {"all zeros matches everything", ComponentDescriptor{}, {plain, other}},
      {"by type", Descriptor("dcmp", "\0\0\0\0", "\0\0\0\0"), {plain, other}},
      {"by subtype", Descriptor("\0\0\0\0", "rle_", "\0\0\0\0"), {plain}},
      {"by manufacturer", Descriptor("\0\0\0\0", "\0\0\0\0", "othr"), {other}},
      {"flags under the mask",
       [] {
         ComponentDescriptor d{};
         d.flags = 0x02;
         d.flagsMask = 0x02;
         return d;
       }(),
       {other}},
      {"flags outside the mask do not count",
       [] {
         ComponentDescriptor d{};
         d.flags = 0xF0;
         d.flagsMask = 0x01;
         return d;
       }(),
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<int> found;
    for (int i = table.FindMatching(c.pattern, table.First()); i != kNone;
         i = table.FindMatching(c.pattern, table.Next(i))) {
      found.push_back(i);
    }
    EXPECT_EQ(found, c.found);
  }
  table.at(plain).hidden = 1;
  EXPECT_EQ(table.FindMatching(ComponentDescriptor{}, table.First()), other);
  EXPECT_EQ(table.FindMatching(ComponentDescriptor{}, table.Next(other)), kNone);
}

TEST(ComponentTable, IdsGoStaleWhenTheRecordIsReusedAndWrapAfter127Uses) {
  ComponentTable table;
  bool sameKey = false;
  const int first = table.Add(Descriptor("dhlr", "file", "pmrn"), false, &sameKey);
  const std::uint32_t id = table.IdOf(first);
  EXPECT_EQ(CheckOf(id), 1);  // a record's first use has sequence 1
  EXPECT_EQ(table.Resolve(id), first);
  // Hidden: its usual id stops resolving; 256 added to the high word reaches it.
  table.at(first).hidden = 1;
  EXPECT_EQ(table.Resolve(id), kNone);
  EXPECT_EQ(table.Resolve(id + 0x01000000), first);
  table.at(first).hidden = 0;

  table.Remove(first);
  EXPECT_EQ(table.Resolve(id), kNone);
  // The most recently freed record comes back first, with a new sequence.
  const int again = table.Add(Descriptor("dhlr", "file", "pmrn"), false, &sameKey);
  EXPECT_EQ(again, first);
  EXPECT_EQ(table.Resolve(id), kNone);
  EXPECT_NE(table.IdOf(again), id);

  // Sequences run 1 to 127: the 127th reuse gives the first id back.
  std::uint32_t current = table.IdOf(again);
  for (int use = 2; use < 127; ++use) {
    table.Remove(again);
    table.Add(Descriptor("dhlr", "file", "pmrn"), false, &sameKey);
    ASSERT_NE(table.IdOf(again), id) << use;
    current = table.IdOf(again);
  }
  table.Remove(again);
  table.Add(Descriptor("dhlr", "file", "pmrn"), false, &sameKey);
  EXPECT_NE(table.IdOf(again), current);
  EXPECT_EQ(table.IdOf(again), id);

  // Numbers outside the table, or with a negative index, resolve nothing.
  for (const std::uint32_t bad : {0u, 0x00010008u, 0x0001FFFFu, 0x00018000u}) {
    EXPECT_EQ(table.Resolve(bad), kNone) << std::hex << bad;
  }
}

TEST(ComponentTable, GrowsByEightAndRelinksWithoutMovingIds) {
  ComponentTable table;
  bool sameKey = false;
  std::vector<std::uint32_t> ids;
  for (int i = 0; i < 20; ++i) {
    ids.push_back(table.IdOf(table.Add(Descriptor("dhlr", "file", "pmrn"), false, &sameKey)));
    EXPECT_EQ(table.capacity() % 8, 0u);
  }
  EXPECT_EQ(table.capacity(), 24u);
  for (const std::uint32_t id : ids) EXPECT_NE(table.Resolve(id), kNone);

  // A make-default key without subtype goes in front of its type.
  const int a = table.Add(Descriptor("vhdw", "aaaa", "pmrn"), false, &sameKey);
  const int z = table.Add(Descriptor("vhdw", "zzzz", "pmrn"), false, &sameKey);
  ComponentDescriptor key = table.at(z).descriptor;
  key.subtype = 0;
  table.Relink(z, key);
  int firstVideo = table.First();
  while (table.at(firstVideo).descriptor.type != Code("vhdw")) firstVideo = table.Next(firstVideo);
  EXPECT_EQ(firstVideo, z);
  EXPECT_EQ(table.Next(z), a);
  EXPECT_EQ(table.at(z).descriptor.subtype, Code("zzzz"));  // it keeps its own codes
}

}  // namespace
}  // namespace cinreg
