// Rendering a mixing channel's queue into a span of the output ring.
#include <algorithm>
#include <cstring>

#include "audio/mixer/mixer_device.h"
#include "audio/mixer/mixing_channel.h"

namespace vorlak::audio::mixer {

bool MixingChannel::Render(Frame position, std::uint8_t* dest, std::uint32_t frames, bool firstWriter) {
  if (paused_ || !scheduled_ || head_ == nullptr || dest == nullptr || frames == 0) return false;
  const std::uint32_t frameBytes = device_.format().wf.nBlockAlign;
  bool wrote = false;
  // Moves past frames the channel has nothing for; a first writer
  // silences them.
  const auto skip = [&](std::uint32_t count) {
    if (firstWriter) {
      WriteSilence(dest, count);
      wrote = true;
    }
    position += count;
    dest += std::size_t{count} * frameBytes;
    frames -= count;
  };

  MixBuffer* buffer = Covering(position);
  while (frames > 0) {
    if (buffer == nullptr) {
      skip(frames);
      break;
    }
    if (position < buffer->start) {
      skip(static_cast<std::uint32_t>(std::min<Frame>(frames, buffer->start - position)));
      continue;
    }
    const Frame base = buffer->PassBase(position);
    if (position < base) {
      skip(static_cast<std::uint32_t>(std::min<Frame>(frames, base - position)));
      continue;
    }
    const Frame offset = position - base;
    const auto count = static_cast<std::uint32_t>(std::clamp<Frame>(buffer->length - offset, 0, frames));
    if (count > 0) {
      RenderSpan(*buffer, offset, dest, count, firstWriter);
      wrote = true;
      position += count;
      dest += std::size_t{count} * frameBytes;
      frames -= count;
    }
    if (frames == 0) break;
    // The end of a pass: back to the loop's first buffer while passes
    // remain, else on to the next buffer.
    buffer = buffer->closesLoop && buffer->end > position ? buffer->loopBegin : buffer->next;
  }
  return wrote;
}

void MixingChannel::RenderSpan(const MixBuffer& buffer, Frame offset, std::uint8_t* dest, std::uint32_t frames,
                               bool firstWriter) const {
  // A span that starts part-way through the repeats of a source frame first
  // finishes those repeats, so that the following frames fall where a
  // render of the whole buffer at once would put them (exactly so for
  // whole-number steps): where spans begin does not change the sound.
  const Frame sourceFrame = OutputToFrames(offset);
  const Frame nextFrameAt = ((sourceFrame + 1) * step_) >> 16;
  const auto lead = static_cast<std::uint32_t>(std::clamp<Frame>(nextFrameAt - offset, 0, frames));
  if (step_ > kUnityStep && lead > 0 && lead < frames) {
    RenderRoutes(buffer, sourceFrame, dest, lead, firstWriter);
    RenderRoutes(buffer, sourceFrame + 1, dest + std::size_t{lead} * device_.format().wf.nBlockAlign, frames - lead,
                 firstWriter);
    return;
  }
  RenderRoutes(buffer, sourceFrame, dest, frames, firstWriter);
}

void MixingChannel::RenderRoutes(const MixBuffer& buffer, Frame sourceFrame, std::uint8_t* dest,
                                 std::uint32_t frames, bool firstWriter) const {
  const std::uint8_t* source = buffer.data + sourceFrame * format_.wf.nBlockAlign;
  for (int r = 0; r < routes_.count; ++r) {
    const MixRoute& route = routes_.route[r];
    if (firstWriter) {
      route.store(dest + route.storeOffset, source + route.sourceOffset, frames, route.destStep, route.sourceStep,
                  step_, route.gain, route.unity, route.table);
    } else if (route.gain != 0) {
      route.mix(dest + route.mixOffset, source + route.sourceOffset, frames, route.destStep, route.sourceStep,
                step_, route.gain, route.unity, route.table);
    }
  }
}

void MixingChannel::WriteSilence(std::uint8_t* dest, std::uint32_t frames) const {
  const PCMWAVEFORMAT& output = device_.format();
  std::memset(dest, output.wBitsPerSample == 8 ? 128 : 0, std::size_t{frames} * output.wf.nBlockAlign);
}

}  // namespace vorlak::audio::mixer
