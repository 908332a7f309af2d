// MPEGSYST.CVC: the MPEG-1 system stream decoder, one "mpeg" "syst"
// component. Each instance plays one stream: it takes a stream whose first
// picture it can decode (or that has sound), reads it through the library's
// read procedure, and draws and sounds it as the library's calls direct.
#include <atomic>
#include <memory>
#include <new>

#include "cincore/mpeg_decoder_calls.h"
#include "cinreg/component_declaration.h"
#include "cinreg/instance_storage.h"
#include "cinreg/registry_calls.h"
#include "stream_player.h"

namespace mpeg_component {
namespace {

constexpr std::int32_t kVersion = 0x00010000;
constexpr std::int32_t kErrParameter = -50;
constexpr std::int32_t kErrNoMemory = -108;
constexpr std::int32_t kErrRefused = -2008;

std::atomic<CinEntryProc> gRegistry{nullptr};

struct Instance {
  std::unique_ptr<StreamPlayer> player;  // once a stream is taken
};

std::int32_t OpenStream(Instance& state, const CinMpegOpenStreamArgs& args) {
  if (args.stream == nullptr || args.read == nullptr || args.stream->tag != CIN_MPEG_STREAM_TAG || state.player)
    return kErrParameter;
  auto player = std::make_unique<StreamPlayer>(*args.stream, args.read);
  if (!player->Playable()) return kErrRefused;
  state.player = std::move(player);
  return 0;
}

bool Answers(std::int32_t selector) {
  switch (selector) {
    case kCinOpen:
    case kCinClose:
    case kCinCanDo:
    case kCinVersion:
      return true;
    default:
      return selector >= kMpegDecoderTask && selector <= kMpegDecoderSetWindow;
  }
}

std::int32_t Entry(std::uint16_t, std::int16_t selector, std::uintptr_t target, void* args) {
  switch (selector) {
    case kCinOpen:
      return cinreg::KeepInstanceStorage(gRegistry, static_cast<ComponentInstance>(target), new (std::nothrow) Instance,
                                         kErrNoMemory);
    case kCinClose: return cinreg::DeleteInstanceStorage<Instance>(gRegistry, static_cast<ComponentInstance>(target));
    case kCinCanDo: {
      const auto* asked = static_cast<const CinCanDoArgs*>(args);
      return asked != nullptr && Answers(asked->selector) ? 1 : 0;
    }
    case kCinVersion: return kVersion;
    default: break;
  }
  auto* state = reinterpret_cast<Instance*>(target);
  if (state == nullptr || args == nullptr) return kErrParameter;
  if (selector == kMpegDecoderOpenStream) return OpenStream(*state, *static_cast<CinMpegOpenStreamArgs*>(args));
  StreamPlayer* player = state->player.get();
  if (player == nullptr) return kErrParameter;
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
      player->GoToTime(std::uint64_t{time->high} << 32 | time->low);
      return 0;
    }
    case kMpegDecoderSetVolume: player->SetVolume(static_cast<std::int16_t>(value())); return 0;
    case kMpegDecoderSetFlag: player->SetFlag(value()); return 0;
    case kMpegDecoderGetFrame: {
      const auto* frame = static_cast<CinMpegFrameArgs*>(args);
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

void ReceiveRegistryEntry(CinEntryProc entry) { gRegistry = entry; }

const ComponentDescriptor kComponents[] = {
    {CIN_MPEG_DECODER_TYPE, CIN_MPEG_SYSTEM_SUBTYPE, CIN_FOUR_CC('p', 'm', 'r', 'n'), 0, 0, &Entry, {}},
};

}  // namespace
}  // namespace mpeg_component

CIN_DECLARE_COMPONENTS(mpeg_component::kComponents, nullptr, &mpeg_component::ReceiveRegistryEntry)
