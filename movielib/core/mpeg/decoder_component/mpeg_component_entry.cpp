// MPEGSYST.CVC: the MPEG-1 system stream decoder, one "mpeg" "syst"
// component. Each instance plays one stream: it takes a stream whose first
// picture it can decode (or that has sound), reads it through the library's
// read procedure, and draws and sounds it as the library's calls direct.
#include <memory>

#include "cincore/mpeg_decoder_calls.h"
#include "cinreg/component_declaration.h"
#include "cinreg/component_entry.h"
#include "stream_player.h"

namespace mpeg_component {
namespace {

constexpr std::int32_t kVersion = 0x00010000;
constexpr std::int32_t kErrParameter = -50;
constexpr std::int32_t kErrNoMemory = -108;
constexpr std::int32_t kErrRefused = -2008;

// Each component instance holds at most one player, and holds none until OpenStream succeeds.
struct Instance {
  std::unique_ptr<StreamPlayer> player;  // once a stream is taken
};

std::int32_t OpenStream(Instance& state, const CinMpegOpenStreamArgs& args) {
  // A second open on an instance that already plays a stream is refused.
  if (args.stream == nullptr || args.read == nullptr || args.stream->tag != CIN_MPEG_STREAM_TAG || state.player)
    return kErrParameter;
  auto player = std::make_unique<StreamPlayer>(*args.stream, args.read);
  // An unplayable stream's player is dropped here, so the instance stays empty and a later open
  // may try another stream.
  if (!player->Playable()) return kErrRefused;
  state.player = std::move(player);
  return 0;
}

// Every selector but the stream's opening needs a stream taken.
std::int32_t CallPlayer(Instance& state, std::int16_t selector, void* args) {
  // Checked once for every selector, so each case below may read args without its own null check.
  if (args == nullptr) return kErrParameter;
  if (selector == kMpegDecoderOpenStream) return OpenStream(state, *static_cast<CinMpegOpenStreamArgs*>(args));
  StreamPlayer* player = state.player.get();
  if (player == nullptr) return kErrParameter;
  // Reads args as CinMpegValueArgs only when called, so cases that use another argument type never
  // read it this way.
  const auto value = [&] { return static_cast<CinMpegValueArgs*>(args)->value; };
  switch (selector) {
    case kMpegDecoderTask: player->Task(); return 0;
    case kMpegDecoderSetActive: player->SetActive(value() != 0); return 0;
    case kMpegDecoderSetRate: player->SetRate(value()); return 0;
    case kMpegDecoderSetRect: {
      const auto* rect = static_cast<CinMpegRectArgs*>(args)->rect;
      return rect != nullptr ? player->SetRect(*rect) : kErrParameter;
    }
    case kMpegDecoderGoToTime: {
      const auto* time = static_cast<CinMpegTimeArgs*>(args);
      // The time comes as two 32-bit halves: high 1 and low 5 give 0x100000005.
      player->GoToTime(std::uint64_t{time->high} << 32 | time->low);
      return 0;
    }
    case kMpegDecoderSetVolume: player->SetVolume(static_cast<std::int16_t>(value())); return 0;
    case kMpegDecoderSetFlag: player->SetFlag(value()); return 0;
    case kMpegDecoderGetFrame: {
      const auto* frame = static_cast<CinMpegFrameArgs*>(args);
      // GetFrame's own result goes back to the caller unchanged, unlike most cases here, which
      // always return 0.
      return player->GetFrame(std::uint64_t{frame->high} << 32 | frame->low, frame->buffer, frame->bufferSize);
    }
    case kMpegDecoderSetWindow: {
      const auto* window = static_cast<CinMpegWindowArgs*>(args);
      player->SetWindow(static_cast<HWND>(window->window), static_cast<HBRUSH>(window->brush));
      return 0;
    }
    default: return kErrParameter;
  }
}

struct Component {
  using Instance = mpeg_component::Instance;
  static constexpr std::int32_t kVersion = mpeg_component::kVersion;
  static constexpr std::int32_t kErrParameter = mpeg_component::kErrParameter;
  static constexpr std::int32_t kErrNoMemory = mpeg_component::kErrNoMemory;
  // Claims every selector from kMpegDecoderTask to kMpegDecoderSetWindow inclusive; CallPlayer's
  // default gives kErrParameter to any of them it has no case for.
  static bool Answers(std::int32_t selector) {
    return selector >= kMpegDecoderTask && selector <= kMpegDecoderSetWindow;
  }
  static constexpr auto Call = &CallPlayer;
};
using Entry = cinreg::ComponentEntry<Component>;

// A single descriptor registers this decoder under the MPEG decoder type and system subtype,
// entered through Entry::Entry.
const ComponentDescriptor kComponents[] = {
    {CIN_MPEG_DECODER_TYPE, CIN_MPEG_SYSTEM_SUBTYPE, CIN_FOUR_CC('p', 'm', 'r', 'n'), 0, 0, &Entry::Entry<>, {}},
};

}  // namespace
}  // namespace mpeg_component

// Declares the descriptor table to the library, with the entry's ReceiveRegistryEntry taking the
// registry's entry.
CIN_DECLARE_COMPONENTS(mpeg_component::kComponents, nullptr, &mpeg_component::Entry::ReceiveRegistryEntry)
