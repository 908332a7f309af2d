// WINMM: the multimedia clock.
#pragma once

#include "win/types.h"

using MMRESULT = UINT;
inline constexpr MMRESULT TIMERR_NOERROR = 0;
inline constexpr MMRESULT TIMERR_NOCANDO = 97;

WIN_CALLS_BEGIN
// Milliseconds from one monotonic clock shared by the whole layer; tests can
// replace it (platform/testing/clock.h). Wraps round at 2^32 as on the original.
DWORD timeGetTime();
// Linux: the clock is always precise to 1 ms; these only count calls.
MMRESULT timeBeginPeriod(UINT period);
MMRESULT timeEndPeriod(UINT period);
WIN_CALLS_END

// ---- Results of the device calls ---------------------------------------
inline constexpr MMRESULT MMSYSERR_NOERROR = 0;
inline constexpr MMRESULT MMSYSERR_ERROR = 1;
inline constexpr MMRESULT MMSYSERR_BADDEVICEID = 2;
inline constexpr MMRESULT MMSYSERR_NOTENABLED = 3;
inline constexpr MMRESULT MMSYSERR_ALLOCATED = 4;
inline constexpr MMRESULT MMSYSERR_INVALHANDLE = 5;
inline constexpr MMRESULT MMSYSERR_NODRIVER = 6;
inline constexpr MMRESULT MMSYSERR_NOMEM = 7;
inline constexpr MMRESULT MMSYSERR_NOTSUPPORTED = 8;
inline constexpr MMRESULT MMSYSERR_BADERRNUM = 9;
inline constexpr MMRESULT MMSYSERR_INVALFLAG = 10;
inline constexpr MMRESULT MMSYSERR_INVALPARAM = 11;
inline constexpr MMRESULT WAVERR_BADFORMAT = 32;
inline constexpr MMRESULT WAVERR_STILLPLAYING = 33;
inline constexpr MMRESULT WAVERR_UNPREPARED = 34;

// ---- Multimedia timers ---------------------------------------------------

inline constexpr UINT TIME_ONESHOT = 0x0000;
inline constexpr UINT TIME_PERIODIC = 0x0001;
inline constexpr UINT TIME_CALLBACK_FUNCTION = 0x0000;

struct TIMECAPS {
  UINT wPeriodMin;
  UINT wPeriodMax;
};
using LPTIMECAPS = TIMECAPS*;

// Called on the layer's one timer thread; message, dw1 and dw2 are 0.
using LPTIMECALLBACK = void (*)(UINT timerId, UINT message, DWORD_PTR user, DWORD_PTR dw1, DWORD_PTR dw2);

WIN_CALLS_BEGIN
// Periods from 1 ms to 1,000,000 ms.
MMRESULT timeGetDevCaps(LPTIMECAPS caps, UINT capsSize);
// Only TIME_CALLBACK_FUNCTION callbacks. The delay (and period) must lie
// within the device's periods; the resolution is always 1 ms. Returns the
// new timer's id, or 0. Timers follow timeGetTime's clock, so under the
// manual test clock they fire as it is advanced.
UINT timeSetEvent(UINT delayMs, UINT resolutionMs, LPTIMECALLBACK callback, DWORD_PTR user, UINT flags);
// A one-shot timer's id stays valid until its callback has returned. Called
// from another thread while the timer's callback runs, waits until it has
// returned; called from inside the callback, returns at once.
MMRESULT timeKillEvent(UINT timerId);
WIN_CALLS_END

// ---- Output devices ------------------------------------------------------
inline constexpr UINT MAXPNAMELEN = 32;
inline constexpr UINT WAVE_MAPPER = 0xFFFFFFFFu;
inline constexpr UINT MIDI_MAPPER = 0xFFFFFFFFu;

// dwFormats bits: 11025, 22050 and 44100 Hz, each as mono 8-bit, stereo
// 8-bit, mono 16-bit, stereo 16-bit.
inline constexpr DWORD WAVE_FORMAT_1M08 = 0x001;
inline constexpr DWORD WAVE_FORMAT_1S08 = 0x002;
inline constexpr DWORD WAVE_FORMAT_1M16 = 0x004;
inline constexpr DWORD WAVE_FORMAT_1S16 = 0x008;
inline constexpr DWORD WAVE_FORMAT_2M08 = 0x010;
inline constexpr DWORD WAVE_FORMAT_2S08 = 0x020;
inline constexpr DWORD WAVE_FORMAT_2M16 = 0x040;
inline constexpr DWORD WAVE_FORMAT_2S16 = 0x080;
inline constexpr DWORD WAVE_FORMAT_4M08 = 0x100;
inline constexpr DWORD WAVE_FORMAT_4S08 = 0x200;
inline constexpr DWORD WAVE_FORMAT_4M16 = 0x400;
inline constexpr DWORD WAVE_FORMAT_4S16 = 0x800;

// dwSupport bits of a wave device.
inline constexpr DWORD WAVECAPS_PITCH = 0x01;
inline constexpr DWORD WAVECAPS_PLAYBACKRATE = 0x02;
inline constexpr DWORD WAVECAPS_VOLUME = 0x04;
inline constexpr DWORD WAVECAPS_LRVOLUME = 0x08;
inline constexpr DWORD WAVECAPS_SYNC = 0x10;
inline constexpr DWORD WAVECAPS_SAMPLEACCURATE = 0x20;

// 52 bytes, as callers that ask for part of it by size expect.
struct WAVEOUTCAPSA {
  WORD wMid;
  WORD wPid;
  UINT vDriverVersion;  // major in the high byte, minor in the low byte
  CHAR szPname[MAXPNAMELEN];
  DWORD dwFormats;
  WORD wChannels;
  WORD wReserved1;
  DWORD dwSupport;
};
using LPWAVEOUTCAPSA = WAVEOUTCAPSA*;

// ---- Wave formats, buffers and callbacks ----------------------------------
inline constexpr WORD WAVE_FORMAT_PCM = 1;

// Byte-packed: PCMWAVEFORMAT is 16 bytes and WAVEFORMATEX 18, and the first
// 16 bytes of both read the same.
#pragma pack(push, 1)
struct WAVEFORMAT {
  WORD wFormatTag;
  WORD nChannels;
  DWORD nSamplesPerSec;
  DWORD nAvgBytesPerSec;
  WORD nBlockAlign;
};

// 16 bytes.
struct PCMWAVEFORMAT {
  WAVEFORMAT wf;
  WORD wBitsPerSample;
};

struct WAVEFORMATEX {
  WORD wFormatTag;
  WORD nChannels;
  DWORD nSamplesPerSec;
  DWORD nAvgBytesPerSec;
  WORD nBlockAlign;
  WORD wBitsPerSample;
  WORD cbSize;
};
#pragma pack(pop)
using LPCWAVEFORMATEX = const WAVEFORMATEX*;

// Open flags.
inline constexpr DWORD WAVE_FORMAT_QUERY = 0x0001;
inline constexpr DWORD WAVE_ALLOWSYNC = 0x0002;
inline constexpr DWORD WAVE_MAPPED = 0x0004;
inline constexpr DWORD CALLBACK_TYPEMASK = 0x00070000;
inline constexpr DWORD CALLBACK_NULL = 0x00000000;
inline constexpr DWORD CALLBACK_WINDOW = 0x00010000;
inline constexpr DWORD CALLBACK_TASK = 0x00020000;
inline constexpr DWORD CALLBACK_FUNCTION = 0x00030000;
inline constexpr DWORD CALLBACK_THREAD = CALLBACK_TASK;
inline constexpr DWORD CALLBACK_EVENT = 0x00050000;

// Messages to a wave output callback.
inline constexpr UINT WOM_OPEN = 0x3BB;
inline constexpr UINT WOM_CLOSE = 0x3BC;
inline constexpr UINT WOM_DONE = 0x3BD;

struct WAVEHDR {
  LPSTR lpData;
  DWORD dwBufferLength;
  DWORD dwBytesRecorded;
  DWORD_PTR dwUser;
  DWORD dwFlags;
  DWORD dwLoops;
  WAVEHDR* lpNext;
  DWORD_PTR reserved;
};
using LPWAVEHDR = WAVEHDR*;

inline constexpr DWORD WHDR_DONE = 0x01;
inline constexpr DWORD WHDR_PREPARED = 0x02;
inline constexpr DWORD WHDR_BEGINLOOP = 0x04;
inline constexpr DWORD WHDR_ENDLOOP = 0x08;
inline constexpr DWORD WHDR_INQUEUE = 0x10;

// Time records; 12 bytes.
inline constexpr UINT TIME_MS = 0x01;
inline constexpr UINT TIME_SAMPLES = 0x02;
inline constexpr UINT TIME_BYTES = 0x04;
inline constexpr UINT TIME_SMPTE = 0x08;
inline constexpr UINT TIME_MIDI = 0x10;
inline constexpr UINT TIME_TICKS = 0x20;

struct MMTIME {
  UINT wType;
  union {
    DWORD ms;
    DWORD sample;
    DWORD cb;
    DWORD ticks;
    struct {
      BYTE hour;
      BYTE min;
      BYTE sec;
      BYTE frame;
      BYTE fps;
      BYTE dummy;
      BYTE pad[2];
    } smpte;
    struct {
      DWORD songptrpos;
    } midi;
  } u;
};
using LPMMTIME = MMTIME*;

// wTechnology of a MIDI output device.
inline constexpr WORD MOD_MIDIPORT = 1;
inline constexpr WORD MOD_SYNTH = 2;
inline constexpr WORD MOD_SQSYNTH = 3;
inline constexpr WORD MOD_FMSYNTH = 4;
inline constexpr WORD MOD_MAPPER = 5;
inline constexpr WORD MOD_WAVETABLE = 6;
inline constexpr WORD MOD_SWSYNTH = 7;

struct MIDIOUTCAPSA {
  WORD wMid;
  WORD wPid;
  UINT vDriverVersion;
  CHAR szPname[MAXPNAMELEN];
  WORD wTechnology;
  WORD wVoices;
  WORD wNotes;
  WORD wChannelMask;
  DWORD dwSupport;
};
using LPMIDIOUTCAPSA = MIDIOUTCAPSA*;

struct HMIDIOUT__;
using HMIDIOUT = HMIDIOUT__*;
using LPHMIDIOUT = HMIDIOUT*;

// System-exclusive buffers for midiOutLongMsg.
struct MIDIHDR {
  LPSTR lpData;
  DWORD dwBufferLength;
  DWORD dwBytesRecorded;
  DWORD_PTR dwUser;
  DWORD dwFlags;
  MIDIHDR* lpNext;
  DWORD_PTR reserved;
  DWORD dwOffset;
  DWORD_PTR dwReserved[8];
};
using LPMIDIHDR = MIDIHDR*;

inline constexpr DWORD MHDR_DONE = 0x01;
inline constexpr DWORD MHDR_PREPARED = 0x02;
inline constexpr DWORD MHDR_INQUEUE = 0x04;

inline constexpr MMRESULT MIDIERR_UNPREPARED = 64;
inline constexpr MMRESULT MIDIERR_STILLPLAYING = 65;

// dwSupport of a MIDI output device.
inline constexpr DWORD MIDICAPS_VOLUME = 0x0001;
inline constexpr DWORD MIDICAPS_LRVOLUME = 0x0002;
inline constexpr DWORD MIDICAPS_CACHE = 0x0004;

// Patch caching requests.
inline constexpr UINT MIDI_CACHE_ALL = 1;
inline constexpr UINT MIDI_CACHE_BESTFIT = 2;
inline constexpr UINT MIDI_CACHE_QUERY = 3;
inline constexpr UINT MIDI_UNCACHE = 4;

// 128 channel masks, one per program (patches) or per drum key (keys).
using PATCHARRAY = WORD[128];
using KEYARRAY = WORD[128];
using LPPATCHARRAY = WORD*;
using LPKEYARRAY = WORD*;

WIN_CALLS_BEGIN
// The caps calls copy min(size, 52) bytes; a bad id gives
// MMSYSERR_BADDEVICEID, a null record MMSYSERR_INVALPARAM.
// Linux: the desktop's outputs (listed once, at the first call), then a null device where it was
// chosen (VELMOR_HEADLESS=1 or VELMOR_NULL_AUDIO=1): 0 when the desktop has no output and the null
// device was not chosen.
UINT waveOutGetNumDevs();
// Linux: the desktop's name cut to 31 characters, every format; WAVE_MAPPER is no device.
MMRESULT waveOutGetDevCapsA(UINT_PTR deviceId, LPWAVEOUTCAPSA caps, UINT capsSize);

// MIDI output. Linux: one General MIDI software synthesizer (FluidSynth over
// the General MIDI sound font setup installs), mixed into the output wave
// device 0 plays on (the desktop's, or the null device when it is the only
// one), so music and sound share one clock and one mix; with no wave device
// midiOutOpen answers MMSYSERR_BADDEVICEID. Messages take effect at the
// output's next mix. Bad handles give MMSYSERR_INVALHANDLE.
UINT midiOutGetNumDevs();
// Linux: the synthesizer's caps (MOD_SWSYNTH, its polyphony as voices and
// notes, every channel, left and right volume, no patch caching);
// MIDI_MAPPER is no device.
MMRESULT midiOutGetDevCapsA(UINT_PTR deviceId, LPMIDIOUTCAPSA caps, UINT capsSize);
// Linux: CALLBACK_NULL only (others MMSYSERR_NOTSUPPORTED). One opener at a
// time (the mapper opens device 0): a second open is MMSYSERR_ALLOCATED.
// Without the sound font: MMSYSERR_NODRIVER; without an output that opens:
// MMSYSERR_ALLOCATED.
MMRESULT midiOutOpen(LPHMIDIOUT out, UINT deviceId, DWORD_PTR callback, DWORD_PTR instance, DWORD flags);
// Linux: silences what still sounds and gives the device back; a handle
// closed before is MMSYSERR_INVALHANDLE.
MMRESULT midiOutClose(HMIDIOUT midiOut);
// Linux: channel messages (status 0x80-0xEF, data in the next two bytes);
// system messages are ignored.
MMRESULT midiOutShortMsg(HMIDIOUT midiOut, DWORD message);
// Linux: size at least sizeof(MIDIHDR); sets MHDR_PREPARED.
MMRESULT midiOutPrepareHeader(HMIDIOUT midiOut, LPMIDIHDR header, UINT size);
// Linux: clears MHDR_PREPARED; an unprepared header is no error.
MMRESULT midiOutUnprepareHeader(HMIDIOUT midiOut, LPMIDIHDR header, UINT size);
// Linux: unprepared: MIDIERR_UNPREPARED. Every system-exclusive message
// (0xF0 ... 0xF7) in the buffer is played before it returns, with
// MHDR_DONE set; bytes outside such messages, and a message without its end
// byte, are passed over.
MMRESULT midiOutLongMsg(HMIDIOUT midiOut, LPMIDIHDR header, UINT size);
// Linux: releases every sounding note (sustain off first); controllers stay.
MMRESULT midiOutReset(HMIDIOUT midiOut);
// Linux: low word left, high word right, 0xFFFF full. Takes an open handle
// or a device id (MIDI_MAPPER is device 0); the volume belongs to the device
// and outlasts its opens.
MMRESULT midiOutSetVolume(HMIDIOUT midiOut, DWORD volume);
MMRESULT midiOutGetVolume(HMIDIOUT midiOut, LPDWORD volume);
// Linux: the synthesizer loads every patch with its sound font: MMSYSERR_NOTSUPPORTED.
MMRESULT midiOutCachePatches(HMIDIOUT midiOut, UINT bank, LPPATCHARRAY patches, UINT flags);
MMRESULT midiOutCacheDrumPatches(HMIDIOUT midiOut, UINT patch, LPKEYARRAY keys, UINT flags);
WIN_CALLS_END

// ---- Wave output streams ---------------------------------------------------
struct HWAVEOUT__;
using HWAVEOUT = HWAVEOUT__*;
using LPHWAVEOUT = HWAVEOUT*;

// CALLBACK_FUNCTION callbacks: (handle, WOM_*, instance, param1, param2).
// WOM_DONE carries the header in param1.
using LPWAVECALLBACK = void (*)(HWAVEOUT waveOut, UINT message, DWORD_PTR instance, DWORD_PTR param1,
                                DWORD_PTR param2);

// Every stream plays on one shared output: the desktop's devices all on the
// desktop's sound output (SDL), the null device in memory at the pace of the
// layer's clock. Formats are converted to the output's (16-bit stereo) with
// linear interpolation between rates. Bad handles give MMSYSERR_INVALHANDLE.

WIN_CALLS_BEGIN
// Linux: PCM, 1-2 channels, 8 or 16 bits, 100-200000 Hz (else WAVERR_BADFORMAT);
// CALLBACK_NULL or CALLBACK_FUNCTION (WINDOW, THREAD, EVENT: MMSYSERR_NOTSUPPORTED;
// others MMSYSERR_INVALFLAG). WOM_OPEN is delivered before it returns; WOM_DONE
// comes from one thread of the layer, in order.
MMRESULT waveOutOpen(LPHWAVEOUT out, UINT deviceId, LPCWAVEFORMATEX format, DWORD_PTR callback, DWORD_PTR instance,
                     DWORD flags);
// Linux: WAVERR_STILLPLAYING while headers are queued; WOM_CLOSE is delivered before it returns.
MMRESULT waveOutClose(HWAVEOUT waveOut);
// Linux: size must be sizeof(WAVEHDR); sets WHDR_PREPARED (again: no change).
MMRESULT waveOutPrepareHeader(HWAVEOUT waveOut, LPWAVEHDR header, UINT size);
// Linux: WAVERR_STILLPLAYING while queued; an unprepared header is no error.
MMRESULT waveOutUnprepareHeader(HWAVEOUT waveOut, LPWAVEHDR header, UINT size);
// Linux: unprepared: WAVERR_UNPREPARED; queued: WAVERR_STILLPLAYING; WHDR_ENDLOOP with no
// queued WHDR_BEGINLOOP header before it: MMSYSERR_INVALPARAM. dwLoops 0 or 1 plays once.
// dwBytesRecorded is left to the caller.
MMRESULT waveOutWrite(HWAVEOUT waveOut, LPWAVEHDR header, UINT size);
// Linux: holds the position; headers written meanwhile wait.
MMRESULT waveOutPause(HWAVEOUT waveOut);
MMRESULT waveOutRestart(HWAVEOUT waveOut);
// Linux: queued headers are marked done and their WOM_DONE delivered on the caller's thread
// before it returns (hold no lock the callback takes); position 0; a paused stream stays paused.
MMRESULT waveOutReset(HWAVEOUT waveOut);
// Linux: the playing loop ends after its current pass.
MMRESULT waveOutBreakLoop(HWAVEOUT waveOut);
// Linux: frames taken by the output since the open or reset (loop passes
// counted), as TIME_SAMPLES, TIME_BYTES or TIME_MS; other types get TIME_BYTES.
// The desktop output takes frames one mixing period (about 23 ms) before they sound.
MMRESULT waveOutGetPosition(HWAVEOUT waveOut, LPMMTIME time, UINT size);
// Linux: low word left, high word right, 0xFFFF full; per stream, handles only.
MMRESULT waveOutSetVolume(HWAVEOUT waveOut, DWORD volume);
MMRESULT waveOutGetVolume(HWAVEOUT waveOut, LPDWORD volume);
// Linux: the device id the stream was opened on (WAVE_MAPPER: 0).
MMRESULT waveOutGetID(HWAVEOUT waveOut, UINT* deviceId);
// Linux: no device has pitch or playback-rate control: MMSYSERR_NOTSUPPORTED.
MMRESULT waveOutGetPitch(HWAVEOUT waveOut, LPDWORD pitch);
MMRESULT waveOutSetPitch(HWAVEOUT waveOut, DWORD pitch);
MMRESULT waveOutGetPlaybackRate(HWAVEOUT waveOut, LPDWORD rate);
MMRESULT waveOutSetPlaybackRate(HWAVEOUT waveOut, DWORD rate);
WIN_CALLS_END
