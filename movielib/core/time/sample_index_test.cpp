// Finding a sample by time: every path (forward and backward scans near the
// current sample, interpolation further off) gives the sample whose span
// holds the time, ties resolved to the last row of a run.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "time/sample_index.h"

namespace cincore {
namespace {

std::vector<SampleEntry> Table(const std::vector<std::int32_t>& times, std::int32_t end) {
  std::vector<SampleEntry> table;
  for (std::int32_t time : times) table.push_back(SampleEntry{time, 1, 0, 0, 0});
  table.push_back(SampleEntry{end, 0, kSampleEnd, 0, 0});
  return table;
}

// The answer by definition: the last sample not after t (the first when t
// is before them all), never the end row; a time below 1 gives the last
// row of the first run.
std::int32_t Expected(const std::vector<SampleEntry>& table, std::int32_t t) {
  const std::int32_t count = static_cast<std::int32_t>(table.size()) - 1;
  if (t < 1) {
    std::int32_t i = 1;
    while (i < count && table[static_cast<std::size_t>(i)].time == table[0].time) ++i;
    return i;
  }
  auto after = std::upper_bound(table.begin(), table.begin() + count, t,
                                [](std::int32_t value, const SampleEntry& e) { return value < e.time; });
  const auto index = static_cast<std::int32_t>(after - table.begin());
  return std::clamp<std::int32_t>(index, 1, count);
}

TEST(SampleIndex, EveryPathFindsTheSampleHoldingTheTime) {
  const auto table = Table({0, 10, 20, 30}, 40);
  struct Path {
    std::int32_t current, window;
  } paths[] = {{1, 100}, {4, 100}, {4, 0}, {0, 0}, {2, 3}};
  for (const Path& p : paths) {
    EXPECT_EQ(SampleIndexAtTime(table, p.current, p.window, 15), 2) << p.current << " " << p.window;
    EXPECT_EQ(SampleIndexAtTime(table, p.current, p.window, 20), 3) << p.current << " " << p.window;
    EXPECT_EQ(SampleIndexAtTime(table, p.current, p.window, 35), 4) << p.current << " " << p.window;
    EXPECT_EQ(SampleIndexAtTime(table, p.current, p.window, 99), 4) << p.current << " " << p.window;
  }
}

TEST(SampleIndex, RowsSharingATimeResolveToTheLastOfThem) {
  const auto table = Table({0, 0, 10, 10, 10, 20}, 30);
  for (std::int32_t current : {0, 1, 6}) {
    for (std::int32_t window : {0, 1000}) {
      EXPECT_EQ(SampleIndexAtTime(table, current, window, 0), 2);
      EXPECT_EQ(SampleIndexAtTime(table, current, window, 10), 5);
      EXPECT_EQ(SampleIndexAtTime(table, current, window, 15), 5);
    }
  }
  EXPECT_EQ(LastSameTime(table, 3), 5);
  EXPECT_EQ(SampleTimeAt(table, 0), 0);
  EXPECT_EQ(SampleTimeAt(table, 99), 30);  // the end row
  EXPECT_EQ(SampleIndexAtTime(std::vector<SampleEntry>{}, 0, 0, 5), 0);
}

TEST(SampleIndex, MatchesTheDefinitionOnRandomTablesFromAnyStart) {
  std::mt19937 random(19);
  for (int round = 0; round < 200; ++round) {
    std::vector<std::int32_t> times;
    std::int32_t t = static_cast<std::int32_t>(random() % 5);
    const int count = 1 + static_cast<int>(random() % 60);
    for (int i = 0; i < count; ++i) {
      times.push_back(t);
      t += static_cast<std::int32_t>(random() % 4 == 0 ? 0 : random() % 50);  // ties now and then
    }
    const auto table = Table(times, t + 10);
    for (int probe = 0; probe < 50; ++probe) {
      const std::int32_t at = static_cast<std::int32_t>(random() % static_cast<std::uint32_t>(t + 20)) - 5;
      const std::int32_t current = static_cast<std::int32_t>(random() % static_cast<std::uint32_t>(count + 2));
      const std::int32_t window = static_cast<std::int32_t>(random() % 200);
      ASSERT_EQ(SampleIndexAtTime(table, current, window, at), Expected(table, at))
          << "round " << round << " t " << at << " current " << current << " window " << window;
    }
  }
}

TEST(SampleIndex, ATimeBeforeTheFirstSampleFindsTheFirstByEveryPath) {
  // The table starts after the times asked for, its first rows at one time:
  // an interpolation between rows of equal times has no span to divide by.
  const auto table = Table({100, 100, 100, 300, 400}, 500);
  for (std::int32_t current : {0, 1, 3, 4, 5, 6}) {
    for (std::int32_t window : {0, 10, 1000}) {
      for (std::int32_t t : {1, 50, 99}) {
        EXPECT_EQ(SampleIndexAtTime(table, current, window, t), 1)
            << "current " << current << " window " << window << " t " << t;
      }
      EXPECT_EQ(SampleIndexAtTime(table, current, window, 100), 3);
    }
  }
}

TEST(SampleIndex, TheDisplayableSampleStepsBackOverFramesThatAreNotShown) {
  auto table = Table({0, 10, 20, 30, 40}, 50);
  table[2].flags = kSampleNotDisplayable;  // the sample at 20
  table[3].flags = kSampleNotDisplayable;  // and at 30
  EXPECT_EQ(DisplayableSampleAtTime(table, 0, 0, 35), 2);
  EXPECT_EQ(DisplayableSampleAtTime(table, 0, 0, 5), 1);
  EXPECT_EQ(DisplayableSampleAtTime(table, 0, 0, 45), 5);
  table[4].flags = kSampleNotDisplayable;
  EXPECT_EQ(DisplayableSampleAtTime(table, 0, 0, 45), 5);  // the last sample is shown as it is
}

}  // namespace
}  // namespace cincore
