// Opening a movie's controller through the registry: the component the
// movie's user data names, else the default play bar, attached to the movie
// or closed again.
#include <gtest/gtest.h>

#include <map>

#include "cinreg/registry_calls.h"
#include "core/math/user_data.h"
#include "core/math/user_data_test_support.h"
#include "movie/live_movies.h"
#include "movie/movie_test_support.h"
#include "own_binding.h"

namespace cincore::test_support {
namespace {

namespace core = movielib::core;
namespace data = movielib::core::test_support;

// A registry that opens the components the test lists and records what it
// was asked.
struct FakeRegistry {
  // The instance FakeEntry answers for an open request on this (type, subtype) pair; a pair not
  // listed opens as 0.
  std::map<std::pair<FourCharCode, FourCharCode>, ComponentInstance> components;
  // Every open request in order, found or not, so tests can check which pairs were tried and in
  // what order.
  std::vector<std::pair<FourCharCode, FourCharCode>> opened;
  std::vector<ComponentInstance> closed;
  std::vector<CinControllerCreateArgs> created;
  // What the controller-create call answers; a nonzero value makes the attach fail.
  std::int32_t createResult = 0;
};
// FakeEntry is a plain function with no context, so it reaches the fixture's registry through this
// pointer, set in SetUp and cleared in TearDown.
FakeRegistry* gRegistry = nullptr;

// Answers three calls by interface and selector: open-first-matching, close-instance and
// controller-create; any other call gets -1.
std::int32_t FakeEntry(std::uint16_t interfaceCode, std::int16_t selector, void* args) {
  if (interfaceCode == kCinRegistry && selector == kCMgrOpenFirstMatching) {
    auto* a = static_cast<CinOpenMatchingArgs*>(args);
    gRegistry->opened.emplace_back(a->type, a->subtype);
    auto it = gRegistry->components.find({a->type, a->subtype});
    // 0 means no component matched; otherwise the listed instance comes back as the call's 32-bit
    // result.
    return it != gRegistry->components.end() ? static_cast<std::int32_t>(it->second) : 0;
  }
  if (interfaceCode == kCinRegistry && selector == kCMgrCloseInstance) {
    gRegistry->closed.push_back(static_cast<CinInstanceArgs*>(args)->instance);
    return 0;
  }
  if (interfaceCode == kCinMovieController && selector == CIN_MC_CREATE_FOR_MOVIE) {
    // The arguments are copied so the test can check the instance, movie and flags after the call
    // returns.
    gRegistry->created.push_back(*static_cast<CinControllerCreateArgs*>(args));
    return gRegistry->createResult;
  }
  return -1;
}

constexpr FourCharCode kPlay = CIN_FOUR_CC('p', 'l', 'a', 'y');
constexpr FourCharCode kNavigator = CIN_FOUR_CC('N', 'A', 'V', 'G');
constexpr FourCharCode kBar = CIN_FOUR_CC('c', 'b', 'a', 'r');

class MovieController : public CoreWorld {
 protected:
  void SetUp() override {
    CoreWorld::SetUp();
    ASSERT_EQ(Call(kCoreEnterMovieLibrary), 0);
    gRegistry = &registry_;
    // gRegistry is set before the fake goes in, so FakeEntry never runs without a registry; the
    // entry it replaces is kept for TearDown.
    previous_ = ReplaceRegistryEntry(FakeEntry);
  }
  void TearDown() override {
    // The previous entry goes back before gRegistry is cleared, so FakeEntry is never installed
    // while the pointer is null.
    ReplaceRegistryEntry(previous_);
    gRegistry = nullptr;
    // The user-data services go before the base teardown, and before the file they were built on.
    services_.reset();
    CoreWorld::TearDown();
  }

  // A movie whose user data holds the atoms given.
  CinMovie MovieWithUserData(const data::Bytes& items) {
    services_.reset();  // the previous file's services go first, putting back what they replaced
    file_ = std::make_unique<data::MovieFileServices>(data::Atom("udta", items));
    services_ = std::make_unique<core::ScopedUserDataServices>(*file_);
    const CinMovie movie = MovieBuilder().Video(RECT{0, 0, 10, 10}).Publish();
    // The length read covers the whole 'udta' atom: its items plus 8 bytes.
    TheLiveMovies().Find(movie)->userData = core::NewUserDataListFromFile(
        data::MovieFileServices::kRecord, 0, static_cast<std::uint32_t>(8 + items.size()));
    return movie;
  }

  ComponentInstance Open(CinMovie movie) {
    CinRect rect{0, 0, 10, 26};
    // The flags 3 passed here are the ones the first test expects to reach the controller-create
    // call.
    return static_cast<ComponentInstance>(
        CallWith(kCoreOpenMovieController, CinOpenControllerArgs{movie, &rect, 3, nullptr}));
  }

  FakeRegistry registry_;
  CinEntryProc previous_ = nullptr;
  std::unique_ptr<data::MovieFileServices> file_;
  std::unique_ptr<core::ScopedUserDataServices> services_;
};

TEST_F(MovieController, TheDefaultPlayBarIsAttachedToTheMovie) {
  // Only the default pair is listed and the movie has no user data, so the default is opened.
  registry_.components[{kPlay, 0}] = 0x81000007;
  const CinMovie movie = MovieBuilder().Video(RECT{0, 0, 10, 10}).Publish();
  EXPECT_EQ(Open(movie), 0x81000007u);
  ASSERT_EQ(registry_.created.size(), 1u);
  EXPECT_EQ(registry_.created[0].instance, 0x81000007u);
  EXPECT_EQ(registry_.created[0].movie, movie);
  EXPECT_EQ(registry_.created[0].flags, 3u);
  // A successful attach closes nothing.
  EXPECT_TRUE(registry_.closed.empty());

  // Closing the controller closes its registry instance.
  EXPECT_EQ(CallWith(kCoreCloseMovieController, CinControllerArgs{0x81000007}), 0);
  EXPECT_EQ(registry_.closed, std::vector<ComponentInstance>{0x81000007});
}

TEST_F(MovieController, AFailedAttachLeavesNoInstanceOpen) {
  registry_.components[{kPlay, 0}] = 0x81000007;
  // The create call fails: Open gives 0, the instance it opened is closed again, and the failure
  // is left for GetAndClearError.
  registry_.createResult = -2010;
  const CinMovie movie = MovieBuilder().Video(RECT{0, 0, 10, 10}).Publish();
  EXPECT_EQ(Open(movie), 0u);
  EXPECT_EQ(registry_.closed, std::vector<ComponentInstance>{0x81000007});
  EXPECT_EQ(Call(kCoreGetAndClearError), -2010);
}

TEST_F(MovieController, NoComponentNoController) {
  const CinMovie movie = MovieBuilder().Video(RECT{0, 0, 10, 10}).Publish();
  // No component is listed, so the default lookup fails and no controller is created.
  EXPECT_EQ(Open(movie), 0u);
  EXPECT_TRUE(registry_.created.empty());
  EXPECT_EQ(Open(movie + 4), 0u);  // no movie: nothing is opened
  // One request in all: the first call tried the default pair once, with no other fallback.
  EXPECT_EQ(registry_.opened.size(), 1u);
}

TEST_F(MovieController, TheUserDataChoosesTheComponent) {
  using Opened = std::vector<std::pair<FourCharCode, FourCharCode>>;
  registry_.components[{kPlay, 0}] = 0x81000001;
  registry_.components[{kPlay, kBar}] = 0x81000002;
  registry_.components[{kNavigator, 0}] = 0x81000003;

  // A 'ctyp' item naming 'cbar' opens (play, cbar) directly, without trying the default first.
  EXPECT_EQ(Open(MovieWithUserData(data::Atom("ctyp", {'c', 'b', 'a', 'r'}))), 0x81000002u);
  EXPECT_EQ(registry_.opened, (Opened{{kPlay, kBar}}));

  registry_.opened.clear();
  // A 'NAVG' item opens the navigator type with subtype 0.
  EXPECT_EQ(Open(MovieWithUserData(data::Atom("NAVG", {0, 0, 0, 1}))), 0x81000003u);
  EXPECT_EQ(registry_.opened, (Opened{{kNavigator, 0}}));

  // A 'ctyp' item too short to name a subtype, or naming one that does not
  // open, gives the default, even beside a navigator item.
  registry_.opened.clear();
  EXPECT_EQ(Open(MovieWithUserData(data::Concat({data::Atom("ctyp", {'c', 'b'}), data::Atom("NAVG", {0, 0, 0, 1})}))),
            0x81000001u);
  // The navigator item beside the short 'ctyp' item is not tried at all; the default is the only
  // request.
  EXPECT_EQ(registry_.opened, (Opened{{kPlay, 0}}));
  registry_.opened.clear();
  EXPECT_EQ(Open(MovieWithUserData(data::Atom("ctyp", {'n', 'o', 'n', 'e'}))), 0x81000001u);
  // A subtype that does not open costs one failed try before the default.
  EXPECT_EQ(registry_.opened, (Opened{{kPlay, CIN_FOUR_CC('n', 'o', 'n', 'e')}, {kPlay, 0}}));

  // A navigator item whose component does not open: the default.
  registry_.components.erase({kNavigator, 0});
  registry_.opened.clear();
  EXPECT_EQ(Open(MovieWithUserData(data::Atom("NAVG", {0, 0, 0, 1}))), 0x81000001u);
  // Likewise one failed navigator try, then the default.
  EXPECT_EQ(registry_.opened, (Opened{{kNavigator, 0}, {kPlay, 0}}));
}

}  // namespace
}  // namespace cincore::test_support
