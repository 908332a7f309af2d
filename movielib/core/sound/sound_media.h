// A sound track's medium: its pieces, its place in the movie's time, and
// the output it plays through. The medium keeps a queue of converted
// buffers written ahead of the movie's clock to a waveOut output; the clock
// drives the sound, never the other way round. Of a movie's sound media
// only the first enabled one in chain order holds an output.
//
// Every operation runs on the movie's owner thread under the library's
// lock. The output's completion callback runs on the layer's callback
// thread and touches only queuedCount.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/moviefile/sound_chunk.h"
#include "core/moviefile/sound_track.h"
#include "core/sound/ima4_decoder.h"
#include "core/sound/rate_conversion.h"
#include "core/sound/volume_tables.h"
#include "movie/media_record.h"
#include "sound/sound_blocks.h"
#include "sound/sound_source.h"
#include "win/winmm.h"

namespace cincore {

inline constexpr std::int32_t kNoSoundOutput = -2150;  // the machine has no sound output
inline constexpr std::int32_t kNoSoundMedium = -2055;
inline constexpr std::int32_t kNoSoundRecord = -2034;

class SoundMedia final : public MediaRecord {
 public:
  SoundMedia();
  ~SoundMedia() override;

  // ---- The medium's operations ------------------------------------------
  void SetActive(bool active) override;
  void SetPlayFlags(std::uint32_t value, std::uint32_t mask) override;
  std::int32_t GetStatus() override;
  std::int32_t GetDataSize(std::int32_t start, std::int32_t end) override;
  std::int32_t Prepare(std::int32_t time, std::int32_t rate) override;
  void GoToTime(std::int32_t time) override;
  void SetRate(std::int32_t rate) override;
  void SetVolume(std::int16_t volume) override;
  void SetPlayRange(std::int32_t start, std::int32_t end) override;
  void Task() override;
  std::int32_t GetTimeScale() override { return sampleRate; }
  std::int16_t GetLanguage() override { return static_cast<std::int16_t>(language); }
  bool IsEnabled() override;
  // Only the first enabled medium of the movie's chain sounds: enabling a
  // medium silences the later ones, disabling the playing one hands the
  // output to the next enabled one.
  void SetEnabled(bool on) override;
  std::int32_t ReadSample(SampleRead& read) override;
  std::int32_t GetSampleDescription(std::int32_t index, BlockHandle handle) override;

  // For the reader's interleave plan: the file offset of the piece that
  // plays at the time, -1 past the sound's end; and how far ahead to queue.
  std::int64_t DataOffsetAt(std::int32_t time) override;
  void SetBufferAhead(std::int32_t milliseconds) override;

  bool IsTagged() const { return tagged; }
  bool HasOutput() const { return waveOut != nullptr; }
  bool CanPlay() const { return enabled && active && rate != 0 && volume > 0; }

  // ---- What loading set ---------------------------------------------------
  std::unique_ptr<SoundSource> source;
  std::vector<movielib::core::moviefile::SoundChunk> chunks;
  movielib::core::moviefile::SoundDescriptionFields description;
  std::uint32_t format = 0;
  std::uint16_t channels = 1;
  std::uint16_t sampleBits = 8;
  std::uint32_t frameShift = 0;
  std::int32_t sampleRate = 0;        // Hz; also the medium's time scale
  std::uint32_t sampleRateFixed = 0;  // 16.16
  std::int32_t endTime = 0;           // movie time at which the sound ends
  std::int32_t movieTimeScale = 600;
  std::uint16_t loadVolume = 256;
  std::uint16_t language = 0;
  std::int32_t readAheadMs = 1000;
  std::int32_t aheadMs = 1998;  // how far ahead of the clock to queue
  std::int32_t aheadTime = 0;   // the same in movie time
  bool tagged = false;          // whole: loading succeeded
  bool pagesLocked = false;     // kept in memory for the callback

  // ---- Playing --------------------------------------------------------------
  bool forward = false;
  std::int16_t volume = 256;
  std::int32_t rate = 0;  // 16.16; 0 stopped
  bool active = false;
  std::int32_t playStart = 0;
  std::int32_t playEnd = 0;
  bool loop = false;
  bool prerolled = false;
  std::int32_t prerollTime = 0;
  std::int32_t prerollRate = 0;
  std::int32_t stopTime = 0;     // the medium's time while stopped
  std::int32_t queueTime = 0;    // queued up to here
  std::int32_t chunkIndex = 0;   // the piece queued next
  std::int32_t skipSamples = 0;  // of the next piece, after a seek

  // ---- The output -------------------------------------------------------------
  HWAVEOUT waveOut = nullptr;  // null: none open
  std::uint32_t deviceId = 0;
  bool hardwareVolume = false;
  std::uint16_t outChannels = 0;
  std::uint16_t outBits = 0;
  std::uint32_t deviceRatio = 0x1000000;  // 8.24 output frames per source frame
  std::int32_t step = 0x1000000;          // deviceRatio over the rate's magnitude
  std::int32_t chunkRate = 0x10000;       // of the piece being loaded
  std::int32_t chunkStep = 0x1000000;     // step over chunkRate: drives the rate converter
  std::uint32_t savedDeviceVolume = 0xFFFFFFFF;
  movielib::core::sound::VolumeTable volumeTable;
  bool paused = false;
  movielib::core::sound::ImaState imaState;
  movielib::core::sound::RateConverter converter;

  std::array<SoundBufferHeader, kSoundHeaderCount> headers;
  SoundHeaderList freeHeaders, pendingHeaders, writtenHeaders;
  SoundBlockPool blocks;
  // Buffers written and not yet returned by the device; -1 when nothing was
  // written since the last start or reset.
  std::atomic<std::int16_t> queuedCount{-1};

  // ---- Inside the medium (sound_queue.cpp) ----------------------------------------
  std::int32_t MediumTime();
  std::int32_t MovieTimeToSamples(std::int64_t t) const;
  void Seek(std::int32_t t);
  void SeekToNow() { Seek(MediumTime()); }
  void FillQueue();
  // A piece stands at chunkIndex: forward it runs up to the count, backward
  // down to -1, and a medium without pieces has none either way.
  bool ChunksRemain() const;
  void LoadNextChunk();
  void UpdateStepForChunk();
  void ApplyRateStep(std::int32_t rate);
  void WritePending();
  void WriteBuffer(std::int32_t index);
  // One more buffer in the device (the callback takes one off on its thread).
  void NoteBufferWritten();
  void PrepareHeader(SoundBufferHeader& header);
  void ResetOutput();
  void ReclaimDone();
  void FlushPending();
  std::int32_t ResetDecoder();
  void PauseOutput();
  void RestartOutput();
  // Seek to the clock, pause, fill, write, restart.
  void RestartAtClock();
  void CheckUnderrun();
  void ScheduleReadAhead();
  // Reset, flush and close: a medium that stops holding its port.
  void StopOutput();
  // Opens an output and sets the step for the rate; false when none opens
  // or an earlier medium of the movie's chain is enabled.
  bool OpenOutputForRate();
  bool FirstEnabledOfChain() const;
  // Converts the header's block for the output (once) and, with prepare,
  // readies its WAVEHDR (sound_block_conversion.cpp).
  void ConvertSoundBlock(SoundBufferHeader& header, bool prepare);
};

// The medium when the record is one (loaded whole), else null.
SoundMedia* AsSoundMedia(MediaRecord* medium);

// Selector 0x24: the first enabled sound medium's description; with no
// movie, whether there is sound output at all (0 or -2150).
std::int32_t GetMovieSoundInfoRoutine(void* args);

}  // namespace cincore
