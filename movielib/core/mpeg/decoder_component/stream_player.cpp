/*
 * Plays one stream on the library's calls. StreamPlayer works out a position in 90 kHz units from
 * a wall-clock anchor and its rate, asks a PictureTrack for the picture due there and draws it
 * into the window's rectangle, and has a SoundTrack decode sound from that position into buffers
 * queued on waveOut about a second ahead. Each track owns its own SystemDemux over the same
 * reader, so pictures and sound walk the stream apart from each other. A change of position, rate,
 * active state or volume stops the queued sound, so the next Task seeks the sound again.
 */
#include "stream_player.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "win/user.h"

namespace mpeg_component {
namespace {

// Stamps are 33-bit counters at 90 kHz, so time differences are taken modulo 2^33.
constexpr std::uint64_t kClockModulus = std::uint64_t{1} << 33;
constexpr std::uint64_t kClockHz = 90000;
// Sound is kept queued this far ahead of the clock.
constexpr std::uint64_t kSoundAhead = kClockHz;
// Frames per waveOut buffer; at 44100 samples a second one buffer spans 4096 * 90000 / 44100 =
// 8359 clock units, so about eleven are queued to reach kSoundAhead.
constexpr std::size_t kFramesPerBuffer = 4096;

std::uint64_t SinceFirstClock(std::uint64_t stamp, std::uint64_t firstClock) {
  // Adding the modulus first keeps the sum unsigned across a wrap: with firstClock = 2^33 - 50 and
  // stamp = 100 the result is 150.
  return (stamp + kClockModulus - firstClock) % kClockModulus;
}

// Where the first payload of the kind lies in time, 0 when it has no stamp.
std::uint64_t FirstStamp(SystemDemux& demux, std::uint64_t firstClock) {
  std::uint64_t start = 0;
  // Reads the first payload of the demux's kind; a missing stamp leaves the start at 0.
  if (auto first = demux.Next(); first && first->presentation) start = SinceFirstClock(*first->presentation, firstClock);
  // The track reads from the stream's beginning later, so the payload just read must be read
  // again.
  demux.Rewind();
  return start;
}

}  // namespace

std::uint32_t PictureRateMilli(std::uint8_t code) {
  static constexpr std::array<std::uint32_t, 9> kRates = {24000, 23976, 24000, 25000, 29970,
                                                          30000, 50000, 59940, 60000};
  // Codes above 8 take the last entry; code 3 gives 25000, that is 25 pictures a second.
  return kRates[std::min<std::size_t>(code, 8)];
}

// ---- Pictures ----------------------------------------------------------

PictureTrack::PictureTrack(const StreamReader& reader, const StreamFacts& facts, const ScreenFormat& format)
    : facts_(facts),
      demux_(reader, facts.size, PacketKind::kVideo),
      rateMilli_(PictureRateMilli(facts.pictureRateCode)),
      format_(format) {
  start_ = FirstStamp(demux_, facts.firstClock);
}

void PictureTrack::SetFormat(const ScreenFormat& format) {
  // Only the bit count and the three channel masks decide whether pictures need converting again;
  // an equal format keeps the shown picture.
  if (format.bits == format_.bits && format.red == format_.red && format.green == format_.green &&
      format.blue == format_.blue)
    return;
  format_ = format;
  // The shown picture's planes are gone; pictures kept ahead convert when shown.
  if (shownIndex_ >= 0) Restart();
}

// Converts the planes at once into shown_, which At hands out until the next Show, and records
// which picture that is.
void PictureTrack::Show(const PicturePlanes& planes, std::int64_t index) {
  shown_.width = planes.width;
  shown_.height = planes.height;
  PlanesToPixels(planes, format_, &shown_.pixels);
  shownIndex_ = index;
}

// Back to the stream's start with nothing decoded; kept pictures are freed because indices count
// from the start again and the decoder's state is gone.
void PictureTrack::Restart() {
  demux_.Rewind();
  decoder_.Reset();
  decoded_ = 0;
  ended_ = false;
  shownIndex_ = -1;
  for (AheadPicture& kept : ahead_) kept.index = -1;
}

bool PictureTrack::DecodeTo(std::int64_t target) {
  // Each picture out of the decoder takes the next display index. The target is converted at once,
  // pictures past it go into a free ahead slot if one is left and are dropped otherwise, and
  // pictures before it are dropped.
  const auto sink = [&](const PicturePlanes& planes) {
    const std::int64_t index = decoded_++;
    if (index == target) {
      Show(planes, index);
    } else if (index > target) {
      const auto free = std::find_if(ahead_.begin(), ahead_.end(), [](const AheadPicture& kept) { return kept.index < 0; });
      if (free != ahead_.end()) {
        free->index = index;
        free->picture.CopyFrom(planes);
      }
    }
  };
  // Stops once the target has come out (decoded_ then exceeds it) or the stream has run out.
  while (decoded_ <= target && !ended_) {
    std::optional<Payload> payload = demux_.Next();
    if (!payload) {
      // At the stream's end the decoder is flushed, so the picture it still holds comes out too.
      decoder_.Finish(sink);
      ended_ = true;
      break;
    }
    decoder_.Feed(payload->bytes.data(), payload->bytes.size(), sink);
  }
  // False when the stream ended before the target; shownIndex_ then stays at an earlier picture or
  // -1.
  return shownIndex_ == target;
}

const ShownPicture* PictureTrack::At(std::uint64_t position) {
  if (!facts_.video || !decoder_.Valid()) return nullptr;
  const std::int64_t target =
      position <= start_ ? 0 : static_cast<std::int64_t>((position - start_) * rateMilli_ / (kClockHz * 1000));
  if (target == shownIndex_) return &shown_;
  // Pictures already given out that lie before the target are of no more use.
  for (AheadPicture& kept : ahead_) {
    if (kept.index < target) kept.index = -1;
  }
  // A picture already decoded ahead is shown from its planes and its slot freed.
  for (AheadPicture& kept : ahead_) {
    if (kept.index != target) continue;
    Show(kept.picture.Planes(), target);
    kept.index = -1;
    return &shown_;
  }
  // The decoder only moves forward, so a target it has passed and did not keep must be decoded
  // again from the start.
  if (target < decoded_) Restart();
  if (DecodeTo(target)) return &shown_;
  // Past the last picture: the last one stays.
  if (ended_ && decoded_ > 0 && shownIndex_ != decoded_ - 1) {
    const std::int64_t last = decoded_ - 1;
    Restart();
    DecodeTo(last);
  }
  // Null only when no picture has been shown at all.
  return shownIndex_ >= 0 ? &shown_ : nullptr;
}

// ---- Sound -------------------------------------------------------------

SoundTrack::SoundTrack(const StreamReader& reader, const StreamFacts& facts)
    : facts_(facts), demux_(reader, facts.size, PacketKind::kAudio), decoder_(static_cast<long>(facts.audioRate)) {
  start_ = FirstStamp(demux_, facts.firstClock);
}

void SoundTrack::Seek(std::uint64_t position) {
  demux_.Rewind();
  decoder_.Reset();
  // Samples decoded for the old position go with the decoder's state.
  pending_.clear();
  ended_ = false;
  const auto frames = [&](std::uint64_t span) { return static_cast<std::int64_t>(span * facts_.audioRate / kClockHz); };
  // Frames to drop, or silence to add when the position lies before the first sound: 45000 units
  // past the start at 44100 samples a second give 45000 * 44100 / 90000 = 22050 frames dropped.
  skip_ = position >= start_ ? frames(position - start_) : -frames(start_ - position);
}

bool SoundTrack::DecodeMore() {
  // A payload that completes no frame leaves pending_ empty, so feeding goes on until samples
  // appear or the demux runs dry.
  while (!ended_ && pending_.empty()) {
    std::optional<Payload> payload = demux_.Next();
    if (!payload) {
      ended_ = true;
      break;
    }
    decoder_.Feed(payload->bytes.data(), payload->bytes.size(), &pending_);
  }
  return !pending_.empty();
}

std::vector<std::int16_t> SoundTrack::Take(std::size_t frames) {
  std::vector<std::int16_t> out;
  out.reserve(frames * 2);
  // out and pending_ hold interleaved left and right samples, so their sizes are twice the frame
  // counts. Silence comes first, then dropping, then copying; each branch loops again so this
  // order holds across decode calls.
  while (out.size() < frames * 2) {
    const std::size_t wanted = frames - out.size() / 2;
    if (skip_ < 0) {
      const std::size_t silence = std::min<std::size_t>(wanted, static_cast<std::size_t>(-skip_));
      out.insert(out.end(), silence * 2, 0);
      skip_ += static_cast<std::int64_t>(silence);
      continue;
    }
    // At the stream's end out is returned short, possibly empty.
    if (pending_.size() < 2 && !DecodeMore()) break;
    const std::size_t available = pending_.size() / 2;
    if (skip_ > 0) {
      const std::size_t dropped = std::min<std::size_t>(available, static_cast<std::size_t>(skip_));
      pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(dropped * 2));
      skip_ -= static_cast<std::int64_t>(dropped);
      continue;
    }
    const std::size_t taken = std::min(available, wanted);
    out.insert(out.end(), pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(taken * 2));
    // Frames not taken stay in pending_ for the next call.
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(taken * 2));
  }
  return out;
}

// ---- The player --------------------------------------------------------

StreamPlayer::StreamPlayer(const CinMpegStreamRecord& record, CinMpegReadProc read) : record_(&record), read_(read) {
  facts_.size = record.size;
  // The first clock reference is 33 bits: bit 0 of the high word above the 32-bit low word.
  facts_.firstClock = std::uint64_t{record.firstClockHigh & 1} << 32 | record.firstClockLow;
  facts_.width = record.width;
  facts_.height = record.height;
  facts_.pictureRateCode = record.pictureRateCode;
  facts_.video = record.videoFound != 0 && record.width > 0 && record.height > 0;
  // The record's audio rate is 16.16 fixed point; only its whole part counts, and a whole part of
  // zero means no sound.
  facts_.audio = record.audioFound != 0 && (record.audioRate >> 16) > 0;
  facts_.audioRate = record.audioRate >> 16;
  reader_ = [this](std::uint32_t offset, void* buffer, std::uint32_t count) {
    // The read procedure takes a signed 32-bit offset and count, so larger values are refused; a
    // short read counts as a failure.
    if (offset > INT32_MAX || count > INT32_MAX) return false;
    return read_(record_, buffer, static_cast<std::int32_t>(offset), static_cast<std::int32_t>(count)) ==
           static_cast<std::int32_t>(count);
  };
  // Tracks exist only for what the stream has; pictures_ and sound_ stay null otherwise, and the
  // calls that use them check first.
  if (facts_.video) pictures_ = std::make_unique<PictureTrack>(reader_, facts_);
  if (facts_.audio) sound_ = std::make_unique<SoundTrack>(reader_, facts_);
}

StreamPlayer::~StreamPlayer() {
  StopSound();
  if (waveOut_ != nullptr) waveOutClose(waveOut_);
}

bool StreamPlayer::Playable() {
  if (!facts_.video && !facts_.audio) return false;
  // A stream with sound and no video needs no decoding here; with video, picture 0 must come out
  // of the decoder.
  return !facts_.video || pictures_->At(0) != nullptr;
}

std::uint64_t StreamPlayer::Position() const {
  // The int32 cast keeps the difference right when timeGetTime wraps. rate_ is 16.16 with 0x10000
  // as normal speed, and there are 90 clock units a millisecond: 1000 ms at 0x10000 move 90000
  // units, at 0x8000 45000. A result below zero clamps to 0.
  const std::int64_t elapsed = static_cast<std::int32_t>(timeGetTime() - anchorMs_);
  const std::int64_t moved = elapsed * 90 * rate_ / 0x10000;
  const std::int64_t position = static_cast<std::int64_t>(anchorPosition_) + moved;
  return position > 0 ? static_cast<std::uint64_t>(position) : 0;
}

void StreamPlayer::Anchor() {
  // Position must be read before anchorMs_ moves, so that after a change of rate or state the
  // position goes on from where it stood rather than jumping.
  anchorPosition_ = Position();
  anchorMs_ = timeGetTime();
}

void StreamPlayer::SetActive(bool active) {
  Anchor();
  active_ = active;
  // Forces the next Task to draw even if the same picture is due.
  drawnIndex_ = -1;
  if (!active) StopSound();
}

void StreamPlayer::SetRate(std::int32_t rate) {
  Anchor();
  rate_ = rate;
  // Queued sound was made for the old rate, and SoundWanted plays sound only at 0x10000.
  StopSound();
}

std::int32_t StreamPlayer::SetRect(const CinRect& rect) {
  rect_ = {rect.left, rect.top, rect.right, rect.bottom};
  drawnIndex_ = -1;
  return 0;
}

void StreamPlayer::GoToTime(std::uint64_t position) {
  anchorPosition_ = position;
  anchorMs_ = timeGetTime();
  drawnIndex_ = -1;
  // Stopping the sound makes the next FeedSound seek the sound track to the new position.
  StopSound();
}

void StreamPlayer::SetVolume(std::int16_t volume) {
  if (volume == volume_) return;
  volume_ = volume;
  StopSound();  // the sound already queued has the old volume
}

void StreamPlayer::SetWindow(HWND window, HBRUSH) {
  window_ = window;
  // A new window may have another pixel format, which the next Task learns.
  screenKnown_ = false;
  drawnIndex_ = -1;
}

void StreamPlayer::Task() {
  // Buffers the device has finished are released first, whatever Task does next.
  ReapBuffers();
  if (!active_ || window_ == nullptr) {
    StopSound();
    return;
  }
  const std::uint64_t position = Position();
  if (pictures_ && rect_.right > rect_.left && rect_.bottom > rect_.top) {
    LearnScreenFormat();
    const ShownPicture* picture = pictures_->At(position);
    // Draws only when the picture changed since the last draw or a redraw was called for.
    if (picture != nullptr && pictures_->ShownIndex() != drawnIndex_) {
      Draw(*picture);
      drawnIndex_ = pictures_->ShownIndex();
    }
  }
  if (SoundWanted()) FeedSound(position);
  else StopSound();
}

// Pictures are converted to the window's own format as they are decoded, so
// that the layer copies their rows instead of converting each pixel.
void StreamPlayer::LearnScreenFormat() {
  // Learned once per window; a failed GetDC leaves it unknown, so the next Task tries again.
  if (screenKnown_) return;
  HDC dc = GetDC(window_);
  if (dc == nullptr) return;
  pictures_->SetFormat(FormatOf(dc));
  ReleaseDC(window_, dc);
  screenKnown_ = true;
}

void StreamPlayer::Draw(const ShownPicture& picture) {
  HDC dc = GetDC(window_);
  if (dc == nullptr) return;
  const ScreenDib dib = DibHeaderOf(picture.width, picture.height, pictures_->Format());
  const auto* info = reinterpret_cast<const BITMAPINFO*>(&dib);
  const void* bits = picture.pixels.data();
  const int width = rect_.right - rect_.left;
  const int height = rect_.bottom - rect_.top;
  // At the picture's own size the rows go straight to the device; otherwise they are stretched,
  // with COLORONCOLOR dropping rows and columns rather than blending them.
  if (width == static_cast<int>(picture.width) && height == static_cast<int>(picture.height)) {
    SetDIBitsToDevice(dc, rect_.left, rect_.top, picture.width, picture.height, 0, 0, 0, picture.height, bits, info,
                      DIB_RGB_COLORS);
  } else {
    SetStretchBltMode(dc, COLORONCOLOR);
    StretchDIBits(dc, rect_.left, rect_.top, width, height, 0, 0, static_cast<int>(picture.width),
                  static_cast<int>(picture.height), bits, info, DIB_RGB_COLORS, SRCCOPY);
  }
  ReleaseDC(window_, dc);
}

// Sound plays only at normal speed and at a volume above zero.
bool StreamPlayer::SoundWanted() const { return sound_ && active_ && rate_ == 0x10000 && volume_ > 0; }

void StreamPlayer::StopSound() {
  if (!soundRunning_) return;
  soundRunning_ = false;
  // waveOutReset marks every queued buffer done, so ReapBuffers can release them all.
  if (waveOut_ != nullptr) waveOutReset(waveOut_);
  ReapBuffers();
}

void StreamPlayer::ReapBuffers() {
  // Buffers finish in the order written, so only the front is checked. Each buffer's samples must
  // stay in place until the device sets WHDR_DONE, which is why each is a separate allocation that
  // the header points into.
  while (!queued_.empty() && (queued_.front()->header.dwFlags & WHDR_DONE) != 0) {
    waveOutUnprepareHeader(waveOut_, &queued_.front()->header, sizeof(WAVEHDR));
    queued_.pop_front();
  }
}

void StreamPlayer::FeedSound(std::uint64_t position) {
  if (waveOut_ == nullptr) {
    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = 2;
    format.nSamplesPerSec = facts_.audioRate;
    format.wBitsPerSample = 16;
    format.nBlockAlign = 4;
    format.nAvgBytesPerSec = facts_.audioRate * 4;
    // Opened once, for 16-bit stereo at the stream's rate (4 bytes a frame); on failure this call
    // queues nothing and the next call tries again.
    if (waveOutOpen(&waveOut_, WAVE_MAPPER, &format, 0, 0, CALLBACK_NULL) != MMSYSERR_NOERROR) {
      waveOut_ = nullptr;
      return;
    }
  }
  // First feed since a stop: the sound track seeks to the current position and queuing starts
  // there.
  if (!soundRunning_) {
    sound_->Seek(position);
    soundQueuedTo_ = position;
    soundRunning_ = true;
  }
  // Queues until the sound reaches one second (kSoundAhead) past the position; an empty Take at
  // the stream's end stops the loop.
  while (soundQueuedTo_ < position + kSoundAhead) {
    auto buffer = std::make_unique<QueuedBuffer>();
    buffer->samples = sound_->Take(kFramesPerBuffer);
    if (buffer->samples.empty()) break;
    // Volume is out of 256, so 128 halves each sample.
    for (std::int16_t& sample : buffer->samples) sample = static_cast<std::int16_t>(sample * volume_ / 256);
    const std::size_t frames = buffer->samples.size() / 2;
    buffer->header.lpData = reinterpret_cast<LPSTR>(buffer->samples.data());
    buffer->header.dwBufferLength = static_cast<DWORD>(buffer->samples.size() * sizeof(std::int16_t));
    // A buffer that cannot be prepared or written is dropped and the loop stops; soundQueuedTo_
    // stays short, so the next Task tries again.
    if (waveOutPrepareHeader(waveOut_, &buffer->header, sizeof(WAVEHDR)) != MMSYSERR_NOERROR) break;
    if (waveOutWrite(waveOut_, &buffer->header, sizeof(WAVEHDR)) != MMSYSERR_NOERROR) {
      waveOutUnprepareHeader(waveOut_, &buffer->header, sizeof(WAVEHDR));
      break;
    }
    queued_.push_back(std::move(buffer));
    // Advances by the buffer's length in clock units: 4096 frames at 44100 a second give 8359.
    soundQueuedTo_ += frames * kClockHz / facts_.audioRate;
  }
}

std::int32_t StreamPlayer::GetFrame(std::uint64_t position, std::uint8_t* buffer, std::uint32_t size) {
  // -50 is the answer for a stream without pictures, a null or too small buffer, or no picture at
  // the position.
  if (!pictures_ || buffer == nullptr) return -50;
  // A separate track, so that copying a frame leaves the drawn track's decoding where it is.
  if (!frames_) frames_ = std::make_unique<PictureTrack>(reader_, facts_);
  const ShownPicture* picture = frames_->At(position);  // B, G, R, 0 pixels
  if (picture == nullptr) return -50;
  const std::uint32_t width = picture->width;
  const std::uint32_t height = picture->height;
  // 24-bit rows padded to a multiple of four bytes: width 5 gives 15 bytes, rounded to 16.
  const std::uint32_t rowBytes = (width * 3 + 3) & ~3u;
  // Computed in 64 bits so that a large picture cannot wrap the size check.
  const std::uint64_t needed = sizeof(BITMAPINFOHEADER) + std::uint64_t{rowBytes} * height;
  if (needed > size) return -50;
  BITMAPINFOHEADER header{};
  header.biSize = sizeof header;
  header.biWidth = static_cast<LONG>(width);
  header.biHeight = static_cast<LONG>(height);
  header.biPlanes = 1;
  header.biBitCount = 24;
  header.biCompression = BI_RGB;
  header.biSizeImage = rowBytes * height;
  std::memcpy(buffer, &header, sizeof header);
  std::uint8_t* rows = buffer + sizeof header;
  for (std::uint32_t y = 0; y < height; ++y) {
    // A positive biHeight means bottom-up rows, so picture row y goes to row height - 1 - y.
    std::uint8_t* out = rows + std::size_t{height - 1 - y} * rowBytes;
    // Source pixels are four bytes each; the fourth byte is left out.
    const std::uint8_t* in = picture->pixels.data() + std::size_t{y} * width * 4;
    for (std::uint32_t x = 0; x < width; ++x) {
      *out++ = in[4 * x];
      *out++ = in[4 * x + 1];
      *out++ = in[4 * x + 2];
    }
    // The row's padding bytes are zeroed.
    std::memset(out, 0, rowBytes - width * 3);
  }
  return 0;
}

}  // namespace mpeg_component
