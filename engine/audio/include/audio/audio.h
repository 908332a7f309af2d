// The audio manager: the engine's front for sound. It starts and stops the
// sound devices (the wave mixer and the MIDI map), chooses the default wave
// and MIDI outputs, keeps every audio object in one list, and offers the
// calls on AOBJ handles: create, open on a device, play with a notification
// callback, stop, seek, loop, gain, position, close and dispose.
//
// An audio object is a wave object (a sound resource mixed onto a wave
// device, held in memory or streamed from its archive) or a MIDI object (a
// sequence played through a MIDI map); both are AudioObjects
// (audio/audio_object.h).
//
// Every handle call checks the handle (kAudioErrBadObject), then takes the
// object's lock and checks its state before it acts. Calls return 0 or an
// error code and keep it as the manager's last error (audioGetError); calls
// that return a value return null or -1 on failure. Memory, resource and
// file errors pass through where a load fails for those reasons, and the
// thread manager's 301 and 303 where an object's lock fails.
#pragma once

#include <cstdint>

#include "file/file.h"
#include "mem/mem.h"
#include "res/res.h"

using AudioErr = std::uint16_t;

inline constexpr AudioErr kAudioErrNoMemory = 2;           // a decoder or registry node
inline constexpr AudioErr kAudioErrDevice = 10700;         // any other device or streaming failure
inline constexpr AudioErr kAudioErrDeviceInUse = 10701;
inline constexpr AudioErr kAudioErrNoDevice = 10702;       // also: MIDI disabled when a MIDI object opens
inline constexpr AudioErr kAudioErrPastEnd = 10703;        // the position is clamped to the end
inline constexpr AudioErr kAudioErrNotSound = 10704;       // not an engine WAVE or MIDI container
inline constexpr AudioErr kAudioErrUnsupported = 10705;    // format, encoding without decoder, ...
inline constexpr AudioErr kAudioErrBadLoop = 10706;        // not at position 0, or points past the length
inline constexpr AudioErr kAudioErrRate = 10707;
inline constexpr AudioErr kAudioErrGain = 10708;
inline constexpr AudioErr kAudioErrNoCue = 10709;
inline constexpr AudioErr kAudioErrBadObject = 10751;      // not an audio object handle
inline constexpr AudioErr kAudioErrInactive = 10752;       // the application is in the background
inline constexpr AudioErr kAudioErrNotOpen = 10755;
inline constexpr AudioErr kAudioErrPaused = 10756;
inline constexpr AudioErr kAudioErrPlaying = 10757;
inline constexpr AudioErr kAudioErrOpen = 10758;           // already open (audioOpen), still open (audioDispose)
inline constexpr AudioErr kAudioErrNoStart = 10759;        // audioInit: the sound devices could not start

// Opaque: a key in the manager's table, never an address.
class AudioObject;
using AOBJ = AudioObject*;

// The output channel of an open object: the mixer channel (WMIX) of a wave
// object, the MIDI map (MMAP) of a MIDI object.
using AudioChannel = void*;

// 16.16 fixed-point rate and gain.
using AudioFixed = std::int32_t;
inline constexpr AudioFixed kAudioUnity = 0x10000;

inline constexpr std::int32_t kAudioDefaultDevice = -1;
inline constexpr std::uint16_t kAudioLoopForever = 0xFFFF;
inline constexpr std::uint32_t kAudioToTheEnd = 0xFFFFFFFF;

// Notification codes.
inline constexpr std::uint16_t kAudioCue = 0;       // value = name length, text = name (not NUL-terminated)
inline constexpr std::uint16_t kAudioFinished = 1;  // value = the error that stopped it, 0 at a normal end
inline constexpr std::uint16_t kAudioPaused = 2;
inline constexpr std::uint16_t kAudioResumed = 3;
inline constexpr std::uint16_t kAudioStarted = 4;
inline constexpr std::uint16_t kAudioStopped = 5;   // by audioStop while playing or paused

struct AudioNotification {
  std::uint16_t code;
  std::uint16_t value;
  const char* text;
};

// Cue and end notifications of a wave object come from the mixer's output
// thread; the callback must be safe to run on any thread.
using AudioCallback = void (*)(AOBJ object, const AudioNotification* notification, std::uintptr_t userData);

// ---- Start and stop -----------------------------------------------------
// Reads the Audio settings, starts the sound devices, chooses the default
// MIDI and wave devices and registers the built-in decoders.
// kAudioErrDeviceInUse or kAudioErrNoStart when the devices cannot start.
AudioErr audioInit();
// Stops, closes and disposes every object, unregisters every decoder and
// stops the sound devices.
void audioTerm();
// With the application: 0 stops and closes every object's device, keeping
// its state and position; 1 opens them again and resumes what was playing.
// When one cannot come back, every object goes inactive again and the
// failure is returned. Does nothing before audioInit, or when called from
// inside a pass.
AudioErr audioSetActive(int flag);
AudioErr audioGetError();

// ---- Objects ------------------------------------------------------------
// From a whole "VRLK" "WAVE" or "MIDI" resource; kAudioErrNotSound for any
// other data.
AOBJ audioNewFromHandle(MemHandle handle);
// A wave object streamed from its archive, with a head buffer of bufferMs.
AOBJ audioNewStreamed(ResRef resource, std::uint32_t bufferMs);
// Refused while open. A callback may dispose its own object.
AudioErr audioDispose(AOBJ object);

// device kAudioDefaultDevice: the default wave device for a wave object,
// the default MIDI device for a MIDI object.
AudioErr audioOpen(AOBJ object, std::int32_t device);
AudioErr audioClose(AOBJ object);
// The callback gets kAudioStarted, and kAudioFinished when play ends.
AudioErr audioPlay(AOBJ object, AudioCallback callback, std::uintptr_t userData);
// Without a notification when neither playing nor paused.
AudioErr audioStop(AOBJ object);
// Milliseconds; a position past the end is clamped with kAudioErrPastEnd.
// Seeking to 0 starts the loop passes afresh.
AudioErr audioSeek(AOBJ object, std::uint32_t ms);
// count: kAudioLoopForever, or 0 to play once; end kAudioToTheEnd: the
// length. Only at position 0, with start and end within the length.
AudioErr audioSetLoop(AOBJ object, std::uint16_t count, std::uint32_t startMs, std::uint32_t endMs);
AudioErr audioSetGain(AOBJ object, AudioFixed gain);

AudioChannel audioGetChannel(AOBJ object);
// Milliseconds; -1 on a bad handle.
std::int32_t audioGetLength(AOBJ object);
std::int32_t audioGetPosition(AOBJ object);

// ---- Devices ------------------------------------------------------------
// The wave device id chosen by audioInit.
std::uint16_t audioGetDefaultWaveDevice();

// Finds the first key of the list section that names the device and copies
// it, whole, to the buffer. A key in quotes names the device whose name is
// the quoted text, in any case; in single quotes also every device whose
// name begins with it. After the closing quote a qualifier ";major.minor"
// asks for exactly that driver version, with "+" that version or later,
// with "-" that version or earlier; driverVersion 0 matches any.
// kConfigErrNoEntry when no key names the device, kConfigErrTooLarge when
// the key does not fit, other configuration errors as they come.
AudioErr audioFindDeviceKey(const FileSpec* file, const char* section, char* buffer, std::uint32_t bufferSize,
                            const char* deviceName, std::uint32_t driverVersion);
