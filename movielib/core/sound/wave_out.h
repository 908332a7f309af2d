// The wave output the library's sound output calls: the layer's waveOut,
// or the table a program handed over (cincore/wave_out_calls.h).
#pragma once

#include "cincore/wave_out_calls.h"
#include "win/winmm.h"

namespace cincore {

// The calls in use, for this call's length.
const CinWaveOutCalls& WaveOut();
// 1 when taken; 0 for a table with a missing call. Null: the layer's own.
std::int32_t SetWaveOutCalls(const CinWaveOutCalls* calls);

inline UINT WaveOutGetNumDevs() { return WaveOut().getNumDevs(); }
inline MMRESULT WaveOutGetDevCaps(UINT_PTR device, WAVEOUTCAPSA* caps, UINT size) {
  return WaveOut().getDevCaps(device, caps, size);
}
inline MMRESULT WaveOutOpen(HWAVEOUT* out, UINT device, const WAVEFORMATEX* format, DWORD_PTR callback,
                            DWORD_PTR instance, DWORD flags) {
  return WaveOut().open(reinterpret_cast<void**>(out), device, format, callback, instance, flags);
}
inline MMRESULT WaveOutClose(HWAVEOUT out) { return WaveOut().close(out); }
inline MMRESULT WaveOutPrepareHeader(HWAVEOUT out, WAVEHDR* header, UINT size) {
  return WaveOut().prepareHeader(out, header, size);
}
inline MMRESULT WaveOutUnprepareHeader(HWAVEOUT out, WAVEHDR* header, UINT size) {
  return WaveOut().unprepareHeader(out, header, size);
}
inline MMRESULT WaveOutWrite(HWAVEOUT out, WAVEHDR* header, UINT size) { return WaveOut().write(out, header, size); }
inline MMRESULT WaveOutPause(HWAVEOUT out) { return WaveOut().pause(out); }
inline MMRESULT WaveOutRestart(HWAVEOUT out) { return WaveOut().restart(out); }
inline MMRESULT WaveOutReset(HWAVEOUT out) { return WaveOut().reset(out); }
inline MMRESULT WaveOutGetVolume(HWAVEOUT out, DWORD* volume) {
  std::uint32_t value = 0;
  const MMRESULT result = WaveOut().getVolume(out, &value);
  if (volume != nullptr) *volume = value;
  return result;
}
inline MMRESULT WaveOutSetVolume(HWAVEOUT out, DWORD volume) { return WaveOut().setVolume(out, volume); }

}  // namespace cincore
