// Framework tests run on a started memory manager: lists keep their items
// in its blocks. A block a test forgets to free outlives memTerm and shows
// up as a leak in sanitizer builds.
#pragma once

#include <gtest/gtest.h>

#include "mem/mem.h"

namespace framework::test_support {

class MemoryTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(memInit(800, 0), 0); }
  void TearDown() override { memTerm(); }
};

}  // namespace framework::test_support
