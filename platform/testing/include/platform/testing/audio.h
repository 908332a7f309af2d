// Test interface: the sound devices and the null output that tests listen to.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform::test_hooks {
#pragma GCC visibility push(default)

// Replaces the desktop's sound outputs in the wave device list (the null
// device still follows them, chosen by the test); UseDesktopWaveOutputs lists
// the desktop's again, and the null device only where the environment
// chooses it (VELMOR_HEADLESS=1, which the test programs set, or
// VELMOR_NULL_AUDIO=1), read again at the next call.
void UseWaveOutputs(const std::vector<std::string>& names);
void UseDesktopWaveOutputs();

// The null wave device (the last in the list; DirectSound's last device too)
// mixes 16-bit stereo frames at this rate (44100 by default) into memory.
// While anything plays on it, a thread of its own keeps it level with the
// layer's clock; under the manual clock it moves only when the clock does,
// or by RenderNullAudio.
void SetNullAudioRate(std::uint32_t framesPerSecond);
// Mixes exactly that many frames of the null device now, on the calling thread.
void RenderNullAudio(std::uint32_t frames);
// Mixes what the clock says is due, on the calling thread.
void CatchUpNullAudio();
// Starts keeping the frames the null device mixes (true), or stops; either drops what was kept.
void CaptureNullAudio(bool on);
// The kept frames (left and right interleaved), emptying the store.
std::vector<std::int16_t> TakeNullAudio();
// The General MIDI sound font the MIDI output device loads: where setup
// installs it, or (for the tests of a missing font) the path given; null
// goes back to the installed one. Takes effect at the next open.
const char* DefaultMidiSoundFont();
void UseMidiSoundFont(const char* path);
// Called on the thread that attaches a voice to the null device, or
// detaches one, once the change is in place and before the call returns:
// what it finds there is what any other thread may find from then on. Null
// removes it.
void OnNullAudioVoicesChanged(void (*hook)());
// Returns once every wave callback message posted so far has been delivered.
// Never call it from a wave callback, nor while they are held.
void WaitForWaveCallbacks();
// While held, the messages streams post as they play (a header done) wait,
// as they may on a busy machine, and go on once let go; those a reset or a
// close delivers at once still come.
void HoldWaveCallbacks(bool hold);

#pragma GCC visibility pop
}  // namespace platform::test_hooks
