// One stream as the decoder component plays it: its own clock (a position
// in 90 kHz units from the stream's first clock reference, moving at the
// rate it is given), the picture due at that position drawn into the
// window's rectangle, and the sound from that position queued on waveOut.
// Everything happens in the calls the library makes on its thread; the
// stream is read only then.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "cincore/mpeg_decoder_calls.h"
#include "kept_picture.h"
#include "picture_decoder.h"
#include "screen_pixels.h"
#include "sound_decoder.h"
#include "system_demux.h"
#include "win/gdi.h"
#include "win/winmm.h"

namespace mpeg_component {

// What the player needs of a stream, from its record and scan.
struct StreamFacts {
  std::uint32_t size = 0;
  std::uint64_t firstClock = 0;
  std::uint32_t width = 0, height = 0;
  std::uint8_t pictureRateCode = 0;
  bool video = false;
  bool audio = false;
  std::uint32_t audioRate = 0;  // samples a second
};

// Pictures a second, in thousandths, by picture rate code.
std::uint32_t PictureRateMilli(std::uint8_t code);

// A picture ready to draw: its rows in a track's pixel format, top first.
struct ShownPicture {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> pixels;  // rows of RowBytesOf(width, format)
};

// The pictures of a stream in display order, each at its time: decodes
// forward from the start to the picture due at a position. The picture
// asked for is converted to the track's pixel format as it comes out of the
// decoder, while its planes are still fresh in the cache.
class PictureTrack {
 public:
  PictureTrack(const StreamReader& reader, const StreamFacts& facts, const ScreenFormat& format = {});
  // Another format than before takes the next picture asked for (the one
  // shown included) from the decoder again.
  void SetFormat(const ScreenFormat& format);
  const ScreenFormat& Format() const { return format_; }
  // The picture shown at the position (the last one before it, or the first);
  // null when the stream yields none.
  const ShownPicture* At(std::uint64_t position);
  std::int64_t ShownIndex() const { return shownIndex_; }

 private:
  void Restart();
  bool DecodeTo(std::int64_t target);
  void Show(const PicturePlanes& planes, std::int64_t index);

  StreamFacts facts_;
  SystemDemux demux_;
  PictureDecoder decoder_;
  std::uint32_t rateMilli_;
  std::uint64_t start_ = 0;  // the first picture's time, from the first clock reference
  bool startKnown_ = false;
  std::int64_t decoded_ = 0;  // pictures decoded since the start
  bool ended_ = false;
  ScreenFormat format_;
  ShownPicture shown_;
  std::int64_t shownIndex_ = -1;
  // Pictures the decoder gave out past the one asked for, in the same
  // stretch of bytes (a held-back picture comes out with the next one):
  // kept as planes, so that asking for them next needs no decoding from
  // the start. A free place has index -1; places and their blocks are
  // reused.
  struct AheadPicture {
    std::int64_t index = -1;
    KeptPicture picture;
  };
  static constexpr std::size_t kMostAhead = 2;
  std::array<AheadPicture, kMostAhead> ahead_;
};

// The sound of a stream from a position on, as 16-bit stereo frames.
class SoundTrack {
 public:
  SoundTrack(const StreamReader& reader, const StreamFacts& facts);
  // Starts over so that the next samples are those at the position.
  void Seek(std::uint64_t position);
  // Up to count frames from where the track stands; fewer at its end.
  std::vector<std::int16_t> Take(std::size_t frames);

 private:
  bool DecodeMore();

  StreamFacts facts_;
  SystemDemux demux_;
  SoundDecoder decoder_;
  std::uint64_t start_ = 0;
  bool startKnown_ = false;
  std::int64_t skip_ = 0;  // frames still to drop (negative: silence to add)
  std::vector<std::int16_t> pending_;
  bool ended_ = false;
};

class StreamPlayer {
 public:
  StreamPlayer(const CinMpegStreamRecord& record, CinMpegReadProc read);
  ~StreamPlayer();
  StreamPlayer(const StreamPlayer&) = delete;
  StreamPlayer& operator=(const StreamPlayer&) = delete;

  // Whether the stream has something this decoder plays: its first picture
  // decodes, or it has sound.
  bool Playable();

  void Task();
  void SetActive(bool active);
  void SetRate(std::int32_t rate);
  std::int32_t SetRect(const CinRect& rect);
  void GoToTime(std::uint64_t position);
  void SetVolume(std::int16_t volume);
  void SetFlag(std::int32_t flag) { flag_ = flag; }
  std::int32_t GetFrame(std::uint64_t position, std::uint8_t* buffer, std::uint32_t size);
  void SetWindow(HWND window, HBRUSH brush);
  // The picture last drawn (its index in display order), -1 for none since
  // the last change that calls for a redraw.
  std::int64_t DrawnPicture() const { return drawnIndex_; }

 private:
  std::uint64_t Position() const;
  void Anchor();
  void LearnScreenFormat();
  void Draw(const ShownPicture& picture);
  bool SoundWanted() const;
  void StopSound();
  void FeedSound(std::uint64_t position);
  void ReapBuffers();

  struct QueuedBuffer {
    WAVEHDR header{};
    std::vector<std::int16_t> samples;
  };

  const CinMpegStreamRecord* record_;
  CinMpegReadProc read_;
  StreamFacts facts_;
  StreamReader reader_;
  std::unique_ptr<PictureTrack> pictures_;
  // The pictures for frame copies, in B, G, R, 0 pixels, apart from those
  // drawn so that copying a frame moves neither; made at the first copy.
  std::unique_ptr<PictureTrack> frames_;
  std::unique_ptr<SoundTrack> sound_;

  std::uint64_t anchorPosition_ = 0;
  std::uint32_t anchorMs_ = 0;
  std::int32_t rate_ = 0;
  bool active_ = false;
  std::int16_t volume_ = 256;
  std::int32_t flag_ = 0;
  RECT rect_{};
  HWND window_ = nullptr;
  std::int64_t drawnIndex_ = -1;
  bool screenKnown_ = false;  // the picture track has the window's format

  HWAVEOUT waveOut_ = nullptr;
  bool soundRunning_ = false;
  std::uint64_t soundQueuedTo_ = 0;  // the position the queued sound reaches
  std::deque<std::unique_ptr<QueuedBuffer>> queued_;
};

}  // namespace mpeg_component
