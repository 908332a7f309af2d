// Converting a buffer read from the file into what the output plays: IMA4
// decoded, frames dropped for a faster rate, samples signed, swapped,
// mixed down, cut to 8 bits and scaled by the volume, frames reversed for
// backward play, and frames inserted for a slower rate.
#include <algorithm>

#include "core/moviefile/sound_chunk.h"
#include "core/sound/ima4_decoder.h"
#include "core/sound/rate_conversion.h"
#include "core/sound/sample_conversion.h"
#include "core/sound/sound_formats.h"
#include "sound/sound_media.h"

namespace cincore {
namespace {

namespace mf = movielib::core::moviefile;
namespace snd = movielib::core::sound;

// A buffer that shrank this much is made smaller, so pooled memory is not
// held for samples that are gone.
constexpr std::uint32_t kShrinkBytes = 8192;

}  // namespace

void SoundMedia::ConvertSoundBlock(SoundBufferHeader& header, bool prepare) {
  if (!header.block) return;
  if (!header.block->converted) {
    SoundBlock* block = header.block.get();
    std::uint32_t flags = snd::kBigEndianSource;
    snd::FormatCode src = snd::FormatCodeOf(block->sampleBits, block->channels);
    const snd::FormatCode dst = snd::FormatCodeOf(outBits, outChannels);
    block->referenceBytes = block->byteCount;

    if (block->fileOffset == mf::kSilentSoundChunk) {
      snd::FillSoundSilence(block->Data(), block->byteCount, src);
      if (!snd::Is16Bit(src)) block->format = snd::kFormatRaw;
    }

    if (block->format == snd::kFormatIma4) {
      flags = snd::kSignedSource;
      const std::uint32_t packets = (block->sampleCount + 63) / 64;
      std::uint32_t decoded = (packets * 64 * 2) << (block->channels - 1);
      if (outBits == 8) decoded /= 2;
      std::unique_ptr<SoundBlock> into = blocks.Get(decoded);
      if (!into) {
        blocks.Release(std::move(header.block));
        return;
      }
      into->CopyFieldsFrom(*block);
      into->byteCount = into->referenceBytes = decoded;
      snd::DecodeIma4(imaState, block->channels, block->Data(), packets, into->Data(), outBits == 16);
      if (outBits == 8) {
        into->sampleBits = 8;
        src = snd::FormatCodeOf(8, into->channels);
      }
      blocks.Release(std::move(header.block));
      header.block = std::move(into);
      block = header.block.get();
    }

    if (chunkStep < snd::kRatioOne) {
      const std::uint32_t frameBytes = block->FrameBytes();
      if (frameBytes != 0) {
        const std::size_t kept =
            snd::DecimateSoundFrames(block->Data(), block->byteCount / frameBytes, frameBytes, chunkStep, converter);
        block->sampleCount = static_cast<std::uint32_t>(kept);
        block->byteCount = static_cast<std::uint32_t>(kept * frameBytes);
      }
    }
    if (block->byteCount == 0) return;

    if (block->format == snd::kFormatAvi && block->sampleBits == 16)
      flags = (flags & ~snd::kBigEndianSource) | snd::kSignedSource;
    if (block->format == snd::kFormatTwos) flags |= snd::kSignedSource;
    if (!hardwareVolume && block->bakedVolume != volume) flags |= snd::kApplyVolume;
    if (src != dst || flags != 0) {
      block->byteCount = static_cast<std::uint32_t>(
          snd::ConvertSoundSamples(block->Data(), block->byteCount, &volumeTable, flags, src, dst));
      block->sampleBits = outBits;
      block->channels = outChannels;
    }
    block->format = snd::kFormatRaw;
    block->bakedVolume = static_cast<std::uint16_t>(volume);

    if (forward != block->dataForward) {
      const std::uint32_t frameBytes = block->FrameBytes();
      if (frameBytes == 1 || frameBytes == 2 || frameBytes == 4)
        snd::ReverseSoundFrames(block->Data(), block->byteCount, frameBytes);
      block->dataForward = !block->dataForward;
    }

    // The trim of a buffer is counted in source frames, so the reference
    // stays the source's bytes: an expanded buffer's trim grows with it.
    if (chunkStep > snd::kRatioOne) {
      const std::uint32_t frameBytes = std::max<std::uint32_t>(block->FrameBytes(), 1);
      const std::size_t frames = block->byteCount / frameBytes;
      const std::size_t capacity = snd::ExpandedFrameCapacity(frames, chunkStep);
      std::unique_ptr<SoundBlock> into = blocks.Get(capacity * frameBytes);
      if (!into) {
        blocks.Release(std::move(header.block));
        return;
      }
      into->CopyFieldsFrom(*block);
      const std::size_t written =
          snd::ExpandSoundFrames(block->Data(), frames, into->Data(), capacity,
                                 snd::FormatCodeOf(block->sampleBits, block->channels), chunkStep, converter);
      into->sampleCount = static_cast<std::uint32_t>(written);
      into->byteCount = static_cast<std::uint32_t>(written * frameBytes);
      blocks.Release(std::move(header.block));
      header.block = std::move(into);
      block = header.block.get();
    }

    if (block->referenceBytes >= block->byteCount + kShrinkBytes && !blocks.Shrink(header.block)) return;
    header.block->converted = true;
  }
  if (prepare) PrepareHeader(header);
}

}  // namespace cincore
