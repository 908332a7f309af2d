// The audio proxy: the movie library's wave output handed to the engine's
// mixer, so that movie sound is mixed with the game's own sounds and the
// mixer's volume and remixing apply to it. The library is given the table
// of its thirteen wave-output calls at the layer's start.
#include "movie_audio_proxy.h"

#include <cstring>

#include "audio/mixer/mixer_caps.h"
#include "audio/mixer/mixer_wave_calls.h"
#include "cincore/wave_out_calls.h"
#include "movie_state.h"
#include "os/math/fixed.h"
#include "win/kernel.h"

namespace vorlak::movie {
namespace {

using audio::mixer::HWMIX;

HWMIX Channel(void* handle) { return static_cast<HWMIX>(handle); }
WAVEHDR* Header(void* header) { return static_cast<WAVEHDR*>(header); }

// Results are answered in 16 bits, as waveOut's are.
std::uint32_t Short(MMRESULT result) { return result & 0xFFFF; }

std::uint32_t ProxyGetNumDevs() { return 1; }

std::uint32_t ProxyGetDevCaps(std::uintptr_t device, void* caps, std::uint32_t) {
  unsigned char described[64] = {};
  const MMRESULT result = dadoRezGetDevCaps(static_cast<UINT>(device), described, sizeof described);
  if (caps != nullptr) std::memcpy(caps, described, 52);
  return Short(result);
}

std::uint32_t ProxyOpen(void** out, std::uint32_t device, const void* format, std::uintptr_t callback,
                        std::uintptr_t instance, std::uint32_t flags) {
  // The library writes 16-bit samples in the machine's order, and stereo
  // frames left first, as waveOut takes them.
  return Short(dadoRezOpen(reinterpret_cast<HWMIX*>(out), device, static_cast<const WAVEFORMATEX*>(format), callback,
                           instance, flags | audio::mixer::kMixNativeOrder));
}

std::uint32_t ProxyClose(void* out) { return Short(dadoRezClose(Channel(out))); }
std::uint32_t ProxyPrepare(void* out, void* header, std::uint32_t size) {
  return Short(dadoRezPrepareHeader(Channel(out), Header(header), size));
}
std::uint32_t ProxyUnprepare(void* out, void* header, std::uint32_t size) {
  return Short(dadoRezUnprepareHeader(Channel(out), Header(header), size));
}
std::uint32_t ProxyWrite(void* out, void* header, std::uint32_t size) {
  return Short(dadoRezWrite(Channel(out), Header(header), size));
}
std::uint32_t ProxyPause(void* out) { return Short(dadoRezPause(Channel(out))); }
std::uint32_t ProxyRestart(void* out) { return Short(dadoRezRestart(Channel(out))); }
std::uint32_t ProxyReset(void* out) { return Short(dadoRezReset(Channel(out))); }
std::uint32_t ProxyGetPosition(void* out, void* time, std::uint32_t size) {
  return Short(dadoRezGetPosition(Channel(out), static_cast<MMTIME*>(time), size));
}
// Each movie's volume stays its own: the call acts on the channel it names.
std::uint32_t ProxyGetVolume(void* out, std::uint32_t* volume) {
  return Short(dadoRezGetVolume(Channel(out), volume));
}
// A mono movie on the mixer's mono output has one route, which the mixer
// scales by the channel's gain alone (a game sound's pan has no side to go
// to there): the movie's volume goes to it as the gain, from the low word
// as a device without separate left and right volumes takes it. Elsewhere
// the two volumes scale the two routes.
std::uint32_t ProxySetVolume(void* out, std::uint32_t volume) {
  HWMIX channel = Channel(out);
  const MMRESULT set = dadoRezSetVolume(channel, volume);
  UINT routes = 0;
  if (set != MMSYSERR_NOERROR || dadoRezGetRouteCount(channel, &routes) != MMSYSERR_NOERROR || routes != 1)
    return Short(set);
  const std::int32_t gain = fixedDivide(static_cast<std::int32_t>(volume & 0xFFFF), 0xFFFF);
  return Short(dadoRezSetGain(channel, static_cast<DWORD>(gain)));
}

const CinWaveOutCalls kProxyCalls = {
    ProxyGetNumDevs, ProxyGetDevCaps, ProxyOpen,        ProxyClose,     ProxyPrepare,
    ProxyUnprepare,  ProxyWrite,      ProxyPause,       ProxyRestart,   ProxyReset,
    ProxyGetPosition, ProxyGetVolume, ProxySetVolume,
};

CinSetWaveOutCallsProc LibrarySetter() {
  HMODULE core = GetModuleHandleA("CINCORE");
  return core != nullptr ? reinterpret_cast<CinSetWaveOutCallsProc>(GetProcAddress(core, "SetWaveOutCalls"))
                         : nullptr;
}

}  // namespace

const CinWaveOutCalls& AudioProxyCalls() { return kProxyCalls; }

bool InstallAudioProxy() {
  CinSetWaveOutCallsProc set = LibrarySetter();
  return set != nullptr && set(&kProxyCalls) == 1;
}

void RemoveAudioProxy() {
  if (CinSetWaveOutCallsProc set = LibrarySetter()) set(nullptr);
}

}  // namespace vorlak::movie
