// Music track samples and description headers: every event's kind and
// length comes from the data. The walk must stay inside the words, every
// word sent must be a whole channel message or a stamp, and the parts the
// header binds must name instruments or none.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "music/music_channels.h"
#include "music/music_events.h"
#include "platform/byte_fields.h"

namespace {

using namespace cincore::music;

class CheckingSink final : public StampedSink {
 public:
  void Insert(std::uint32_t clockMs, std::uint32_t word) override {
    if ((word & kStampBit) != 0) {
      if ((word & ~kStampBit) != (clockMs & ~kStampBit)) __builtin_trap();
      return;
    }
    const std::uint32_t status = word & 0xFF;
    if (status < 0x80 || status >= 0xF0 || (word & 0xFF808000u) != 0) __builtin_trap();
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint32_t> words(size / 4);
  for (std::size_t i = 0; i < words.size(); ++i) {
    words[i] = platform::LoadBigEndianU32(data + 4 * i);
  }
  PartTable parts;
  BindParts(words, parts);
  for (const std::uint8_t code : parts) {
    if (code != kNoInstrument && code > 174) __builtin_trap();
  }
  // The words again as a sample, played on both ranges with every part bound.
  ChannelAssigner channels;
  CheckingSink sink;
  std::uint32_t clock = 0;
  for (std::size_t at = 0; at < words.size();) {
    const MusicEvent event = DecodeEvent(words, at);
    if (event.words == 0 || event.words > words.size() - at) __builtin_trap();
    const auto code = static_cast<std::uint8_t>(event.part % 175);
    switch (event.kind) {
      case EventKind::kRest:
        clock += event.duration;
        break;
      case EventKind::kNote:
      case EventKind::kExtendedNote:
        channels.Note(sink, kBaseRange | kExtendedRange, code, clock, clock + event.duration, event.pitch & 0x7F,
                      event.pitch > 128 ? event.pitch & 0xFF : 0, event.velocity);
        break;
      case EventKind::kController:
      case EventKind::kExtendedController:
        channels.Controller(sink, kBaseRange | kExtendedRange, code, clock, event.controller, event.value);
        break;
      default:
        break;
    }
    at += event.words;
  }
  return 0;
}
