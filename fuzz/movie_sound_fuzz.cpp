// A movie-atom file's sound tracks: each read into its pieces through its
// edits, then every piece's stored bytes (where the input holds them) put
// through the conversions a sound medium makes on its way to any output
// format: IMA4 decoding, dropping frames for a fast rate, sign, byte order,
// mixing down, cutting to 8 bits, volume, reversal and inserting frames.
// Pieces keep their promises (time order, at most 7936 decoded bytes); no
// conversion writes past its buffer.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "core/moviefile/movie_atom_reader.h"
#include "core/moviefile/sound_track.h"
#include "core/sound/ima4_decoder.h"
#include "core/sound/rate_conversion.h"
#include "core/sound/sample_conversion.h"
#include "core/sound/sound_formats.h"

namespace {

namespace mf = movielib::core::moviefile;
namespace snd = movielib::core::sound;

// Runs one piece through the conversions, with ima and converter shared across a track's pieces so
// their state carries from piece to piece. The data is first decoded if it is IMA4. Then, for each
// of four destination formats, a fresh copy is decimated, converted with volume, reversed and
// expanded, and any step that reports more than its buffer holds traps.
void Convert(std::span<const std::uint8_t> stored, const mf::SoundTrack& track, const mf::SoundChunk& piece,
             snd::ImaState& ima, snd::RateConverter& converter) {
  const mf::SoundShape shape = track.Shape();
  std::vector<std::uint8_t> data(stored.begin(), stored.end());
  snd::FormatCode src = snd::FormatCodeOf(shape.sampleBits, shape.channels);
  // Twos-complement sources are marked signed and big-endian; every other stored format is marked
  // big-endian only.
  std::uint32_t flags = shape.format == snd::kFormatTwos ? snd::kSignedSource | snd::kBigEndianSource
                                                         : snd::kBigEndianSource;
  if (shape.format == snd::kFormatIma4) {
    // Rounds up to whole 64-sample packets: 100 samples give 2 packets.
    const std::size_t packets = (piece.sampleCount + 63) / 64;
    // Each packet needs 34 stored bytes per channel, so 2 stereo packets need 136 bytes. A shorter
    // piece is skipped rather than handed to the decoder.
    if (data.size() < packets * 34 * shape.channels) return;
    // Each packet decodes to 64 two-byte samples per channel: 2 stereo packets give 512 bytes.
    std::vector<std::uint8_t> decoded(packets * 64 * 2 * shape.channels);
    snd::DecodeIma4(ima, shape.channels, data.data(), packets, decoded.data(), true);
    data = std::move(decoded);
    // Decoded samples are signed in native order, so the big-endian flag is dropped.
    flags = snd::kSignedSource;
  }
  const std::uint32_t frameBytes = snd::FrameBytesOf(src);
  for (const snd::FormatCode dst : {snd::FormatCode{0}, snd::FormatCode{1}, snd::FormatCode{2}, snd::FormatCode{3}}) {
    std::vector<std::uint8_t> out = data;
    // Decimates at two thirds of kRatioOne, the converter keeping its position across calls.
    const std::size_t kept = snd::DecimateSoundFrames(out.data(), out.size() / frameBytes, frameBytes,
                                                      snd::kRatioOne * 2 / 3, converter);
    if (kept * frameBytes > out.size()) __builtin_trap();
    out.resize(kept * frameBytes);
    const snd::VolumeTable volume = snd::Is16Bit(dst) ? snd::BuildVolumeTable16(-32768) : snd::BuildVolumeTable8(100);
    const std::size_t bytes = snd::ConvertSoundSamples(out.data(), out.size(), &volume, flags | snd::kApplyVolume, src, dst);
    if (bytes > out.size()) __builtin_trap();
    out.resize(bytes);
    // A byte count equal to what decimation kept is taken to mean the samples stayed in the source
    // format; any other count means they are now in dst.
    const snd::FormatCode now = bytes == kept * frameBytes ? src : dst;
    snd::ReverseSoundFrames(out.data(), out.size(), snd::FrameBytesOf(now));
    const std::size_t frames = out.size() / snd::FrameBytesOf(now);
    // Expanding by five halves of kRatioOne; ExpandedFrameCapacity sizes the output, and a
    // returned count above it traps.
    const std::int32_t step = snd::kRatioOne * 5 / 2;
    const std::size_t capacity = snd::ExpandedFrameCapacity(frames, step);
    std::vector<std::uint8_t> expanded(capacity * snd::FrameBytesOf(now));
    if (snd::ExpandSoundFrames(out.data(), frames, expanded.data(), capacity, now, step, converter) > capacity)
      __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  mf::MemoryMovieData file(std::span(data, size));
  mf::MovieAtomContents contents;
  if (mf::ReadMovieAtoms(file, 0, {}, &contents) != 0) return 0;
  for (const mf::TrackCandidate& candidate : contents.sounds) {
    std::vector<std::uint8_t> atoms(candidate.trackAtoms.begin(), candidate.trackAtoms.end());
    mf::SoundTrack track;
    if (mf::ReadSoundTrack(atoms, contents.header.timeScale, &track) != 0) continue;
    const mf::SoundShape shape = track.Shape();
    snd::ImaState ima;
    snd::RateConverter converter;
    // Starting at INT32_MIN lets the first piece pass the time-order check whatever its start.
    std::int32_t last = INT32_MIN;
    std::size_t converted = 0;
    for (const mf::SoundChunk& piece : track.chunks) {
      // Pieces must come in nondecreasing start time, and none may decode to more than
      // kMaxSoundPieceBytes.
      if (piece.startTime < last || shape.DecodedBytes(piece.sampleCount) > mf::kMaxSoundPieceBytes) __builtin_trap();
      last = piece.startTime;
      const std::uint64_t stored = shape.StoredBytes(piece.sampleCount);
      // Silent pieces and pieces whose stored bytes run past the input are skipped. The counter
      // only advances for pieces past those tests, so at most 64 pieces per track are converted.
      if (piece.fileOffset == mf::kSilentSoundChunk || piece.fileOffset + stored > size || converted++ >= 64) continue;
      Convert(std::span(data + piece.fileOffset, stored), track, piece, ima, converter);
    }
  }
  return 0;
}
