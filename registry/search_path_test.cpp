// Splitting PATH into the directories discovery scans.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "search_path.h"

namespace cinreg {
namespace {

TEST(SearchPath, SplitsOnColonsSkippingRunsAndOverlongEntries) {
  const std::string longest(259, 'x');  // the longest that still leaves room for its zero
  const std::string tooLong(260, 'y');
  struct Case {
    std::string path;
    std::vector<std::string> entries;
  } cases[] = {
      {"", {}},
      {":::", {}},
      {"/usr/bin", {"/usr/bin"}},
      {"/a:/b", {"/a", "/b"}},
      {"::/a:::/b::", {"/a", "/b"}},
      {"C;D:/e", {"C;D", "/e"}},  // ';' is part of a name here
      {"/a:" + tooLong + ":/b", {"/a", "/b"}},
      {longest + ":" + tooLong, {longest}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.substr(0, 40));
    EXPECT_EQ(SearchPathEntries(c.path), c.entries);
  }
}

}  // namespace
}  // namespace cinreg
