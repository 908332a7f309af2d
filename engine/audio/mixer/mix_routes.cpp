#include "audio/mixer/mix_routes.h"

#include <algorithm>
#include <utility>

#include "audio/mixer/mixer_channel.h"
#include "os/math/fixed.h"

namespace vorlak::audio::mixer {
namespace {

// Kernels for one kind of read: 8-bit output, 16-bit output from 16-bit or
// from 8-bit sources.
struct KernelPair {
  MixKernel add;
  MixKernel copy;
};

KernelPair PairFor(const MixKernelTable& kernels, std::uint16_t outputBits, std::uint16_t sourceBits,
                   bool nativeOrder) {
  const MixKernel* k = kernels.kernels;
  if (outputBits == 8) return {k[kMixAdd8], k[kMixCopy8]};
  if (sourceBits == 8) return {k[kMixAdd8To16], k[kMixCopy8To16]};
  return nativeOrder ? KernelPair{k[kMixAdd16], k[kMixCopy16]} : KernelPair{k[kMixAdd16Big], k[kMixCopy16Big]};
}

std::uint8_t TableEntry(int index, std::int32_t gain, std::uint16_t sourceBits) {
  // An 8-bit source is unsigned around 128; a 16-bit one is read through its
  // signed high byte.
  const std::int64_t sample = sourceBits == 8 ? index - 128 : static_cast<std::int8_t>(index);
  const std::int64_t scaled = (sample * gain) >> 16;
  return static_cast<std::uint8_t>(std::clamp<std::int64_t>(scaled, -128, 127) + 128);
}

}  // namespace

void BuildRoutes(MixRoutes& routes, const PCMWAVEFORMAT& source, const PCMWAVEFORMAT& output, std::uint32_t flags,
                 const MixKernelTable& kernels) {
  const std::uint16_t sourceChannels = source.wf.nChannels;
  const std::uint16_t outputChannels = output.wf.nChannels;
  const std::uint16_t sourceBits = source.wBitsPerSample;
  const std::uint16_t outputBits = output.wBitsPerSample;
  const bool nativeOrder = (flags & kMixNativeOrder) != 0;
  const KernelPair pair = PairFor(kernels, outputBits, sourceBits, nativeOrder);
  const std::uint32_t outputSampleBytes = outputBits / 8;
  // Where one source channel starts within its frame, for the kind of read.
  std::uint32_t sourceChannelBytes = sourceBits / 8;
  std::uint32_t readOffset = 0;
  if (outputBits == 8 && sourceBits == 16 && nativeOrder) readOffset = 1;  // the high byte

  routes.count = std::max<int>(sourceChannels, outputChannels);
  for (int i = 0; i < routes.count; ++i) {
    MixRoute& route = routes.route[i];
    const std::uint32_t destOffset = outputChannels == 1 ? 0 : i * outputSampleBytes;
    route.mix = pair.add;
    // A stereo source on a mono output: the second route adds into the
    // sample the first stored.
    route.store = (sourceChannels == 2 && outputChannels == 1 && i == 1) ? pair.add : pair.copy;
    route.mixOffset = destOffset;
    route.storeOffset = destOffset;
    route.sourceOffset = (sourceChannels == 1 ? 0 : i * sourceChannelBytes) + readOffset;
    route.destStep = output.wf.nBlockAlign;
    route.sourceStep = source.wf.nBlockAlign;
  }
  if ((flags & kMixSwapChannels) != 0 && sourceChannels == 2)
    std::swap(routes.route[0].sourceOffset, routes.route[1].sourceOffset);
}

void SetRouteGains(MixRoutes& routes, std::int32_t gain, std::uint32_t volume, std::uint16_t sourceBits) {
  if (routes.count == 1) {
    // A mono source on a mono output: its left and right volumes (a game
    // sound's pan) have no side to send it to, so the gain alone scales it.
    routes.route[0].gain = gain;
  } else {
    routes.route[0].gain = fixedMultiply(gain, fixedDivide(static_cast<std::int32_t>(volume & 0xFFFF), 0xFFFF));
    routes.route[1].gain = fixedMultiply(gain, fixedDivide(static_cast<std::int32_t>(volume >> 16), 0xFFFF));
  }
  for (int r = 0; r < routes.count; ++r) {
    MixRoute& route = routes.route[r];
    bool identity = true;
    for (int i = 0; i < 256; ++i) {
      route.table[i] = TableEntry(i, route.gain, sourceBits);
      identity = identity && route.table[i] == i;
    }
    route.unity = identity ? 1 : 0;
  }
}

}  // namespace vorlak::audio::mixer
