// A channel that mixes: its buffers are placed on its mixer device's
// timeline (output frames) and rendered into the device's ring at the
// channel's own playback rate, gain and left-right volume. Every change of
// the queue, the routes or the schedule happens under the driver's lock,
// which the feeder also holds while it calls Render and Advance.
#pragma once

#include <cstdint>
#include <optional>

#include "audio/mixer/mix_buffer.h"
#include "audio/mixer/mix_routes.h"
#include "audio/mixer/mixer_channel.h"

namespace vorlak::audio::mixer {

class MixerDevice;

class MixingChannel final : public MixerChannel {
 public:
  // Attaches itself at the end of the device's channels.
  explicit MixingChannel(MixerDevice& device);
  ~MixingChannel() override;

  MMRESULT Open(const PCMWAVEFORMAT& format, DWORD_PTR callback, DWORD_PTR instance, DWORD flags) override;
  MMRESULT BreakLoop() override;
  MMRESULT Close() override;
  MMRESULT GetVolume(DWORD* volume) override;
  MMRESULT GetID(UINT* deviceId) override;
  MMRESULT GetPitch(DWORD* pitch) override;
  MMRESULT GetPlaybackRate(DWORD* rate) override;
  MMRESULT GetPosition(MMTIME* time, UINT size) override;
  MMRESULT GetGain(DWORD* gain) override;
  MMRESULT Pause() override;
  MMRESULT PrepareHeader(WAVEHDR* header, UINT size) override;
  MMRESULT Reset() override;
  MMRESULT Restart() override;
  MMRESULT SetVolume(DWORD volume) override;
  MMRESULT SetPitch(DWORD pitch) override;
  MMRESULT SetPlaybackRate(DWORD rate) override;
  MMRESULT SetGain(DWORD gain) override;
  MMRESULT UnprepareHeader(WAVEHDR* header, UINT size) override;
  MMRESULT Write(WAVEHDR* header, UINT size) override;

  // Called by the device with the driver's lock held. Render mixes the
  // channel's sound for output frames [position, position + frames) into
  // the destination; a first writer stores (and writes silence where the
  // channel has nothing), a later one adds. Returns whether it wrote.
  bool Render(Frame position, std::uint8_t* dest, std::uint32_t frames, bool firstWriter);
  // Completes the buffers played by the play position and counts loop passes.
  void Advance(Frame play);
  // While the channel plays: the first position past the play position at
  // which a buffer of its ends (it completes) or a pass of a loop ends (the
  // pass is told), on the device's timeline.
  std::optional<Frame> NextBufferEvent(Frame play) const;
  // Remixing: a waiting channel with sound queued starts at the position.
  bool WaitsForRemix() const { return head_ != nullptr && !paused_ && !scheduled_; }
  void ScheduleAt(Frame start);

  MixerDevice& device() const { return device_; }
  // Two routes (the left and right volumes apply), or one for a mono source
  // on a mono output. Fixed by the formats once open.
  int RouteCount() const;

 private:
  bool queued() const { return head_ != nullptr; }
  MMRESULT FindLoopBegin(MixBuffer& last, MixBuffer** begin) const;
  void CloseLoop(MixBuffer& begin, MixBuffer& last);
  void Append(MixBuffer& buffer, Frame play, Frame write);
  void MoveTimeline(Frame headStart);
  void LayOut(Frame headStart);
  Frame NewOffsetAt(Frame position, std::uint32_t oldStep) const;
  MixBuffer* Covering(Frame position) const;
  void Complete(MixBuffer& buffer, bool countPasses);
  void CountPasses(MixBuffer& buffer, std::uint32_t passes);
  void RenderSpan(const MixBuffer& buffer, Frame offset, std::uint8_t* dest, std::uint32_t frames,
                  bool firstWriter) const;
  void RenderRoutes(const MixBuffer& buffer, Frame sourceFrame, std::uint8_t* dest, std::uint32_t frames,
                    bool firstWriter) const;
  void WriteSilence(std::uint8_t* dest, std::uint32_t frames) const;
  void ApplyGain();
  // After a change of what the channel renders: the device renders again
  // from its write position, or waits for the next remix.
  void RerenderQueued();
  // Wide enough for any buffer length at any step.
  Frame FramesToOutput(Frame frames) const { return static_cast<Frame>(static_cast<__int128>(frames) * step_ >> 16); }
  Frame OutputToFrames(Frame output) const {
    return static_cast<Frame>((static_cast<__int128>(output) << 16) / step_);
  }

  MixerDevice& device_;
  PCMWAVEFORMAT format_{};
  MixBuffer* head_ = nullptr;
  MixBuffer* tail_ = nullptr;
  Frame completed_ = 0;  // source frames of completed buffers and loop passes
  Frame position_ = 0;   // completed plus the source frames played of the current buffer
  DWORD volume_ = 0;
  std::int32_t gain_ = 0;
  std::uint32_t step_ = kUnityStep;  // output frames per source frame, 16.16
  std::int32_t rate_ = 0;
  bool scheduled_ = false;
  bool paused_ = false;
  Frame pauseOffset_ = 0;
  MixRoutes routes_;
};

}  // namespace vorlak::audio::mixer
