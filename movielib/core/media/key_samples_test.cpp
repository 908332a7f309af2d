// Stepping by key frames: video and sprite media give the same answers for
// the same key samples, one table of cases run against each. A key sample
// is a sync sample that is shown; a time exactly on a key sample's start
// counts that sample as the first one going forward.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <set>
#include <vector>

#include "sprite/sprite_media.h"
#include "video/video_media.h"

namespace cincore {
namespace key_samples_test {

constexpr std::int32_t kSampleLength = 60;

// count samples of 60 units, the ones numbered in `keys` (from 1) sync
// samples, those in `hidden` not shown; then the end row.
std::vector<SampleEntry> Rows(std::int32_t count, const std::set<std::int32_t>& keys,
                              const std::set<std::int32_t>& hidden = {}) {
  std::vector<SampleEntry> rows;
  for (std::int32_t i = 1; i <= count; ++i) {
    std::uint16_t flags = keys.contains(i) ? kSampleSync : 0;
    if (hidden.contains(i)) flags |= kSampleNotDisplayable;
    rows.push_back(SampleEntry{(i - 1) * kSampleLength, 1, flags, 0, 1});
  }
  rows.push_back(SampleEntry{count * kSampleLength, 0, kSampleEnd | kSampleNotDisplayable, 0, 0});
  return rows;
}

struct Medium {
  const char* name;
  std::int32_t (*step)(const std::vector<SampleEntry>& rows, std::int32_t t, std::int32_t n);
};

const Medium kMedia[] = {
    {"video",
     [](const std::vector<SampleEntry>& rows, std::int32_t t, std::int32_t n) {
       VideoMedia media;
       media.samples = rows;
       return VideoMediaStepKeyFrames(media, t, n);
     }},
    {"sprite",
     [](const std::vector<SampleEntry>& rows, std::int32_t t, std::int32_t n) {
       SpriteMedia media;
       media.samples = rows;
       return SpriteMediaStepKeyFrames(media, t, n);
     }},
};

struct Case {
  const char* what;
  std::int32_t time;
  std::int32_t n;
  std::int32_t expected;
};

void ExpectAnswers(const std::vector<SampleEntry>& rows, std::initializer_list<Case> cases) {
  for (const Medium& medium : kMedia) {
    for (const Case& c : cases) {
      EXPECT_EQ(medium.step(rows, c.time, c.n), c.expected)
          << medium.name << ": " << c.what << " (from " << c.time << ", n = " << c.n << ")";
    }
  }
}

TEST(KeySamples, CountFromTheKeySampleTheTimeStartsIncluded) {
  // 24 samples; key samples at 0, 480 and 960; the sync sample at 720 is not
  // shown, so it is no key sample.
  const std::vector<SampleEntry> rows = Rows(24, {1, 9, 13, 17}, {13});
  ExpectAnswers(rows, {
                          {"on a key sample's start, one forward is that start", 0, 1, 0},
                          {"on a key sample's start, two forward", 0, 2, 480},
                          {"on a key sample's start, three forward", 0, 3, 960},
                          {"on a later key sample's start", 480, 1, 480},
                          {"on the last key sample's start", 960, 1, 960},
                          {"more forward than there are: the last", 0, 9, 960},
                          {"the most there can be", 0, std::numeric_limits<std::int32_t>::max(), 960},
                          {"inside a sample: the next key sample", 100, 1, 480},
                          {"inside a sample, two forward: the next one counts once", 100, 2, 480},
                          {"inside a sample, three forward", 100, 3, 960},
                          {"inside a key sample's span: the one after it", 10, 1, 480},
                          {"inside the last key sample's span: none after it", 1000, 1, -1},
                          {"on a sync sample that is not shown", 720, 1, 960},
                          {"the key sample at the time", 500, 0, 480},
                          {"on a key sample's start, n = 0", 480, 0, 480},
                          {"past a hidden sync sample: the shown one before", 730, 0, 480},
                          {"past the end: the last sample's key", 5000, 0, 960},
                          {"one back is the key sample at the time", 500, -1, 480},
                          {"two back", 500, -2, 0},
                          {"two back from the last", 1000, -2, 480},
                          {"more back than there are: the first", 100, -5, 0},
                          {"the most back there can be", 1000, std::numeric_limits<std::int32_t>::min(), 0},
                      });
}

TEST(KeySamples, MinusOneWhenNoKeySampleLiesThatWay) {
  // Ten samples; one key sample, at 300.
  const std::vector<SampleEntry> rows = Rows(10, {6});
  ExpectAnswers(rows, {
                          {"none at or before", 100, 0, -1},
                          {"none at or before, going back", 100, -1, -1},
                          {"the one ahead", 100, 1, 300},
                          {"on it", 300, 1, 300},
                          {"none after", 400, 1, -1},
                          {"back to it, the only one", 400, -3, 300},
                      });
  ExpectAnswers({}, {{"a medium without samples", 0, 1, -1}, {"a medium without samples, back", 0, -1, -1}});
}

}  // namespace key_samples_test
}  // namespace cincore
