// Bad input to the mixer's calls is refused with its waveOut code and
// leaves nothing behind.
#include <functional>

#include "audio/mixer/mixer_test_support.h"
#include "audio/mixer/pcm_format.h"
#include "common/tag.h"

namespace vorlak::audio::mixer::test_support {
namespace {

// name labels the failing case in the test output, and expected is compared with the call's
// result.
struct ErrorCase {
  const char* name;
  std::function<MMRESULT()> call;
  MMRESULT expected;
};

// Cases run in the order given. Later cases depend on the state that earlier ones leave, such as
// "prepare twice" after "prepare".
void ExpectCodes(const std::vector<ErrorCase>& cases) {
  for (const ErrorCase& c : cases) EXPECT_EQ(c.call(), c.expected) << c.name;
}

// Starts from mono 22050 Hz 16-bit PCM and changes one field, so each case is a playable format
// broken in exactly one way.
WAVEFORMATEX With(void (*change)(WAVEFORMATEX&)) {
  WAVEFORMATEX format = Pcm(1, 22050, 16);
  change(format);
  return format;
}

TEST_F(MixerTest, OpenRefusesBadFormatsCallbacksAndDevices) {
  StartWideMixer();
  const auto open = [](UINT device, WAVEFORMATEX format, DWORD flags) {
    // The handle starts non-null, so a failed open is seen to have cleared it rather than left it
    // as it was.
    HWMIX channel = reinterpret_cast<HWMIX>(&format);  // stale: must become null
    const MMRESULT result = dadoRezOpen(&channel, device, &format, 0, 0, flags);
    EXPECT_TRUE(result == MMSYSERR_NOERROR || channel == nullptr);
    return result;
  };
  // What the wave device itself answers (its output may be missing).
  const MMRESULT straight = [] {
    const WAVEFORMATEX format = Pcm(1, 22050, 16);
    HWAVEOUT device = nullptr;
    const MMRESULT opened = waveOutOpen(&device, 1, &format, 0, 0, 0);
    if (opened == MMSYSERR_NOERROR) waveOutClose(device);
    return opened;
  }();
  ExpectCodes({
      {"not PCM", [&] { return open(0, With([](WAVEFORMATEX& f) { f.wFormatTag = 2; }), 0); }, WAVERR_BADFORMAT},
      {"three channels", [&] { return open(0, With([](WAVEFORMATEX& f) { f.nChannels = 3; }), 0); },
       WAVERR_BADFORMAT},
      {"12-bit samples", [&] { return open(0, With([](WAVEFORMATEX& f) { f.wBitsPerSample = 12; }), 0); },
       WAVERR_BADFORMAT},
      {"zero frame rate", [&] { return open(0, With([](WAVEFORMATEX& f) { f.nSamplesPerSec = 0; }), 0); },
       WAVERR_BADFORMAT},
      {"frame rate beyond any step",
       [&] { return open(0, With([](WAVEFORMATEX& f) { f.nSamplesPerSec = 0xFFFFFFFF; }), 0); }, WAVERR_BADFORMAT},
      {"block align not one frame", [&] { return open(0, With([](WAVEFORMATEX& f) { f.nBlockAlign = 3; }), 0); },
       WAVERR_BADFORMAT},
      {"window callback", [&] { return open(0, Pcm(1, 22050, 16), CALLBACK_WINDOW); }, MMSYSERR_INVALPARAM},
      {"event callback", [&] { return open(0, Pcm(1, 22050, 16), CALLBACK_EVENT); }, MMSYSERR_INVALPARAM},
      {"query of a PCM format", [&] { return open(0, Pcm(2, 44100, 16), WAVE_FORMAT_QUERY); }, MMSYSERR_NOERROR},
      {"query of a PCM format the mixer cannot render",
       [&] { return open(0, With([](WAVEFORMATEX& f) { f.nChannels = 3; }), WAVE_FORMAT_QUERY); }, WAVERR_BADFORMAT},
      {"device the driver refuses goes straight to the wave device",
       [&] { return open(1, Pcm(1, 22050, 16), 0); }, straight},
      {"device past the last", [&] { return open(5, Pcm(1, 22050, 16), 0); }, MMSYSERR_BADDEVICEID},
      {"null format", [] { HWMIX c; return dadoRezOpen(&c, 0, nullptr, 0, 0, 0); }, MMSYSERR_INVALPARAM},
  });
  // No device was left behind by the refused opens.
  EXPECT_EQ(layer_.shared.driver, nullptr);
}

// A device of its own is opened in the stream's format: an unplayable one
// must not size the driver's ring or the calibration pass over it.
TEST_F(MixerTest, DeviceMixingNeverOpensADeviceInAnUnplayableFormat) {
  // kOutputOnePerChannel together with fEnableDeviceMixing makes the mixer open a device of its
  // own in the stream's format.
  layer_.shared.flags = kOutputOnePerChannel;
  StartMixer("fEnableDeviceMixing=1\r\n");
  WAVEFORMATEX format = Pcm(2, 22050, 16);
  // Stereo 16-bit needs 2*2 = 4 bytes a frame, so a block align of 1 cannot hold a frame.
  format.nBlockAlign = 1;  // a quarter of a frame
  HWMIX channel = nullptr;
  EXPECT_EQ(dadoRezOpen(&channel, 0, &format, 0, 0, 0), WAVERR_BADFORMAT);
  EXPECT_EQ(channel, nullptr);
  EXPECT_EQ(layer_.shared.driver, nullptr);
  // Any device opened on the way played a format of the mixer's choosing.
  EXPECT_TRUE(layer_.shared.opens == 0 || PlayableFormat(layer_.shared.lastOpened));
}

TEST_F(MixerTest, ChannelCallsRefuseBadHandlesAndValues) {
  StartWideMixer();
  HWMIX channel = Open(Pcm(1, 22050, 16));
  int notAChannel = 0;
  // The address of a local int was never registered, so it must be refused like any unknown
  // handle.
  HWMIX foreign = reinterpret_cast<HWMIX>(&notAChannel);
  MMTIME time{};
  UINT routes = 0;
  ExpectCodes({
      {"null handle", [] { return dadoRezPause(nullptr); }, MMSYSERR_INVALHANDLE},
      {"foreign pointer", [&] { return dadoRezSetGain(foreign, 0x10000); }, MMSYSERR_INVALHANDLE},
      {"zero playback rate", [&] { return dadoRezSetPlaybackRate(channel, 0); }, MMSYSERR_INVALPARAM},
      {"negative playback rate", [&] { return dadoRezSetPlaybackRate(channel, 0x80000000); }, MMSYSERR_INVALPARAM},
      {"rate so slow the step overflows", [&] { return dadoRezSetPlaybackRate(channel, 1); }, MMSYSERR_INVALPARAM},
      {"fastest rate", [&] { return dadoRezSetPlaybackRate(channel, 0x7FFFFFFF); }, MMSYSERR_NOERROR},
      {"negative gain", [&] { return dadoRezSetGain(channel, 0xFFFF0000); }, MMSYSERR_INVALPARAM},
      {"SMPTE time", [&] { time.wType = TIME_SMPTE; return dadoRezGetPosition(channel, &time, sizeof time); },
       MMSYSERR_INVALPARAM},
      {"short time record", [&] { time.wType = TIME_MS; return dadoRezGetPosition(channel, &time, 8); },
       MMSYSERR_INVALPARAM},
      {"routes of a foreign pointer", [&] { return dadoRezGetRouteCount(foreign, &routes); }, MMSYSERR_INVALHANDLE},
      {"routes into nothing", [&] { return dadoRezGetRouteCount(channel, nullptr); }, MMSYSERR_INVALPARAM},
  });
}

// Headers go prepared -> queued -> done -> unprepared; every step out of
// turn is refused, and loops that could never advance are refused too.
TEST_F(MixerTest, HeadersAndLoopsOutOfTurnAreRefused) {
  StartWideMixer();
  HWMIX channel = Open(Pcm(1, 22050, 16));
  const auto prepare = [&](Sound& s) { return dadoRezPrepareHeader(channel, &s.header, sizeof(WAVEHDR)); };
  const auto write = [&](Sound& s) { return dadoRezWrite(channel, &s.header, sizeof(WAVEHDR)); };
  const auto unprepare = [&](Sound& s) { return dadoRezUnprepareHeader(channel, &s.header, sizeof(WAVEHDR)); };
  Sound fresh(std::vector<std::uint8_t>(64));
  Sound unprepared(std::vector<std::uint8_t>(64));
  // lonelyEnd ends a loop that never began. emptyLoop has no bytes. oddByteLoop's 1 byte is less
  // than a mono 16-bit frame of 2 bytes.
  Sound lonelyEnd(std::vector<std::uint8_t>(64), WHDR_ENDLOOP, 3);
  Sound emptyLoop(std::vector<std::uint8_t>(), WHDR_BEGINLOOP | WHDR_ENDLOOP, 3);
  Sound oddByteLoop(std::vector<std::uint8_t>(1), WHDR_BEGINLOOP | WHDR_ENDLOOP, 3);
  Sound queued(std::vector<std::uint8_t>(64));
  Sound forged(std::vector<std::uint8_t>(64));
  // forged is never prepared through the channel; its tag, flag and buffer key are set by hand in
  // its case.
  for (Sound* s : {&fresh, &unprepared, &lonelyEnd, &emptyLoop, &oddByteLoop, &queued}) s->channel = channel;
  forged.header.reserved = unprepared.header.reserved;
  ExpectCodes({
      {"write of a header never prepared", [&] { return write(fresh); }, MMSYSERR_INVALPARAM},
      {"prepare with a wrong size", [&] { return dadoRezPrepareHeader(channel, &fresh.header, 32); },
       MMSYSERR_INVALPARAM},
      {"prepare", [&] { return prepare(unprepared); }, MMSYSERR_NOERROR},
      {"prepare twice", [&] { return prepare(unprepared); }, MMSYSERR_ERROR},
      {"unprepare", [&] { return unprepare(unprepared); }, MMSYSERR_NOERROR},
      {"write after unprepare", [&] { return write(unprepared); }, WAVERR_UNPREPARED},
      {"unprepare twice", [&] { return unprepare(unprepared); }, WAVERR_UNPREPARED},
      {"forged tag and flag", [&] {
         forged.header.reserved = static_cast<DWORD_PTR>(MakeTag("WMIX"));
         forged.header.dwFlags = WHDR_PREPARED;
         // lpNext names fresh's header, not a buffer the channel gave out on prepare, so the
         // forged tag and flag are not enough.
         forged.header.lpNext = &fresh.header;
         return write(forged);
       }, MMSYSERR_INVALPARAM},
      {"end of loop without a beginning", [&] { prepare(lonelyEnd); return write(lonelyEnd); }, MMSYSERR_INVALPARAM},
      {"loop of no frames", [&] { prepare(emptyLoop); return write(emptyLoop); }, MMSYSERR_INVALPARAM},
      {"loop shorter than one frame", [&] { prepare(oddByteLoop); return write(oddByteLoop); }, MMSYSERR_INVALPARAM},
      {"write", [&] { prepare(queued); return write(queued); }, MMSYSERR_NOERROR},
      {"write twice", [&] { return write(queued); }, WAVERR_STILLPLAYING},
      {"write twice with the flag cleared by hand", [&] {
         // The flag is cleared only for this write and then restored. The channel's own record
         // must still see the header as queued.
         queued.header.dwFlags &= ~WHDR_INQUEUE;
         const MMRESULT result = write(queued);
         queued.header.dwFlags |= WHDR_INQUEUE;
         return result;
       }, WAVERR_STILLPLAYING},
      {"unprepare while queued", [&] { return unprepare(queued); }, WAVERR_STILLPLAYING},
      {"close while queued", [&] { return dadoRezClose(channel); }, WAVERR_STILLPLAYING},
      {"reset", [&] { return dadoRezReset(channel); }, MMSYSERR_NOERROR},
      {"unprepare when done", [&] { return unprepare(queued); }, MMSYSERR_NOERROR},
      {"unprepare the refused loops", [&] {
         // MMSYSERR_NOERROR is 0, so the OR is 0 only if all three unprepares succeed. A refused
         // write leaves its header prepared.
         return unprepare(lonelyEnd) | unprepare(emptyLoop) | unprepare(oddByteLoop);
       }, MMSYSERR_NOERROR},
      {"close", [&] { return dadoRezClose(channel); }, MMSYSERR_NOERROR},
      {"call on the closed handle", [&] { return dadoRezReset(channel); }, MMSYSERR_INVALHANDLE},
  });
  // After reset the header is marked done and no longer queued.
  EXPECT_EQ(queued.header.dwFlags & (WHDR_DONE | WHDR_INQUEUE), WHDR_DONE);
  // Only the one queued header brought a WOM_DONE. The refused writes produced no message.
  EXPECT_EQ(MessagesOf(channel), (std::vector<UINT>{WOM_OPEN, WOM_DONE, WOM_CLOSE}));
  // The last channel gone, the output stopped.
  EXPECT_FALSE(driver().playing());
}

// Channel handles and the buffer a prepared header names are keys in
// generation-checked tables, not addresses: once the channel is closed or
// the header unprepared, the old value stays refused after a new channel or
// buffer took its slot (or, as an address could, its memory), and leaves
// the new one alone.
TEST_F(MixerTest, StaleChannelsAndHeaderBuffersStayRefusedAfterNewOnesTookTheirPlace) {
  StartWideMixer();
  HWMIX closed = Open(Pcm(1, 22050, 16));
  ASSERT_EQ(dadoRezClose(closed), MMSYSERR_NOERROR);
  HWMIX channel = Open(Pcm(1, 22050, 16));
  ASSERT_NE(channel, nullptr);
  // The new channel may reuse the old slot, but it must get a different handle.
  EXPECT_NE(channel, closed);
  Sound sound(std::vector<std::uint8_t>(64));
  sound.channel = channel;
  ASSERT_EQ(dadoRezPrepareHeader(channel, &sound.header, sizeof(WAVEHDR)), MMSYSERR_NOERROR);
  // After prepare, lpNext holds the key of the buffer the channel made for the header.
  WAVEHDR* const staleBuffer = sound.header.lpNext;
  ASSERT_EQ(dadoRezUnprepareHeader(channel, &sound.header, sizeof(WAVEHDR)), MMSYSERR_NOERROR);
  ASSERT_EQ(dadoRezPrepareHeader(channel, &sound.header, sizeof(WAVEHDR)), MMSYSERR_NOERROR);
  WAVEHDR* const freshBuffer = sound.header.lpNext;
  EXPECT_NE(freshBuffer, staleBuffer);
  ExpectCodes({
      {"call on the closed channel", [&] { return dadoRezPause(closed); }, MMSYSERR_INVALHANDLE},
      {"close it again", [&] { return dadoRezClose(closed); }, MMSYSERR_INVALHANDLE},
      {"header naming its unprepared buffer", [&] {
         // The stale key is put in for this write only, and the fresh key is restored so the next
         // case can use it.
         sound.header.lpNext = staleBuffer;
         const MMRESULT result = dadoRezWrite(channel, &sound.header, sizeof(WAVEHDR));
         sound.header.lpNext = freshBuffer;
         return result;
       }, MMSYSERR_INVALPARAM},
      {"the new channel and buffer", [&] { return dadoRezWrite(channel, &sound.header, sizeof(WAVEHDR)); },
       MMSYSERR_NOERROR},
  });
  // The closed handle heard of nothing after its close, and the new channel heard of nothing but
  // its open.
  EXPECT_EQ(MessagesOf(closed), (std::vector<UINT>{WOM_OPEN, WOM_CLOSE}));
  EXPECT_EQ(MessagesOf(channel), std::vector<UINT>{WOM_OPEN}) << "nothing done with the stale values reached it";
}

// What a channel's owner saw of it: each message, and whether the handle
// still named the channel when the message came.
struct OwnerView {
  std::vector<UINT> messages;
  std::vector<bool> handleLive;
};

// instance carries the OwnerView. The volume query shows whether the handle still named a live
// channel when the message arrived.
void Watch(HWMIX channel, UINT message, DWORD_PTR instance, DWORD_PTR, DWORD_PTR) {
  auto* view = reinterpret_cast<OwnerView*>(instance);
  DWORD volume = 0;
  view->messages.push_back(message);
  view->handleLive.push_back(dadoRezGetVolume(channel, &volume) == MMSYSERR_NOERROR);
}

// The mixer stopping closes every channel as a close would: the owners hear
// of their buffers and of the close while the handle still names the
// channel, and the handle is refused afterwards.
TEST_F(MixerTest, StoppingTheMixerClosesEachChannelWhileItsHandleStillNamesIt) {
  StartWideMixer();
  OwnerView idleView, playingView;
  const auto open = [](OwnerView& view) {
    const WAVEFORMATEX format = Pcm(1, 22050, 16);
    HWMIX channel = nullptr;
    EXPECT_EQ(dadoRezOpen(&channel, 0, &format, reinterpret_cast<DWORD_PTR>(&Watch),
                          reinterpret_cast<DWORD_PTR>(&view), CALLBACK_FUNCTION),
              MMSYSERR_NOERROR);
    return channel;
  };
  HWMIX idle = open(idleView);
  HWMIX playing = open(playingView);
  Sound sound(std::vector<std::uint8_t>(4096));
  // One buffer is queued, so that stopping must also hand it back with WOM_DONE.
  Play(playing, sound);

  // Stopping the mixer with both channels still open is what the test checks, in place of closing
  // them one by one.
  dadoRezTerm();
  EXPECT_EQ(idleView.messages, (std::vector<UINT>{WOM_OPEN, WOM_CLOSE}));
  EXPECT_EQ(playingView.messages, (std::vector<UINT>{WOM_OPEN, WOM_DONE, WOM_CLOSE}));
  EXPECT_EQ(idleView.handleLive, std::vector<bool>(idleView.messages.size(), true));
  EXPECT_EQ(playingView.handleLive, std::vector<bool>(playingView.messages.size(), true));
  EXPECT_NE(sound.header.dwFlags & WHDR_DONE, 0u);
  DWORD volume = 0;
  // Once stopped, both handles are refused, whether used for a query or a close.
  EXPECT_EQ(dadoRezGetVolume(idle, &volume), MMSYSERR_INVALHANDLE);
  EXPECT_EQ(dadoRezClose(playing), MMSYSERR_INVALHANDLE);
  // The channel is gone, so the sound is left with no channel to return its header to.
  sound.channel = nullptr;  // nothing left to give it back to
}

TEST_F(MixerTest, SettingsOutOfRangeFailTheStart) {
  struct SettingsCase {
    const char* settings;
    MMRESULT expected;
  };
  // 32000 and 0 are rates outside 11025, 22050 and 44100, and 12 and 24 are sizes outside 8 and
  // 16. Each fails the start, while 11025 with 16 starts.
  for (const SettingsCase& c : {SettingsCase{"ulFrameRate=32000", MMSYSERR_ERROR},
                                SettingsCase{"ulFrameRate=0", MMSYSERR_ERROR},
                                SettingsCase{"uSampleSize=12", MMSYSERR_ERROR},
                                SettingsCase{"ulFrameSize=24", MMSYSERR_ERROR},
                                SettingsCase{"ulFrameRate=11025\r\nuSampleSize=16", MMSYSERR_NOERROR}}) {
    WriteSettings(std::string("[DadoRez]\r\n") + c.settings + "\r\n");
    EXPECT_EQ(dadoRezInit(), c.expected) << c.settings;
    // Term runs after every case, even a failed start, so that each case starts fresh.
    dadoRezTerm();
  }
}

// The output format: the settings narrow what the driver offers, but never
// to nothing.
TEST_F(MixerTest, OutputFormatFollowsSettingsWithinWhatTheDriverOffers) {
  struct FormatCase {
    const char* settings;
    std::uint32_t offered;
    DWORD rate;
    WORD channels;
    WORD bits;
  };
  // The default is 22050 mono 8-bit. With only stereo on offer, fStereo=0 still gets stereo. With
  // only 11025 mono 8-bit on offer, asking for 44100 16-bit gets 11025 mono 8-bit. An empty offer
  // also gets 11025 mono 8-bit, never nothing.
  const FormatCase cases[] = {
      {"", 0xFFF, 22050, 1, 8},
      {"ulFrameSize=16", 0xFFF, 22050, 1, 16},                    // the older key stands in for uSampleSize
      {"fStereo=0", WAVE_FORMAT_4S16 | WAVE_FORMAT_2S08, 22050, 2, 8},  // only stereo offered
      {"ulFrameRate=44100\r\nuSampleSize=16", WAVE_FORMAT_1M08, 11025, 1, 8},
      {"", 0, 11025, 1, 8},
  };
  for (const FormatCase& c : cases) {
    SCOPED_TRACE(c.settings);
    // The test layer's driver offers just these format bits to the mixer.
    layer_.shared.formats = c.offered;
    WriteSettings(std::string("[DadoRez]\r\n") + c.settings + "\r\n");
    ASSERT_EQ(dadoRezInit(), MMSYSERR_NOERROR);
    HWMIX channel = Open(Pcm(1, 22050, 8));
    ASSERT_NE(channel, nullptr);
    EXPECT_EQ(driver().format().wf.nSamplesPerSec, c.rate);
    EXPECT_EQ(driver().format().wf.nChannels, c.channels);
    EXPECT_EQ(driver().format().wBitsPerSample, c.bits);
    dadoRezTerm();
  }
}

TEST_F(MixerTest, CapsDescribeTheMixedDevice) {
  layer_.shared.directSound = true;
  StartMixer();
  struct {
    WAVEOUTCAPSA caps;
    DWORD extra[3];
  } answer{};
  // 64 bytes asks for the caps plus the three extra DWORDs and the mixer's support bits.
  ASSERT_EQ(dadoRezGetDevCaps(0, &answer, 64), MMSYSERR_NOERROR);
  EXPECT_STREQ(answer.caps.szPname, "Test Output");
  EXPECT_EQ(answer.caps.vDriverVersion, 0x040Cu);  // 4.12
  EXPECT_EQ(answer.caps.wChannels, 2);
  EXPECT_EQ(answer.caps.dwFormats, 0xFFFu);
  // 14 is volume, left and right volume and playback rate, with both mixer bits because the test
  // layer reports DirectSound.
  EXPECT_EQ(answer.caps.dwSupport, 14u | kDadoRezCapsMixed | kDadoRezCapsDirectSound);
  EXPECT_EQ(answer.extra[0], 11025u);
  EXPECT_EQ(answer.extra[1], 0xFFFu);
  // 11025 is the base rate, 0xFFF the format mask and 20 the latency in milliseconds, as the test
  // driver reports them.
  EXPECT_EQ(answer.extra[2], 20u);
  // A caps-sized request gets no extra record and none of the mixer's support bits.
  ASSERT_EQ(dadoRezGetDevCaps(0, &answer.caps, sizeof answer.caps), MMSYSERR_NOERROR);
  EXPECT_EQ(answer.caps.dwSupport, 14u);
}

}  // namespace
}  // namespace vorlak::audio::mixer::test_support
