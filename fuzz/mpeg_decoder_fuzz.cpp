// The MPEG decoder component's stream intake: any bytes as a system stream,
// its video packets through libmpeg2 and its audio packets through
// libmpg123, as MPEGSYST.CVC takes them. Damaged packets and cut pictures
// are skipped; nothing may crash or read outside the input, and the walk
// ends.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "kept_picture.h"
#include "picture_decoder.h"
#include "picture_pixels.h"
#include "sound_decoder.h"
#include "system_demux.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace mpeg_component;
  // Big inputs decode no differently, only slower.
  if (size > 512 * 1024) return 0;
  const StreamReader reader = [&](std::uint32_t offset, void* buffer, std::uint32_t count) {
    if (offset > size || count > size - offset) return false;
    std::memcpy(buffer, data + offset, count);
    return true;
  };
  const auto streamSize = static_cast<std::uint32_t>(size);
  {
    SystemDemux demux(reader, streamSize, PacketKind::kVideo);
    PictureDecoder decoder;
    std::size_t pictures = 0;
    KeptPicture kept;
    std::vector<std::uint8_t> pixels;
    const auto sink = [&](const PicturePlanes& planes) {
      if (++pictures % 8 != 1) return;  // converting every picture teaches nothing more
      // Kept as the player keeps it, and converted as it is drawn, from the
      // decoder's own planes: to a 16-bit format and to a 32-bit one in turn.
      kept.CopyFrom(planes);
      const ScreenFormat format = pictures % 16 == 1 ? ScreenFormat{16, 0x7C00, 0x03E0, 0x001F} : ScreenFormat{};
      PlanesToPixels(planes, format, &pixels);
    };
    while (auto payload = demux.Next()) decoder.Feed(payload->bytes.data(), payload->bytes.size(), sink);
    decoder.Finish(sink);
  }
  {
    // The rate the first frame header names, as the scan would find it.
    static constexpr long kRates[4] = {44100, 48000, 32000, 44100};
    long rate = 44100;
    SystemDemux probe(reader, streamSize, PacketKind::kAudio);
    if (auto first = probe.Next(); first && first->bytes.size() >= 4 && first->bytes[0] == 0xFF)
      rate = kRates[first->bytes[2] >> 2 & 3];
    SystemDemux demux(reader, streamSize, PacketKind::kAudio);
    SoundDecoder decoder(rate);
    std::vector<std::int16_t> samples;
    while (auto payload = demux.Next()) {
      decoder.Feed(payload->bytes.data(), payload->bytes.size(), &samples);
      samples.clear();
    }
  }
  return 0;
}
