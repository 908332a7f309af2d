/*
 * Drives the built-in DirectSound module through its exported entry points on the null audio
 * device, and checks sample by sample what the mix produces. SetUp gives each test a fresh
 * DirectSound object at exclusive level. MakeBuffer makes buffers, WriteRing fills them through
 * Lock and Unlock, and Render, or the manual clock with CatchUpNullAudio, plays them out. Cursors
 * reads the play and write positions in frames. Frames are 16-bit stereo at 8000 Hz, so a
 * millisecond is 8 frames and the default 200-frame ring is 800 bytes. The last tests check the
 * built-in version library and the version block it gives the DirectSound module.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <cstring>
#include <string>
#include <vector>

#include "audio/null_audio_test_support.h"
#include "platform/testing/audio.h"
#include "win/dsound.h"
#include "win/kernel.h"
#include "win/version.h"

namespace {

using namespace platform::test_hooks::null_audio;

// Buffers and output share this rate, so no resampling alters a frame unless a test changes the
// frequency.
constexpr DWORD kRate = 8000;
constexpr DWORD kRingFrames = 200;
// Byte offsets and cursors convert to frames through this: ring frame 180 is byte 720.
constexpr DWORD kFrameBytes = 4;  // 16-bit stereo

using CreateFunction = HRESULT (*)(GUID*, LPDIRECTSOUND*, IUnknown*);
using EnumerateFunction = HRESULT (*)(LPDSENUMCALLBACKA, LPVOID);

// Releases an interface at the end of a scope.
template <typename Interface>
class Held {
 public:
  Held() = default;
  ~Held() {
    if (object_ != nullptr) object_->Release();
  }
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;
  // The slot a create call fills; whatever lands there is released when the Held ends.
  Interface** out() { return &object_; }
  Interface* operator->() const { return object_; }
  Interface* get() const { return object_; }

 private:
  Interface* object_ = nullptr;
};

// Stereo frame i of the ring holds (base + i, -(base + i)).
std::vector<std::int16_t> RingFrames(std::int16_t base, DWORD first, DWORD count) {
  // Offsetting the base by the first frame makes a slice match the whole ring: RingFrames(1000,
  // 50, 3) holds left samples 1050, 1051 and 1052, the ring's frames 50 to 52.
  return StereoFrames(static_cast<std::int16_t>(base + first), static_cast<int>(count));
}

// DirectSound on the null device (the only device here), mixing at the
// buffers' own rate so that every frame comes out as it was written.
class DirectSoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    module_ = LoadLibraryA("dsound.dll");
    ASSERT_NE(module_, nullptr);
    create_ = reinterpret_cast<CreateFunction>(GetProcAddress(module_, "DirectSoundCreate"));
    enumerate_ = reinterpret_cast<EnumerateFunction>(GetProcAddress(module_, "DirectSoundEnumerateA"));
    ASSERT_NE(create_, nullptr);
    ASSERT_NE(enumerate_, nullptr);
    // Opened with a null GUID, so this is wave device 0, the null device.
    ASSERT_EQ(create_(nullptr, sound_.out(), nullptr), DS_OK);
    ASSERT_EQ(sound_->SetCooperativeLevel(kWindow, DSSCL_EXCLUSIVE), DS_OK);
  }

  void TearDown() override {
    if (module_ != nullptr) FreeLibrary(module_);
  }

  // The engine's kind of buffer: software, with frequency, pan and volume.
  HRESULT MakeBuffer(IDirectSoundBuffer** buffer, DWORD frames = kRingFrames, DWORD flags = 0xE8,
                     WAVEFORMATEX format = PcmFormat(2, 16, kRate)) {
    DSBUFFERDESC desc{};
    desc.dwSize = sizeof desc;
    desc.dwFlags = flags;
    // Frames times the format's block size: 200 frames of 16-bit stereo give 800 bytes.
    desc.dwBufferBytes = frames * format.nBlockAlign;
    desc.lpwfxFormat = &format;
    return sound_->CreateSoundBuffer(&desc, buffer, nullptr);
  }

  // Writes samples at a byte offset through Lock and Unlock.
  static void WriteRing(IDirectSoundBuffer* buffer, DWORD offset, const std::vector<std::int16_t>& samples) {
    const auto bytes = static_cast<DWORD>(samples.size() * sizeof(std::int16_t));
    void* first = nullptr;
    void* second = nullptr;
    DWORD firstBytes = 0;
    DWORD secondBytes = 0;
    // Lock may split a region that crosses the ring's end into two pieces.
    ASSERT_EQ(buffer->Lock(offset, bytes, &first, &firstBytes, &second, &secondBytes, 0), DS_OK);
    // Together, the two pieces must cover exactly the bytes asked for.
    ASSERT_EQ(firstBytes + secondBytes, bytes);
    std::memcpy(first, samples.data(), firstBytes);
    // The second piece takes the samples after the first piece's bytes. Forty frames written at
    // frame 180 put 80 bytes at the ring's end and 80 at its start.
    if (secondBytes != 0) std::memcpy(second, reinterpret_cast<const char*>(samples.data()) + firstBytes, secondBytes);
    ASSERT_EQ(buffer->Unlock(first, firstBytes, second, secondBytes), DS_OK);
  }

  static std::vector<std::int16_t> Render(DWORD frames) {
    // Renders the given number of output frames and takes them as interleaved samples, two per
    // frame.
    platform::test_hooks::RenderNullAudio(frames);
    return platform::test_hooks::TakeNullAudio();
  }

  static std::pair<DWORD, DWORD> Cursors(IDirectSoundBuffer* buffer) {
    // Preset to 99 so a call that wrote nothing would show.
    DWORD play = 99;
    DWORD write = 99;
    EXPECT_EQ(buffer->GetCurrentPosition(&play, &write), DS_OK);
    // Byte positions become frame indices.
    return {play / kFrameBytes, write / kFrameBytes};
  }

  // SetCooperativeLevel only records the window.
  inline static HWND const kWindow = reinterpret_cast<HWND>(0x10);

  // A member, so it is set up before SetUp runs and torn down last, after sound_ has released the
  // DirectSound object.
  NullAudioScope audio_{5000, kRate};
  HMODULE module_ = nullptr;
  CreateFunction create_ = nullptr;
  EnumerateFunction enumerate_ = nullptr;
  Held<IDirectSound> sound_;
};

TEST_F(DirectSoundTest, DevicesAreTheWaveDevicesAfterThePrimaryDriver) {
  struct Entry {
    bool hasGuid;
    GUID guid;
    std::string description, module;
  };
  std::vector<Entry> entries;
  const auto collect = [](GUID* guid, LPCSTR description, LPCSTR module, LPVOID context) -> BOOL {
    static_cast<std::vector<Entry>*>(context)->push_back(
        {guid != nullptr, guid != nullptr ? *guid : GUID{}, description, module});
    return TRUE;
  };
  // Adds a wave device named "Speakers", which is listed before the null device.
  platform::test_hooks::UseWaveOutputs({"Speakers"});
  ASSERT_EQ(enumerate_(collect, &entries), DS_OK);
  // The primary driver, then "Speakers" at index 0, then the null device at index 1.
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_FALSE(entries[0].hasGuid);
  EXPECT_EQ(entries[0].description, "Primary Sound Driver");
  EXPECT_EQ(entries[1].description, "Speakers");
  EXPECT_EQ(entries[2].description, "Null Output");
  EXPECT_EQ(entries[2].module, "DSOUND.DLL");
  EXPECT_FALSE(entries[1].guid == entries[2].guid);

  // The null device's GUID opens it; one of nobody's does not.
  Held<IDirectSound> byGuid;
  // entries[2] is wave device 1, and its GUID opens it.
  EXPECT_EQ(create_(&entries[2].guid, byGuid.out(), nullptr), DS_OK);
  GUID unknown{0x12345678, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};
  Held<IDirectSound> none;
  EXPECT_EQ(create_(&unknown, none.out(), nullptr), DSERR_NODRIVER);
  EXPECT_EQ(none.get(), nullptr);

  // The callback can stop the walk.
  int calls = 0;
  // The callback returns false on its second call, on the "Speakers" entry, so the walk ends there
  // and the null device is never reported.
  enumerate_([](GUID*, LPCSTR, LPCSTR, LPVOID context) -> BOOL { return ++*static_cast<int*>(context) < 2; }, &calls);
  EXPECT_EQ(calls, 2);
}

TEST_F(DirectSoundTest, CapsAndPrimaryBufferAsTheEngineUsesThem) {
  DSCAPS caps{};
  caps.dwSize = sizeof caps;
  // Guards the structure's layout: GetCaps accepts only this exact size.
  ASSERT_EQ(sizeof caps, 96u);
  ASSERT_EQ(sound_->GetCaps(&caps), DS_OK);
  const DWORD wanted = DSCAPS_PRIMARY8BIT | DSCAPS_PRIMARY16BIT | DSCAPS_PRIMARYMONO | DSCAPS_PRIMARYSTEREO |
                       DSCAPS_CERTIFIED;
  EXPECT_EQ(caps.dwFlags & wanted, wanted);
  EXPECT_EQ(caps.dwFlags & DSCAPS_EMULDRIVER, 0u);

  DSBUFFERDESC desc{};
  desc.dwSize = sizeof desc;
  desc.dwFlags = DSBCAPS_PRIMARYBUFFER;
  Held<IDirectSoundBuffer> primary;
  ASSERT_EQ(sound_->CreateSoundBuffer(&desc, primary.out(), nullptr), DS_OK);
  Held<IDirectSoundBuffer> again;
  // A second primary request returns the same interface with one more reference; each Held
  // releases once.
  ASSERT_EQ(sound_->CreateSoundBuffer(&desc, again.out(), nullptr), DS_OK);
  EXPECT_EQ(again.get(), primary.get());

  const WAVEFORMATEX format = PcmFormat(2, 16, 22050);
  ASSERT_EQ(primary->SetFormat(&format), DS_OK);
  WAVEFORMATEX read{};
  DWORD written = 0;
  ASSERT_EQ(primary->GetFormat(&read, sizeof read, &written), DS_OK);
  EXPECT_EQ(read.nSamplesPerSec, 22050u);
  EXPECT_EQ(read.wBitsPerSample, 16);
  // A primary buffer plays only when looping; a plain Play is refused further down.
  ASSERT_EQ(primary->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  DWORD status = 0;
  ASSERT_EQ(primary->GetStatus(&status), DS_OK);
  EXPECT_EQ(status, DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);

  // Without a priority level the format stays.
  Held<IDirectSound> polite;
  // A second DirectSound object on the same device has its own primary buffer, and only the normal
  // level.
  ASSERT_EQ(create_(nullptr, polite.out(), nullptr), DS_OK);
  ASSERT_EQ(polite->SetCooperativeLevel(kWindow, DSSCL_NORMAL), DS_OK);
  Held<IDirectSoundBuffer> politePrimary;
  ASSERT_EQ(polite->CreateSoundBuffer(&desc, politePrimary.out(), nullptr), DS_OK);
  EXPECT_EQ(politePrimary->SetFormat(&format), DSERR_PRIORITYLEVELNEEDED);
}

TEST_F(DirectSoundTest, ALoopingBufferPlaysExactlyAndItsCursorsWrapHoweverLongTheCallerWaits) {
  Held<IDirectSoundBuffer> buffer;
  ASSERT_EQ(MakeBuffer(buffer.out()), DS_OK);
  WriteRing(buffer.get(), 0, RingFrames(1000, 0, kRingFrames));
  EXPECT_EQ(Cursors(buffer.get()), std::make_pair(0u, 0u));
  ASSERT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  DWORD status = 0;
  ASSERT_EQ(buffer->GetStatus(&status), DS_OK);
  EXPECT_EQ(status, DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);

  // 250 frames: the whole 200-frame ring, then its first 50 frames again.
  EXPECT_EQ(Render(250), Join({RingFrames(1000, 0, kRingFrames), RingFrames(1000, 0, 50)}));
  // The write cursor leads by what the output may take at once (10 ms) and one frame.
  EXPECT_EQ(Cursors(buffer.get()), std::make_pair(50u, 131u));

  // Five passes and more go by unseen: the cursors still say where in the ring it plays.
  Render(5 * kRingFrames + 30);
  EXPECT_EQ(Cursors(buffer.get()), std::make_pair(80u, 161u));
  // From frame 80 the ring's last 120 frames play, then frames 0 to 29, leaving the play cursor at
  // 30 and the write cursor at 111.
  EXPECT_EQ(Render(150), Join({RingFrames(1000, 80, 120), RingFrames(1000, 0, 30)}));
  EXPECT_EQ(Cursors(buffer.get()), std::make_pair(30u, 111u));

  // A region across the ring's end comes in two pieces, both played.
  WriteRing(buffer.get(), 180 * kFrameBytes, RingFrames(7000, 180, 40));
  // From frame 30: 150 old frames up to 179, then the 20 new frames at the ring's end and the 20
  // new frames at its start, leaving the play cursor at 20.
  EXPECT_EQ(Render(190), Join({RingFrames(1000, 30, 150), RingFrames(7000, 180, 20), RingFrames(7000, 200, 20)}));

  ASSERT_EQ(buffer->Stop(), DS_OK);
  // Stopped, both cursors rest where playing ended.
  EXPECT_EQ(Cursors(buffer.get()), std::make_pair(20u, 20u));
  EXPECT_EQ(Render(3), std::vector<std::int16_t>(6, 0));
}


TEST_F(DirectSoundTest, AStoppedBufferIsSilentAndAOneShotStopsAtItsEnd) {
  Held<IDirectSoundBuffer> buffer;
  ASSERT_EQ(MakeBuffer(buffer.out(), 4), DS_OK);
  WriteRing(buffer.get(), 0, RingFrames(10, 0, 4));
  // Written but not yet playing, the buffer adds only silence: 3 frames of zeros are 6 samples.
  EXPECT_EQ(Render(3), std::vector<std::int16_t>(6, 0));
  ASSERT_EQ(buffer->SetCurrentPosition(2 * kFrameBytes), DS_OK);
  ASSERT_EQ(buffer->Play(0, 0, 0), DS_OK);
  // Starting at frame 2, the buffer plays frames 2 and 3, then 2 silent frames (4 samples) after
  // the one-shot ends.
  EXPECT_EQ(Render(4), Join({RingFrames(10, 2, 2), std::vector<std::int16_t>(4, 0)}));
  DWORD status = 99;
  ASSERT_EQ(buffer->GetStatus(&status), DS_OK);
  EXPECT_EQ(status, 0u);
  // After the one-shot ends, both cursors are back at frame 0.
  EXPECT_EQ(Cursors(buffer.get()), std::make_pair(0u, 0u));
}

TEST_F(DirectSoundTest, VolumePanAndFrequencyShapeWhatIsMixed) {
  Held<IDirectSoundBuffer> buffer;
  ASSERT_EQ(MakeBuffer(buffer.out(), 4), DS_OK);
  const std::vector<std::int16_t> ring{1000, 1000, 2000, 2000, 3000, 3000, 4000, 4000};
  WriteRing(buffer.get(), 0, ring);
  ASSERT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);

  ASSERT_EQ(buffer->SetVolume(DSBVOLUME_MIN), DS_OK);
  // At minimum volume the four frames come out as 8 zero samples, and the play cursor wraps back
  // to frame 0.
  EXPECT_EQ(Render(4), std::vector<std::int16_t>(8, 0));
  ASSERT_EQ(buffer->SetVolume(-600), DS_OK);  // -6 dB: about half
  // Frame 0's 1000 at -6 dB comes out as 501.
  EXPECT_EQ(Render(1), (std::vector<std::int16_t>{501, 501}));
  ASSERT_EQ(buffer->SetVolume(0), DS_OK);
  ASSERT_EQ(buffer->SetPan(DSBPAN_RIGHT), DS_OK);  // the left side silent
  // Frame 1's 2000 panned fully right: the left channel is silent and the right channel is
  // untouched.
  EXPECT_EQ(Render(1), (std::vector<std::int16_t>{0, 2000}));
  ASSERT_EQ(buffer->SetPan(DSBPAN_CENTER), DS_OK);
  LONG volume = 1;
  ASSERT_EQ(buffer->GetVolume(&volume), DS_OK);
  EXPECT_EQ(volume, 0);

  // Half the output's rate: every other output frame lies halfway between two.
  ASSERT_EQ(buffer->SetFrequency(kRate / 2), DS_OK);
  // From frame 2 at half rate: 3000, then halfway to frame 3 (3500), then 4000, then halfway to
  // frame 0 after the wrap, (4000 + 1000) / 2 = 2500.
  EXPECT_EQ(Render(4), (std::vector<std::int16_t>{3000, 3000, 3500, 3500, 4000, 4000, 2500, 2500}));
  DWORD frequency = 0;
  ASSERT_EQ(buffer->GetFrequency(&frequency), DS_OK);
  EXPECT_EQ(frequency, kRate / 2);
}

TEST_F(DirectSoundTest, TheBufferFollowsTheManualClock) {
  Held<IDirectSoundBuffer> buffer;
  ASSERT_EQ(MakeBuffer(buffer.out()), DS_OK);
  ASSERT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  // 30 ms at 8000 Hz is 240 frames, and 240 mod 200 leaves the play cursor at 40.
  platform::test_hooks::AdvanceClock(30);  // 240 frames: one pass and 40
  platform::test_hooks::CatchUpNullAudio();
  EXPECT_EQ(Cursors(buffer.get()).first, 40u);
}

// Whether a thread of the null output mixes as time passes.
bool NullOutputPaces() {
  // The error_code overload does not throw; if the directory cannot be read, the loop is empty and
  // the answer is false.
  std::error_code error;
  // Each thread's name is read from its comm file, and the output's pacing thread is found by the
  // name "null audio".
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error)) {
    std::ifstream comm(task.path() / "comm");
    std::string name;
    std::getline(comm, name);
    if (name == "null audio") return true;
  }
  return false;
}

// A playing buffer is mixed when it is read or changed: alone it keeps no
// thread of the output busy, and a still card's looping sound wakes none.
// A wave stream, whose caller waits to hear that its buffers are done, is
// mixed as time passes.
TEST_F(DirectSoundTest, APlayingBufferIsMixedWhenReadAWaveStreamAsTimePasses) {
  Held<IDirectSoundBuffer> buffer;
  ASSERT_EQ(MakeBuffer(buffer.out()), DS_OK);
  ASSERT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  // Only a sound buffer is attached, so no pacing thread runs.
  EXPECT_FALSE(NullOutputPaces());
  platform::test_hooks::AdvanceClock(30);  // 240 frames: one pass and 40
  // No thread mixed while the clock moved; reading the cursor mixes up to the clock's time.
  EXPECT_EQ(Cursors(buffer.get()).first, 40u) << "read, it has played what the clock says";

  const WAVEFORMATEX format = PcmFormat(2, 16, kRate);
  HWAVEOUT stream = nullptr;
  ASSERT_EQ(waveOutOpen(&stream, 0, &format, 0, 0, CALLBACK_NULL), MMSYSERR_NOERROR);
  // A wave stream starts the pacing thread, and closing the stream stops it.
  EXPECT_TRUE(NullOutputPaces());
  ASSERT_EQ(waveOutClose(stream), MMSYSERR_NOERROR);
  EXPECT_FALSE(NullOutputPaces());
}

TEST_F(DirectSoundTest, BuffersAndWaveStreamsShareTheOneOutput) {
  Held<IDirectSoundBuffer> buffer;
  ASSERT_EQ(MakeBuffer(buffer.out(), 2), DS_OK);
  // Two frames of (100, 200), looped.
  WriteRing(buffer.get(), 0, {100, 200, 100, 200});
  ASSERT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);

  const WAVEFORMATEX format = PcmFormat(2, 16, kRate);
  HWAVEOUT stream = nullptr;
  ASSERT_EQ(waveOutOpen(&stream, 0, &format, 0, 0, CALLBACK_NULL), MMSYSERR_NOERROR);
  std::vector<std::int16_t> samples{1, 2, 3, 4};
  WAVEHDR header{};
  header.lpData = reinterpret_cast<LPSTR>(samples.data());
  header.dwBufferLength = 8;
  ASSERT_EQ(waveOutPrepareHeader(stream, &header, sizeof header), MMSYSERR_NOERROR);
  ASSERT_EQ(waveOutWrite(stream, &header, sizeof header), MMSYSERR_NOERROR);
  // The stream's two frames (1, 2) and (3, 4) add to the buffer's, giving 101, 202, 103 and 204;
  // the third frame is the buffer alone.
  EXPECT_EQ(Render(3), (std::vector<std::int16_t>{101, 202, 103, 204, 100, 200}));
  EXPECT_NE(header.dwFlags & WHDR_DONE, 0u);
  ASSERT_EQ(waveOutUnprepareHeader(stream, &header, sizeof header), MMSYSERR_NOERROR);
  ASSERT_EQ(waveOutClose(stream), MMSYSERR_NOERROR);
}

// The first frame whose left sample is not `value`, or the frame count.
std::size_t FirstFrameUnlike(const std::vector<std::int16_t>& stereo, std::int16_t value) {
  std::size_t frame = 0;
  while (2 * frame < stereo.size() && stereo[2 * frame] == value) ++frame;
  return frame;
}

// While only sound buffers are attached the output mixes when one is read.
// A voice that comes meanwhile is heard from the moment it came: the time
// since the last read is mixed with the voices that were there then.
TEST_F(DirectSoundTest, AVoiceThatComesBesideSoundBuffersIsHeardFromThen) {
  enum class Newcomer { kWaveStream, kSynthesizer };
  struct Case {
    const char* name;
    bool bufferPlays;
    std::uint32_t sinceReadMs;
    Newcomer newcomer;
  };
  const Case cases[] = {
      {"a wave stream beside a playing buffer read 60 ms before", true, 60, Newcomer::kWaveStream},
      {"a wave stream beside a stopped buffer read 1.5 s before", false, 1500, Newcomer::kWaveStream},
      {"the synthesizer beside a playing buffer read 60 ms before", true, 60, Newcomer::kSynthesizer},
  };
  const WAVEFORMATEX format = PcmFormat(2, 16, kRate);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Held<IDirectSoundBuffer> buffer;
    ASSERT_EQ(MakeBuffer(buffer.out(), 2), DS_OK);
    WriteRing(buffer.get(), 0, {100, 100, 100, 100});
    if (c.bufferPlays) {
      ASSERT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    }
    // The read mixes the output up to now, and the next line throws that audio away, so what is
    // heard later starts here.
    Cursors(buffer.get());
    platform::test_hooks::TakeNullAudio();
    // Time passes with no read, so nothing is mixed yet.
    platform::test_hooks::AdvanceClock(c.sinceReadMs);

    HWAVEOUT stream = nullptr;
    HMIDIOUT synth = nullptr;
    // 400 frames whose left samples start at 1000, so the stream's first heard frame is 1000 above
    // the buffer's level.
    std::vector<std::int16_t> samples = StereoFrames(1000, 400);
    WAVEHDR header{};
    if (c.newcomer == Newcomer::kWaveStream) {
      ASSERT_EQ(waveOutOpen(&stream, 0, &format, 0, 0, CALLBACK_NULL), MMSYSERR_NOERROR);
      header.lpData = reinterpret_cast<LPSTR>(samples.data());
      header.dwBufferLength = static_cast<DWORD>(samples.size() * sizeof(std::int16_t));
      ASSERT_EQ(waveOutPrepareHeader(stream, &header, sizeof header), MMSYSERR_NOERROR);
      ASSERT_EQ(waveOutWrite(stream, &header, sizeof header), MMSYSERR_NOERROR);
    } else {
      ASSERT_EQ(midiOutOpen(&synth, 0, 0, 0, 0), MMSYSERR_NOERROR);
      ASSERT_EQ(midiOutShortMsg(synth, 0xC0 | 73 << 8), MMSYSERR_NOERROR);  // a flute
      ASSERT_EQ(midiOutShortMsg(synth, 0x90 | 69 << 8 | 112 << 16), MMSYSERR_NOERROR);
    }
    // 40 ms more, then the output catches up to the clock, mixing all the time since the read.
    platform::test_hooks::AdvanceClock(40);
    platform::test_hooks::CatchUpNullAudio();
    const std::vector<std::int16_t> heard = platform::test_hooks::TakeNullAudio();

    const std::int16_t bufferAlone = c.bufferPlays ? 100 : 0;
    // 60 ms is 480 frames; 1.5 s is 12000.
    const std::size_t came = c.sinceReadMs * kRate / 1000;
    // Everything since the read is heard: for 60 ms, 2 × (480 + 320) = 1600 samples.
    ASSERT_EQ(heard.size(), 2 * (came + 40 * kRate / 1000));
    if (c.newcomer == Newcomer::kWaveStream) {
      // The frames before the voice came hold the buffer alone, or silence when it is stopped.
      EXPECT_EQ(FirstFrameUnlike(heard, bufferAlone), came);
      EXPECT_EQ(heard[2 * came], bufferAlone + 1000);
      ASSERT_EQ(waveOutReset(stream), MMSYSERR_NOERROR);
      ASSERT_EQ(waveOutUnprepareHeader(stream, &header, sizeof header), MMSYSERR_NOERROR);
      ASSERT_EQ(waveOutClose(stream), MMSYSERR_NOERROR);
    } else {
      // The note sounds from the first mix after it.
      EXPECT_GE(FirstFrameUnlike(heard, bufferAlone), came);
      // The note starts within 80 frames, 10 ms, of its arrival.
      EXPECT_LT(FirstFrameUnlike(heard, bufferAlone), came + kRate / 100);
      ASSERT_EQ(midiOutReset(synth), MMSYSERR_NOERROR);
      ASSERT_EQ(midiOutClose(synth), MMSYSERR_NOERROR);
    }
  }
}

// A sound buffer released while it plays is heard up to its release, though
// nothing read it since.
TEST_F(DirectSoundTest, ABufferReleasedWhileItPlaysIsHeardUpToItsRelease) {
  {
    Held<IDirectSoundBuffer> buffer;
    ASSERT_EQ(MakeBuffer(buffer.out(), 2), DS_OK);
    WriteRing(buffer.get(), 0, {100, 100, 100, 100});
    ASSERT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    Cursors(buffer.get());
    platform::test_hooks::TakeNullAudio();
    // The clock moves 60 ms after the last read, and the buffer is released at the scope's end
    // without being read again.
    platform::test_hooks::AdvanceClock(60);
  }
  platform::test_hooks::CatchUpNullAudio();
  // 60 ms is 480 frames, 960 samples of 100.
  EXPECT_EQ(platform::test_hooks::TakeNullAudio(), std::vector<std::int16_t>(2 * 60 * kRate / 1000, 100));
}

TEST_F(DirectSoundTest, BadRequestsAreRefused) {
  Held<IDirectSoundBuffer> refused;
  WAVEFORMATEX adpcm = PcmFormat(1, 8, kRate);
  // A format tag other than PCM is refused as a bad format.
  adpcm.wFormatTag = 2;
  EXPECT_EQ(MakeBuffer(refused.out(), kRingFrames, 0xE8, adpcm), DSERR_BADFORMAT);
  // A rate of 50 is outside the accepted frequency range.
  EXPECT_EQ(MakeBuffer(refused.out(), kRingFrames, 0xE8, PcmFormat(2, 16, 50)), DSERR_BADFORMAT);
  // Zero frames makes a zero-byte buffer, below DSBSIZE_MIN.
  EXPECT_EQ(MakeBuffer(refused.out(), 0), DSERR_INVALIDPARAM);
  EXPECT_EQ(sound_->CreateSoundBuffer(nullptr, refused.out(), nullptr), DSERR_INVALIDPARAM);
  DSBUFFERDESC desc{};
  desc.dwSize = sizeof desc - 1;
  EXPECT_EQ(sound_->CreateSoundBuffer(&desc, refused.out(), nullptr), DSERR_INVALIDPARAM);
  desc.dwSize = sizeof desc;
  desc.dwFlags = DSBCAPS_PRIMARYBUFFER;
  desc.dwBufferBytes = 64;
  // A primary description with a size is refused.
  EXPECT_EQ(sound_->CreateSoundBuffer(&desc, refused.out(), nullptr), DSERR_INVALIDPARAM);
  EXPECT_EQ(refused.get(), nullptr);
  DSCAPS caps{};
  caps.dwSize = 12;
  EXPECT_EQ(sound_->GetCaps(&caps), DSERR_INVALIDPARAM);
  EXPECT_EQ(sound_->SetCooperativeLevel(nullptr, DSSCL_NORMAL), DSERR_INVALIDPARAM);
  EXPECT_EQ(sound_->SetCooperativeLevel(kWindow, 9), DSERR_INVALIDPARAM);

  Held<IDirectSoundBuffer> buffer;
  // 16 frames make a 64-byte ring, so the offsets below are checked against 64.
  ASSERT_EQ(MakeBuffer(buffer.out(), 16), DS_OK);
  void* first = nullptr;
  void* second = nullptr;
  DWORD firstBytes = 0;
  DWORD secondBytes = 0;
  // An offset at the ring's end, a length past it, and a zero length are each refused.
  EXPECT_EQ(buffer->Lock(64, 4, &first, &firstBytes, &second, &secondBytes, 0), DSERR_INVALIDPARAM);
  EXPECT_EQ(buffer->Lock(0, 65, &first, &firstBytes, &second, &secondBytes, 0), DSERR_INVALIDPARAM);
  EXPECT_EQ(buffer->Lock(0, 0, &first, &firstBytes, &second, &secondBytes, 0), DSERR_INVALIDPARAM);
  // The region wraps, but there is no slot for the second piece.
  EXPECT_EQ(buffer->Lock(60, 8, &first, &firstBytes, nullptr, nullptr, 0), DSERR_INVALIDPARAM);
  // Unlock with no Lock outstanding is the wrong call, not a bad parameter.
  EXPECT_EQ(buffer->Unlock(first, 4, nullptr, 0), DSERR_INVALIDCALL);
  // 8 bytes from byte 60 split into 4 at the end and 4 at the start.
  ASSERT_EQ(buffer->Lock(60, 8, &first, &firstBytes, &second, &secondBytes, 0), DS_OK);
  EXPECT_EQ(firstBytes, 4u);
  EXPECT_EQ(secondBytes, 4u);
  void* again = nullptr;
  DWORD againBytes = 0;
  // A second Lock while one is outstanding is refused.
  EXPECT_EQ(buffer->Lock(0, 4, &again, &againBytes, nullptr, nullptr, 0), DSERR_INVALIDCALL);
  int elsewhere = 0;
  // Unlock must return the same pointers and lengths that Lock handed out.
  EXPECT_EQ(buffer->Unlock(&elsewhere, 4, second, 4), DSERR_INVALIDPARAM);
  EXPECT_EQ(buffer->Unlock(first, 8, second, 4), DSERR_INVALIDPARAM);
  EXPECT_EQ(buffer->Unlock(first, 4, second, 4), DS_OK);
  // Play takes only the looping flag and a zero reserved argument.
  EXPECT_EQ(buffer->Play(0, 0, 2), DSERR_INVALIDPARAM);
  EXPECT_EQ(buffer->Play(1, 0, 0), DSERR_INVALIDPARAM);
  // Volume above 0, a frequency of 50, and a position equal to the ring's size are out of range.
  EXPECT_EQ(buffer->SetVolume(1), DSERR_INVALIDPARAM);
  EXPECT_EQ(buffer->SetFrequency(50), DSERR_INVALIDPARAM);
  EXPECT_EQ(buffer->SetCurrentPosition(64), DSERR_INVALIDPARAM);
  // Only the primary buffer takes a format.
  EXPECT_EQ(buffer->SetFormat(&adpcm), DSERR_INVALIDCALL);

  Held<IDirectSoundBuffer> plain;
  // Made without the volume, pan or frequency controls, so setting any of them is refused.
  ASSERT_EQ(MakeBuffer(plain.out(), 16, DSBCAPS_GETCURRENTPOSITION2), DS_OK);
  EXPECT_EQ(plain->SetVolume(0), DSERR_CONTROLUNAVAIL);
  EXPECT_EQ(plain->SetPan(0), DSERR_CONTROLUNAVAIL);
  EXPECT_EQ(plain->SetFrequency(22050), DSERR_CONTROLUNAVAIL);

  Held<IDirectSoundBuffer> primary;
  // desc still carries the primary flag; with its size cleared it makes the primary buffer.
  desc.dwBufferBytes = 0;
  ASSERT_EQ(sound_->CreateSoundBuffer(&desc, primary.out(), nullptr), DS_OK);
  // The exclusive level set in SetUp is not enough to lock the primary buffer.
  EXPECT_EQ(primary->Lock(0, 4, &first, &firstBytes, &second, &secondBytes, 0), DSERR_PRIORITYLEVELNEEDED);
  EXPECT_EQ(primary->Play(0, 0, 0), DSERR_INVALIDPARAM);
  EXPECT_EQ(primary->SetFormat(&adpcm), DSERR_BADFORMAT);
  EXPECT_EQ(create_(nullptr, nullptr, nullptr), DSERR_INVALIDPARAM);
  EXPECT_EQ(enumerate_(nullptr, nullptr), DSERR_INVALIDPARAM);
}

TEST(FileVersion, TheVersionLibraryIsBuiltInAndLoadsByName) {
  const HMODULE version = LoadLibraryA("version.dll");
  ASSERT_NE(version, nullptr);
  // The module's exports are the same functions this test links against directly.
  EXPECT_EQ(reinterpret_cast<void*>(GetProcAddress(version, "GetFileVersionInfoSizeA")),
            reinterpret_cast<void*>(&GetFileVersionInfoSizeA));
  EXPECT_EQ(reinterpret_cast<void*>(GetProcAddress(version, "GetFileVersionInfoA")),
            reinterpret_cast<void*>(&GetFileVersionInfoA));
  EXPECT_EQ(reinterpret_cast<void*>(GetProcAddress(version, "VerQueryValueA")),
            reinterpret_cast<void*>(&VerQueryValueA));
  EXPECT_TRUE(FreeLibrary(version));
}

TEST(FileVersion, TheBuiltInDirectSoundHasAVersionOtherFilesNone) {
  // The bare name in either case and a full system path all name the built-in module.
  for (const char* name : {"DSOUND.DLL", "dsound.dll", "C:\\WINDOWS\\SYSTEM\\DSOUND.DLL"}) {
    SCOPED_TRACE(name);
    DWORD handle = 99;
    const DWORD size = GetFileVersionInfoSizeA(name, &handle);
    ASSERT_GT(size, 0u);
    // The handle is set to 0.
    EXPECT_EQ(handle, 0u);
    std::vector<unsigned char> block(size);
    ASSERT_TRUE(GetFileVersionInfoA(name, handle, size, block.data()));
    void* value = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueA(block.data(), "\\", &value, &length));
    // The root query yields exactly one fixed-info block.
    ASSERT_EQ(length, sizeof(VS_FIXEDFILEINFO));
    const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
    EXPECT_EQ(fixed->dwSignature, VS_FFI_SIGNATURE);
    EXPECT_EQ(fixed->dwFileVersionMS, 0x00040003u);
    // The block has no string table, so a string query fails.
    EXPECT_FALSE(VerQueryValueA(block.data(), "\\StringFileInfo\\040904E4\\FileVersion", &value, &length));
    // A buffer one byte short of the size reported is refused, with ERROR_INSUFFICIENT_BUFFER.
    EXPECT_FALSE(GetFileVersionInfoA(name, 0, size - 1, block.data()));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  }
  DWORD handle = 0;
  // A module without a version resource reports size 0 and ERROR_RESOURCE_TYPE_NOT_FOUND.
  EXPECT_EQ(GetFileVersionInfoSizeA("KERNEL32.DLL", &handle), 0u);
  EXPECT_EQ(GetLastError(), ERROR_RESOURCE_TYPE_NOT_FOUND);
  // Only the exact name matches; a longer name gets no version.
  EXPECT_EQ(GetFileVersionInfoSizeA("DSOUND.DLL.BAK", &handle), 0u);
  unsigned char block[64] = {};
  EXPECT_FALSE(GetFileVersionInfoA("VELMOR.EXE", 0, sizeof block, block));
  void* value = nullptr;
  UINT length = 0;
  // The block was never filled, so the root query on it fails.
  EXPECT_FALSE(VerQueryValueA(block, "\\", &value, &length));
}

}  // namespace
