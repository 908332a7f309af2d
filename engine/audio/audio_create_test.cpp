/*
 * Tests the two creation calls with test makers installed over the real makers table. Each maker
 * logs its name, or its resource and buffer length, into the fixture's log. It then either fails
 * with makerCalls.failWith or returns a 500 ms recording object. TearDown restores the saved
 * makers and frees every handle that HandleWith made.
 */
#include <cstring>
#include <string>

#include "audio/audio_test_support.h"
#include "audio/object_makers.h"

namespace vorlak::audio::test_support {
namespace {

// What the makers were asked; the object they hand back.
struct MakerCalls {
  // Points at the fixture's log while a test runs.
  CallLog* log = nullptr;
  // When non-zero, every maker fails with this code.
  AudioErr failWith = 0;
};
// The makers are lambdas without captures, so they reach the fixture through this global.
MakerCalls makerCalls;

AudioRecord* Made(AudioRecord::Kind kind, const std::string& call, AudioErr* error) {
  makerCalls.log->push_back(call);
  if (makerCalls.failWith != 0) {
    *error = makerCalls.failWith;
    return nullptr;
  }
  // The 500 ms length is what audioGetLength reads back later.
  return new RecordingAudioObject(kind, 500, *makerCalls.log);
}

class AudioCreate : public AudioTest {
 protected:
  void SetUp() override {
    AudioTest::SetUp();
    if (HasFatalFailure()) return;
    Start();
    // Saved before any entry is replaced, so TearDown can put all of them back.
    saved_ = Makers();
    makerCalls = {&log_, 0};
    Makers().wave = [](MemHandle, AudioErr* error) { return Made(AudioRecord::Kind::kWave, "wave", error); };
    Makers().midi = [](MemHandle, AudioErr* error) { return Made(AudioRecord::Kind::kMidi, "midi", error); };
    Makers().streamedWave = [](ResRef resource, std::uint32_t ms, AudioErr* error) {
      return Made(AudioRecord::Kind::kWave, "streamed " + std::to_string(resource) + " " + std::to_string(ms), error);
    };
  }
  void TearDown() override {
    Makers() = saved_;
    for (MemHandle handle : handles_) memFreeHandle(handle);
    AudioTest::TearDown();
  }

  MemHandle HandleWith(const std::string& bytes) {
    const MemHandle handle = memAllocHandle(static_cast<std::uint32_t>(bytes.size()));
    // An empty string copies nothing, which leaves the handle empty.
    if (!bytes.empty()) std::memcpy(memGetPointer(handle), bytes.data(), bytes.size());
    handles_.push_back(handle);
    return handle;
  }

 private:
  ObjectMakers saved_;
  std::vector<MemHandle> handles_;
};

TEST_F(AudioCreate, OnlyAWholeWaveOrMidiContainerMakesAnObject) {
  const std::string size4("\0\0\0\4", 4);
  struct Case {
    std::string bytes;
    AudioErr expected;
    const char* maker;  // "" for none
  };
  // The cases vary the tag, the form, the size field and the total length; only the first two
  // reach a maker.
  const Case cases[] = {
      {"VRLK" + size4 + "WAVE", 0, "wave"},
      {"VRLK" + size4 + "MIDI", 0, "midi"},
      {"VRLK" + size4 + "TEXT", kAudioErrNotSound, ""},
      {"RIFF" + size4 + "WAVE", kAudioErrNotSound, ""},
      {"VRLK" + std::string("\0\0\0\3", 4) + "WAVE", kAudioErrNotSound, ""},
      {"VRLK" + size4 + "WAV", kAudioErrNotSound, ""},  // shorter than the header
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    const AOBJ object = audioNewFromHandle(HandleWith(c.bytes));
    EXPECT_EQ(audioGetError(), c.expected);
    EXPECT_EQ(object != nullptr, c.expected == 0);
    // On success, the new object heads the list.
    EXPECT_EQ(State().objects, object != nullptr ? FindObject(object) : State().objects);
    EXPECT_EQ(TakeLog(), *c.maker == '\0' ? CallLog{} : CallLog{c.maker});
  }
}

TEST_F(AudioCreate, HandleErrorsComeFromTheMemoryManager) {
  EXPECT_EQ(audioNewFromHandle(HandleWith("")), nullptr);
  EXPECT_EQ(audioGetError(), kMemErrEmpty);
  // A handle that was never allocated brings the memory manager's bad-handle error through.
  EXPECT_EQ(audioNewFromHandle(0xFFF0), nullptr);
  EXPECT_EQ(audioGetError(), kMemErrBadHandle);
}

TEST_F(AudioCreate, AFailedMakeLeavesNothingListed) {
  makerCalls.failWith = kAudioErrUnsupported;
  EXPECT_EQ(audioNewStreamed(0x00020001, 250), nullptr);
  EXPECT_EQ(audioGetError(), kAudioErrUnsupported);
  // 0x00020001 is 131073 in decimal, as the maker's log prints it.
  EXPECT_EQ(TakeLog(), CallLog{"streamed 131073 250"});
  EXPECT_EQ(State().objects, nullptr);

  makerCalls.failWith = 0;
  const AOBJ streamed = audioNewStreamed(0x00020001, 250);
  ASSERT_NE(streamed, nullptr);
  EXPECT_EQ(audioGetLength(streamed), 500);

  // Without a wave maker, even a valid wave container is refused as unsupported.
  Makers().wave = nullptr;
  EXPECT_EQ(audioNewFromHandle(HandleWith("VRLK" + std::string("\0\0\0\4", 4) + "WAVE")), nullptr);
  EXPECT_EQ(audioGetError(), kAudioErrUnsupported);
}

}  // namespace
}  // namespace vorlak::audio::test_support
