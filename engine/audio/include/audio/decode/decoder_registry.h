// The sound decoder registry as the game reaches it: a decoder's maker is
// registered under the encoding type of the `Data` header it decodes, and
// the newest registration for a type wins.
#pragma once

#include <cstdint>

#include "audio/audio.h"

class waveXDec;
class waveXDecOwner;
struct XDec;

// Makes a decoder for owner, or returns null when out of memory; whoever
// calls a factory records kSoundErrNoMemory (null) or 0 as the audio
// manager's last error.
using waveXDecFactory = waveXDec* (*)(waveXDecOwner* owner);

// Links a new node at the head of the registry: null when out of memory
// (last error kSoundErrNoMemory).
XDec* audioRegisterDecoder(std::uint32_t encoding, waveXDecFactory factory);
// Unlinks and frees a node: kSoundErrBadHandle when node is null or not a
// registered node.
AudioErr audioUnregisterDecoder(XDec* node);

// The MPEG audio decoder (Layers I and II). The audio manager does not
// register it; the game registers it under kEncodingMpegAudio once it has
// started.
waveXDec* audioMakeMpegDecoder(waveXDecOwner* owner);
