// What a component file hands over is checked before anything is read.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "declaration_reader.h"

namespace cinreg {
namespace {

// Its address is what the tests compare after the copy; the reader never calls it.
std::int32_t SomeEntry(std::uint16_t, std::int16_t, std::uintptr_t, void*) { return 0; }

// A record followed by `count` descriptors in one buffer, as the
// declaration helper lays it out.
struct Block {
  // The buffer holds exactly the record and the descriptors, so any count or pointer that reaches
  // past it must be refused. Descriptor i gets type i + 1; for three descriptors the last reads 3.
  explicit Block(std::size_t descriptors)
      : bytes(sizeof(ComponentIdentifyRecord) + descriptors * sizeof(ComponentDescriptor)) {
    record().version = CIN_IDENTIFY_VERSION;
    record().count = static_cast<std::uint16_t>(descriptors);
    // The pointer lands right after the record inside the same vector, which is the one place the
    // reader accepts.
    record().descriptors = reinterpret_cast<const ComponentDescriptor*>(bytes.data() + sizeof(ComponentIdentifyRecord));
    for (std::size_t i = 0; i < descriptors; ++i) {
      ComponentDescriptor d{};
      d.type = static_cast<FourCharCode>(i + 1);
      d.entry = &SomeEntry;
      std::memcpy(bytes.data() + sizeof(ComponentIdentifyRecord) + i * sizeof d, &d, sizeof d);
    }
  }
  // Re-read on every call, since the tests resize the vector.
  ComponentIdentifyRecord& record() { return *reinterpret_cast<ComponentIdentifyRecord*>(bytes.data()); }
  std::optional<Declaration> Read(std::uint32_t answer = CIN_IDENTIFY_ANSWER) {
    // The vector's own address is given as the block address, so pointers set in the record are
    // judged against the real buffer.
    return ReadDeclaration(answer, std::span(bytes), reinterpret_cast<std::uintptr_t>(bytes.data()));
  }
  std::vector<std::byte> bytes;
};

TEST(DeclarationReader, ReadsAWellFormedRecord) {
  Block block(3);
  const std::optional<Declaration> declaration = block.Read();
  ASSERT_TRUE(declaration);
  ASSERT_EQ(declaration->descriptors.size(), 3u);
  EXPECT_EQ(declaration->descriptors[2].type, 3u);
  EXPECT_EQ(declaration->descriptors[2].entry, &SomeEntry);

  // With a count of zero the reader returns before looking at the pointer, so a null pointer still
  // gives an empty declaration.
  Block none(0);
  none.record().descriptors = nullptr;
  ASSERT_TRUE(none.Read());
  EXPECT_TRUE(none.Read()->descriptors.empty());
}

// Each case spoils one thing in an otherwise good two-descriptor block; every one must give no
// declaration.
TEST(DeclarationReader, RefusesWhatItCannotTrust) {
  struct Case {
    const char* name;
    void (*spoil)(Block&);
    std::uint32_t answer;
  } cases[] = {
      {"another answer than thng", [](Block&) {}, CIN_FOUR_CC('t', 'h', 'n', 'x')},
      {"a newer record version", [](Block& b) { b.record().version = CIN_IDENTIFY_VERSION + 1; }, CIN_IDENTIFY_ANSWER},
      {"a negative record version", [](Block& b) { b.record().version = -1; }, CIN_IDENTIFY_ANSWER},
      {"more descriptors than the block holds", [](Block& b) { b.record().count = 3; }, CIN_IDENTIFY_ANSWER},
      {"the largest count", [](Block& b) { b.record().count = 0xFFFF; }, CIN_IDENTIFY_ANSWER},
      {"descriptors before the block",
       [](Block& b) { b.record().descriptors = reinterpret_cast<const ComponentDescriptor*>(b.bytes.data() - 64); },
       CIN_IDENTIFY_ANSWER},
      {"descriptors over the record itself",
       [](Block& b) { b.record().descriptors = reinterpret_cast<const ComponentDescriptor*>(b.bytes.data()); },
       CIN_IDENTIFY_ANSWER},
      {"descriptors past the block",
       [](Block& b) {
         // Eight bytes past the end: the offset exceeds the block's size, so it is refused before
         // any length is computed.
         b.record().descriptors = reinterpret_cast<const ComponentDescriptor*>(b.bytes.data() + b.bytes.size() + 8);
       },
       CIN_IDENTIFY_ANSWER},
      {"descriptors far away",
       [](Block& b) { b.record().descriptors = reinterpret_cast<const ComponentDescriptor*>(16); },
       CIN_IDENTIFY_ANSWER},
      {"a block shorter than a record", [](Block& b) { b.bytes.resize(sizeof(ComponentIdentifyRecord) - 1); },
       CIN_IDENTIFY_ANSWER},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh block per case, so one spoil never carries into the next.
    Block block(2);
    c.spoil(block);
    EXPECT_FALSE(block.Read(c.answer));
  }
}

}  // namespace
}  // namespace cinreg
