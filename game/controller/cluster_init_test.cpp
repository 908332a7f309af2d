// The cluster's Init in the program on the sample world when one of its
// managers is not made: the controller's Init fails, the manager is named
// to the error reporter, and what was made before it stays.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "cluster/cluster_movies.h"
#include "cluster/cluster_parts.h"
#include "program_test_support.h"
#include "testing/game_test_support.h"

namespace game {
namespace {

using test_support::ProgramTest;
using test_support::ReportRecorder;

struct UnmadePart {
  ClusterPart part;
  const char* report;
};

void PrintTo(const UnmadePart& unmade, std::ostream* out) { *out << unmade.report; }

// The program prepared to start, with nothing of its cluster made yet, and
// one of the cluster's managers to come out not made.
class ClusterInitTest : public ProgramTest, public ::testing::WithParamInterface<UnmadePart> {
 protected:
  void SetUp() override { PrepareProgram(); }
  void TearDown() override {
    test_hooks::LeaveClusterPartUnmade(std::nullopt);
    ProgramTest::TearDown();
  }

  // Whether the cluster holds each of its managers, in the order Init
  // makes them.
  std::vector<bool> Made() {
    ACluster& cluster = Cluster();
    return {cluster.GetDisplay() != nullptr,  cluster.GetSounds().GetManager() != nullptr,
            cluster.GetParser() != nullptr,   cluster.GetMovies().GetManager() != nullptr,
            cluster.GetStateMgr() != nullptr, cluster.GetInventory() != nullptr};
  }
  std::vector<std::string> InitReports() const {
    std::vector<std::string> messages;
    for (const test_support::Report& report : reports_.reports())
      if (report.place == "ACluster::Init") messages.push_back(report.message);
    return messages;
  }

  ReportRecorder reports_;
};

TEST_P(ClusterInitTest, AManagerThatIsNotMadeIsNamedAndFailsTheStartKeepingThoseMadeBefore) {
  const UnmadePart unmade = GetParam();
  test_hooks::LeaveClusterPartUnmade(unmade.part);
  EXPECT_EQ(gController->Init(0), 1);
  ASSERT_NE(Controller().GetCluster(), nullptr);
  EXPECT_EQ(InitReports(), std::vector<std::string>{unmade.report});
  std::vector<bool> expected(6, false);
  for (int made = 0; made < static_cast<int>(unmade.part); ++made) expected[made] = true;
  EXPECT_EQ(Made(), expected);
}

INSTANTIATE_TEST_SUITE_P(Parts, ClusterInitTest,
                         ::testing::Values(UnmadePart{ClusterPart::kDisplay, "Can't create Display"},
                                           UnmadePart{ClusterPart::kSound, "Can't create Sound"},
                                           UnmadePart{ClusterPart::kParser, "Can't create command parser"},
                                           UnmadePart{ClusterPart::kMovies, "Can't create movie manager"},
                                           UnmadePart{ClusterPart::kState, "Can't create State manager"},
                                           UnmadePart{ClusterPart::kInventory, "Can't create inventory"}));

}  // namespace
}  // namespace game
