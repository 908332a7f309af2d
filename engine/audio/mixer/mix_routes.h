// How one channel's source reaches the output: one route per output (or
// source) channel, each with the kernel that adds, the kernel that stores
// for the first writer, where it reads and writes within a frame, and the
// gain (16-bit sources) or translation table (8-bit reads) it applies.
#pragma once

#include <cstdint>

#include "audio/mixer/mix_kernels.h"
#include "win/winmm.h"

namespace vorlak::audio::mixer {

struct MixRoute {
  MixKernel mix = nullptr;
  MixKernel store = nullptr;
  std::uint32_t mixOffset = 0;    // bytes within an output frame
  std::uint32_t storeOffset = 0;
  std::uint32_t sourceOffset = 0;  // bytes within a source frame
  std::uint32_t destStep = 0;      // the output frame size
  std::uint32_t sourceStep = 0;    // the source block align
  std::int32_t gain = 0;           // 16.16
  std::uint8_t table[256] = {};
  std::uint32_t unity = 0;         // the table is the identity
};

struct MixRoutes {
  int count = 0;  // max(source channels, output channels)
  MixRoute route[2];
};

// Kernels, offsets and steps for a source format (PCM, 1 or 2 channels, 8 or
// 16 bits) on an output format, with the open flags' sample order and
// channel exchange.
void BuildRoutes(MixRoutes& routes, const PCMWAVEFORMAT& source, const PCMWAVEFORMAT& output, std::uint32_t flags,
                 const MixKernelTable& kernels);

// Per-route gains (the left and right volume share out the gain over two
// routes; one route takes the gain alone) and the translation tables that
// apply them to 8-bit reads.
void SetRouteGains(MixRoutes& routes, std::int32_t gain, std::uint32_t volume, std::uint16_t sourceBits);

}  // namespace vorlak::audio::mixer
