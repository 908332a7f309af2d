#include "cluster/console_key_detector.h"

#include <gtest/gtest.h>

#include <string_view>

namespace game {
namespace {

TEST(ConsoleKeyDetectorTest, EachKeyShiftsItsSevenLowBitsInAndFoldsTheRegisterIntoTheRunningValue) {
  ConsoleKeyDetector detector;
  std::uint32_t shift = 0;
  std::uint32_t running = 0;
  // High bits of a character are dropped; old keys leave the register's top.
  const std::uint8_t keys[] = {'v', 'E', 0xC1, 'l', 'm', 'o', 'r', 0x7F};
  for (const std::uint8_t key : keys) {
    detector.Feed(key);
    shift = shift << 7 | (key & 0x7Fu);
    running ^= shift;
    EXPECT_EQ(detector.Shift(), shift);
    EXPECT_EQ(detector.Running(), running);
    EXPECT_FALSE(detector.Matches());
  }
  detector.Reset();
  EXPECT_EQ(detector.Shift(), 0u);
  EXPECT_EQ(detector.Running(), 0u);

  // A detector matches the pair it waits for, and then no longer.
  ConsoleKeyDetector waiting({shift, running});
  for (const std::uint8_t key : keys) waiting.Feed(key);
  EXPECT_TRUE(waiting.Matches());
  waiting.Feed('x');
  EXPECT_FALSE(waiting.Matches());
}

// The game's sequence can be typed: after a reset "S!}a" leaves the pair,
// and only that sequence from a reset does.
TEST(ConsoleKeyDetectorTest, TheGamesSequenceTypedAfterAResetMatches) {
  ConsoleKeyDetector detector;
  for (const char key : std::string_view("S!}a")) detector.Feed(static_cast<std::uint8_t>(key));
  EXPECT_TRUE(detector.Matches());

  // Keys before it (without an Enter between) spoil it, as does any other
  // last key.
  for (const char* typed : {"xS!}a", "S!}b", "s!}a", "S!}", "S!}aa"}) {
    detector.Reset();
    for (const char key : std::string_view(typed)) detector.Feed(static_cast<std::uint8_t>(key));
    EXPECT_FALSE(detector.Matches()) << typed;
  }
}

}  // namespace
}  // namespace game
