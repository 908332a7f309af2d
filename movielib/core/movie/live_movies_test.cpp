/*
 * Checks the movie number layout and its generation check through LiveMovies alone: the numbers of
 * the first slots, the reuse of freed slots with a raised generation, the refusal of stale and
 * malformed numbers, and a table filled to kMaxMovies.
 */
#include "movie/live_movies.h"

#include <gtest/gtest.h>

#include <memory>

#include "movie/movie_record.h"

namespace cincore {
namespace {

// Movie numbers keep their layout: index + 1 in bits 2-15, the slot's
// generation in bits 16-31; the oldest freed slot is taken first.
TEST(LiveMovies, NumbersKeepTheirLayoutAndStaleOnesStayRefused) {
  LiveMovies movies;
  const CinMovie first = movies.Add(std::make_unique<MovieRecord>());
  const CinMovie second = movies.Add(std::make_unique<MovieRecord>());
  const CinMovie third = movies.Add(std::make_unique<MovieRecord>());
  // Slot 0 gives index + 1 = 1, shifted left by 2 to make 4, with generation 1 in bit 16: 0x10004.
  EXPECT_EQ(first, 0x10004u);
  EXPECT_EQ(second, 0x10008u);
  EXPECT_EQ(third, 0x1000Cu);

  ASSERT_NE(movies.Remove(second), nullptr);
  ASSERT_NE(movies.Remove(first), nullptr);
  EXPECT_EQ(movies.Remove(first), nullptr);
  EXPECT_EQ(movies.size(), 1u);
  // second was freed first, so its slot (index 1) comes back first with generation 2, giving
  // 0x20008; first's slot follows as 0x20004.
  EXPECT_EQ(movies.Add(std::make_unique<MovieRecord>()), 0x20008u);
  EXPECT_EQ(movies.Add(std::make_unique<MovieRecord>()), 0x20004u);
  EXPECT_EQ(movies.Find(first), nullptr);
  EXPECT_EQ(movies.Find(second), nullptr);

  // Zero, numbers with low bits set, an unused slot (0x1FFFC) and a generation no slot has reached
  // are all refused by both Find and Remove.
  for (CinMovie foreign : {0u, 1u, 2u, third + 1, third + 2, 0x1FFFCu, 0xFFFFFFFCu}) {
    EXPECT_EQ(movies.Find(foreign), nullptr) << foreign;
    EXPECT_EQ(movies.Remove(foreign), nullptr) << foreign;
  }
  EXPECT_NE(movies.Find(third), nullptr);
}

TEST(LiveMovies, AFullTableAnswersNoNumberAndTakesNoRecord) {
  LiveMovies movies;
  CinMovie last = 0;
  for (std::size_t i = 0; i < LiveMovies::kMaxMovies; ++i) last = movies.Add(std::make_unique<MovieRecord>());
  EXPECT_EQ(last, 0x10000u | LiveMovies::kMaxMovies << 2);
  EXPECT_EQ(movies.Add(std::make_unique<MovieRecord>()), 0u);
  EXPECT_EQ(movies.size(), LiveMovies::kMaxMovies);
  ASSERT_NE(movies.Remove(last), nullptr);
  EXPECT_EQ(movies.Add(std::make_unique<MovieRecord>()), 0x20000u | LiveMovies::kMaxMovies << 2);
}

}  // namespace
}  // namespace cincore
