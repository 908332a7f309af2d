// Trace channels: named by VELMOR_TRACE's words, off by default, one line
// each on standard error.
#include "common/trace.h"

#include <gtest/gtest.h>

#include <string>

namespace platform::trace {
namespace {

// Each spec is parsed directly. A null spec and an empty one both give no channels, empty and
// unknown words are skipped, and case and surrounding blanks are ignored.
TEST(Trace, ChannelsComeFromTheNamesGiven) {
  struct Case {
    const char* spec;
    unsigned channels;
  } const cases[] = {
      {nullptr, 0},
      {"", 0},
      {"user", kUser},
      {"user,gdi,audio", kUser | kGdi | kAudio},
      {" GDI , Modules ", kGdi | kModules},
      {"desktop,nonsense,,ddraw", kDesktop | kDirectDraw},
      {"all", kUser | kGdi | kAudio | kModules | kDesktop | kDirectDraw},
  };
  // The spec is added to any failure message, with a null spec shown as "(none)".
  for (const Case& c : cases) EXPECT_EQ(ParseChannels(c.spec), c.channels) << (c.spec ? c.spec : "(none)");
}

class TraceOutputTest : public ::testing::Test {
 protected:
  // Restores kUnread so that later tests read the environment again instead of inheriting a mask.
  void TearDown() override { SetChannels(nullptr); }
};

TEST_F(TraceOutputTest, OnlyChannelsSwitchedOnWrite) {
  SetChannels("gdi");
  ::testing::internal::CaptureStderr();
  VELMOR_TRACE_AT(kGdi, "made %s %d", "brush", 7);
  VELMOR_TRACE_AT(kUser, "not traced");
  const std::string written = ::testing::internal::GetCapturedStderr();
  // The thread id between the brackets varies, so only the text around it is matched.
  EXPECT_NE(written.find("velmor gdi ["), std::string::npos) << written;
  EXPECT_NE(written.find("] made brush 7\n"), std::string::npos) << written;
  EXPECT_EQ(written.find("not traced"), std::string::npos) << written;
}

TEST_F(TraceOutputTest, OffByDefaultAndArgumentsAreNotEvaluatedWhenOff) {
  // An empty spec stores 0, not kUnread, so On's bit test fails and the environment is never read.
  SetChannels("");
  int evaluated = 0;
  ::testing::internal::CaptureStderr();
  // The macro calls Write, and so evaluates its arguments, only when On is true; evaluated staying
  // 0 shows this.
  VELMOR_TRACE_AT(kAudio, "%d", ++evaluated);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(evaluated, 0);
}

}  // namespace
}  // namespace platform::trace
