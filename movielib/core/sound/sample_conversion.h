// Converting a buffer of sound samples, in place, to the format an output
// plays: signed 8-bit samples made unsigned, 16-bit samples read in their
// stored byte order and written in the processor's, software volume,
// stereo mixed down to mono, 16-bit samples cut to 8 bits. An output never
// asks for more than the source has (8 to 16 bits, mono to stereo): such a
// pair leaves the buffer as it is.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/sound/sound_formats.h"
#include "core/sound/volume_tables.h"

namespace movielib::core::sound {

// Converts `byteCount` bytes of `src`-coded samples to `dst`'s code and
// answers the bytes they now take. `flags` are ConversionFlags; the volume
// table is used with kApplyVolume when it suits the output's sample size.
// A trailing partial frame is converted as far as it holds whole samples.
std::size_t ConvertSoundSamples(std::uint8_t* data, std::size_t byteCount, const VolumeTable* volume,
                                std::uint32_t flags, FormatCode src, FormatCode dst);

// Silence in the source's code: 0x80 for 8-bit samples, zeros for 16-bit.
void FillSoundSilence(std::uint8_t* data, std::size_t byteCount, FormatCode code);

// Reverses the order of the frames of 1, 2 or 4 bytes (bytes within a frame
// keep their order); other sizes, and fewer than two frames, stay as they are.
void ReverseSoundFrames(std::uint8_t* data, std::size_t byteCount, std::uint32_t frameBytes);

}  // namespace movielib::core::sound
