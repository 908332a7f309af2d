// The user-data routines reached through the library's entry: their errors
// become the calling client's, and while the library runs its lists read
// through the library's data handlers.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/math/user_data.h"
#include "core/math/user_data_test_support.h"
#include "core_test_support.h"

namespace cincore::test_support {
namespace {

namespace core = movielib::core;
using core::test_support::Atom;
using core::test_support::Bytes;
using core::test_support::Concat;
using core::test_support::MovieFileServices;

constexpr std::uint32_t kLoop = core::UserDataType("LOOP");
constexpr std::uint32_t kCtyp = core::UserDataType("ctyp");

class UserDataSelectors : public CoreWorld {
 protected:
  void SetUp() override {
    CoreWorld::SetUp();
    // The list is made from a file of its own before the library starts.
    const Bytes payload{1, 2, 3};
    const Bytes udta = Atom("udta", Concat({Atom("LOOP", payload), Atom("ctyp", payload), Atom("LOOP", {9})}));
    MovieFileServices file(udta);
    core::ScopedUserDataServices reading(file);
    list_ = core::NewUserDataListFromFile(MovieFileServices::kRecord, 0, static_cast<std::uint32_t>(udta.size()));
    ASSERT_NE(list_, nullptr);
  }
  void TearDown() override {
    if (list_ != nullptr) core::DisposeUserDataList(list_);
    CoreWorld::TearDown();
  }

  core::UserDataList list_ = nullptr;
};

TEST_F(UserDataSelectors, AnswerThroughTheEntryAndRecordTheCallersErrors) {
  ASSERT_EQ(Call(kCoreEnterMovieLibrary), 0);
  CinUserDataTypeArgs loop{list_, kLoop};
  EXPECT_EQ(Call(kCoreCountUserDataItems, &loop), 2);
  CinUserDataTypeArgs first{list_, 0};
  EXPECT_EQ(static_cast<std::uint32_t>(Call(kCoreFindNextUserDataType, &first)), kLoop);
  EXPECT_EQ(static_cast<std::uint32_t>(Call(kCoreFindNextUserDataType, &loop)), kCtyp);

  std::uint32_t size = 0;
  CinCopyUserDataArgs third{list_, nullptr, kLoop, 3, 0, &size};
  EXPECT_EQ(Call(kCoreCopyUserDataItem, &third), core::kUserDataNoSuchItem);
  EXPECT_EQ(Call(kCoreGetAndClearError), core::kUserDataNoSuchItem) << "the caller's error";

  // An item with data must be read from the movie's file: this list's
  // record names no open file.
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 0);
  CinCopyUserDataArgs withData{list_, block, kLoop, 1, 0, &size};
  EXPECT_EQ(Call(kCoreCopyUserDataItem, &withData), core::kUserDataReadFailed);
  GlobalFree(block);
  EXPECT_EQ(Call(kCoreCopyUserDataItem, nullptr), kCoreErrParameter);
}

}  // namespace
}  // namespace cincore::test_support
