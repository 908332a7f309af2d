/*
 * Implements a secondary buffer: a byte ring the program fills through Lock and Unlock and the
 * output mixes from while it plays. Calls that read or change play state, cursors or gains take
 * the output's settled lock first. The output reads the ring through MixInto, which hands the
 * nested Reader to MixResampled. Volume and pan become 16.16 gains whenever either changes. The
 * constructor attaches the buffer to the output and the destructor detaches it, each paired with a
 * reference on the owning DirectSound.
 */
#include "dsound/sound_buffer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "dsound/buffer_calls.h"
#include "dsound/direct_sound.h"

namespace platform::dsound {
namespace {

// Hundredths of a decibel to a 16.16 factor; the bottom of the range is silence.
std::int32_t GainOf(LONG hundredthsDb) {
  // Anything at or below the minimum is silence rather than a tiny factor.
  if (hundredthsDb <= DSBVOLUME_MIN) return 0;
  // 0 gives 65536 (unity); -600 gives 10^-0.3 ≈ 0.501, rounded to 32846.
  return static_cast<std::int32_t>(std::lround(65536.0 * std::pow(10.0, hundredthsDb / 2000.0)));
}

}  // namespace

// The ring as the mixing sees it.
class SoundBuffer::Reader {
 public:
  explicit Reader(SoundBuffer& buffer) : b_(buffer) {}

  // The reader yields frames only while playing, so a one-shot stop in Advance ends the reading.
  bool AtFrame() const { return b_.playing_; }
  audio::StereoSample Current() const { return FrameAt(b_.Cursor()); }
  // The frame the interpolation moves towards: at the end a looping buffer wraps to frame 0, while
  // a one-shot buffer repeats its last frame instead of blending into its start.
  audio::StereoSample Following() const {
    const std::uint32_t next = b_.Cursor() + 1;
    if (next < b_.frames_) return FrameAt(next);
    return b_.looping_ ? FrameAt(0) : Current();
  }
  // The stop test runs after the increment, so it fires when the cursor comes round to frame 0.
  void Advance() {
    ++b_.position_;
    // Played once through: it stops with its cursors back at the start.
    if (!b_.looping_ && b_.Cursor() == 0) {
      b_.playing_ = false;
      b_.position_ = 0;
    }
  }

 private:
  audio::StereoSample FrameAt(std::uint32_t frame) const {
    // The byte offset is the frame index times blockAlign, widened to size_t before multiplying.
    return audio::ReadFrame(b_.bytes_.data() + std::size_t{frame} * b_.layout_.blockAlign, b_.layout_);
  }

  SoundBuffer& b_;
};

// frames_ counts whole frames only: 1001 bytes at blockAlign 4 give 250. The ring starts as
// silence, 0x80 for 8-bit and 0 otherwise.
SoundBuffer::SoundBuffer(DirectSound& owner, const WAVEFORMATEX& format, const audio::PcmLayout& layout,
                         DWORD flags, DWORD bytes)
    : owner_(owner),
      output_(owner.Output()),
      format_(format),
      layout_(layout),
      flags_(flags),
      frames_(bytes / layout.blockAlign),
      bytes_(bytes, layout.bits == 8 ? 0x80 : 0),
      frequency_(layout.rate) {
  owner_.AddRef();
  // Attached last, once every field the mixing reads is set.
  output_.Attach(this);
}

SoundBuffer::~SoundBuffer() {
  // Detached before the owner reference goes, so the output stops reaching this buffer first.
  output_.Detach(this);
  owner_.Release();
}

HRESULT SoundBuffer::QueryInterface(REFIID iid, void** object) { return QueryBufferInterface(this, iid, object); }

ULONG SoundBuffer::Release() {
  const ULONG left = refs_.Drop();
  if (left == 0) delete this;
  return left;
}

HRESULT SoundBuffer::GetCaps(LPDSBCAPS caps) {
  return FillBufferCaps(caps, flags_, static_cast<DWORD>(bytes_.size()));
}

DWORD SoundBuffer::WriteCursorBytes() const {
  // When stopped, the write cursor equals the play cursor.
  if (!playing_) return Cursor() * layout_.blockAlign;
  // What the output may already have taken past the play cursor, plus the
  // frame it interpolates towards.
  const std::uint64_t taken =
      (std::uint64_t{output_.ChunkFrames()} * frequency_ + output_.Rate() - 1) / output_.Rate() + 1;
  // Frames taken are the output chunk scaled to the buffer rate and rounded up, plus one: a
  // 1024-frame chunk at 44100 with the buffer at 22050 gives 512 + 1 = 513. The cap keeps the
  // write cursor from coming round onto the play cursor.
  const std::uint64_t lead = std::min<std::uint64_t>(taken, frames_ - 1);
  // At position 100 in a 1000-frame ring, 613 frames times blockAlign 4 gives 2452 bytes.
  return static_cast<DWORD>((position_ + lead) % frames_) * layout_.blockAlign;
}

HRESULT SoundBuffer::GetCurrentPosition(LPDWORD playCursor, LPDWORD writeCursor) {
  // One lock covers both cursors, so they form a consistent pair.
  const auto lock = output_.SettledLock();
  if (playCursor != nullptr) *playCursor = Cursor() * layout_.blockAlign;
  if (writeCursor != nullptr) *writeCursor = WriteCursorBytes();
  return DS_OK;
}

HRESULT SoundBuffer::GetFormat(WAVEFORMATEX* format, DWORD size, LPDWORD written) {
  return CopyFormatOut(format_, format, size, written);
}

HRESULT SoundBuffer::GetVolume(LONG* volume) {
  if (volume == nullptr) return DSERR_INVALIDPARAM;
  if ((flags_ & DSBCAPS_CTRLVOLUME) == 0) return DSERR_CONTROLUNAVAIL;
  const auto lock = output_.SettledLock();
  *volume = volume_;
  return DS_OK;
}

HRESULT SoundBuffer::GetPan(LONG* pan) {
  if (pan == nullptr) return DSERR_INVALIDPARAM;
  if ((flags_ & DSBCAPS_CTRLPAN) == 0) return DSERR_CONTROLUNAVAIL;
  const auto lock = output_.SettledLock();
  *pan = pan_;
  return DS_OK;
}

HRESULT SoundBuffer::GetFrequency(LPDWORD frequency) {
  if (frequency == nullptr) return DSERR_INVALIDPARAM;
  if ((flags_ & DSBCAPS_CTRLFREQUENCY) == 0) return DSERR_CONTROLUNAVAIL;
  const auto lock = output_.SettledLock();
  *frequency = frequency_;
  return DS_OK;
}

HRESULT SoundBuffer::GetStatus(LPDWORD status) {
  if (status == nullptr) return DSERR_INVALIDPARAM;
  const auto lock = output_.SettledLock();
  *status = (playing_ ? DSBSTATUS_PLAYING : 0) | (playing_ && looping_ ? DSBSTATUS_LOOPING : 0);
  return DS_OK;
}

// The caller writes into a staging copy, and only Unlock carries the bytes into the ring. With a
// 1000-byte ring, offset 800 and 300 bytes give a 200-byte first part and a 100-byte second part
// from the ring's start.
HRESULT SoundBuffer::Lock(DWORD offset, DWORD bytes, LPVOID* first, LPDWORD firstBytes, LPVOID* second,
                          LPDWORD secondBytes, DWORD flags) {
  if (first == nullptr || firstBytes == nullptr) return DSERR_INVALIDPARAM;
  // Unknown flags are rejected.
  if ((flags & ~(DSBLOCK_FROMWRITECURSOR | DSBLOCK_ENTIREBUFFER)) != 0) return DSERR_INVALIDPARAM;
  const auto lock = output_.SettledLock();
  const auto size = static_cast<DWORD>(bytes_.size());
  // The flags override the offset and size arguments before the range check.
  if ((flags & DSBLOCK_FROMWRITECURSOR) != 0) offset = WriteCursorBytes();
  if ((flags & DSBLOCK_ENTIREBUFFER) != 0) bytes = size;
  if (offset >= size || bytes == 0 || bytes > size) return DSERR_INVALIDPARAM;
  const DWORD firstPart = std::min(bytes, size - offset);
  const DWORD secondPart = bytes - firstPart;
  if (secondPart != 0 && (second == nullptr || secondBytes == nullptr)) return DSERR_INVALIDPARAM;
  // Only one lock at a time is allowed.
  if (locked_) return DSERR_INVALIDCALL;

  // The staging copy is contiguous: the first part, then the wrapped part, so the second pointer
  // is staging plus firstPart.
  staging_.assign(bytes_.begin() + offset, bytes_.begin() + offset + firstPart);
  staging_.insert(staging_.end(), bytes_.begin(), bytes_.begin() + secondPart);
  locked_ = true;
  lockOffset_ = offset;
  lockFirst_ = firstPart;
  lockSecond_ = secondPart;
  *first = staging_.data();
  *firstBytes = firstPart;
  if (second != nullptr) *second = secondPart != 0 ? staging_.data() + firstPart : nullptr;
  if (secondBytes != nullptr) *secondBytes = secondPart;
  return DS_OK;
}

// Only the byte counts the caller passes are copied back, and these may be fewer than were locked.
HRESULT SoundBuffer::Unlock(LPVOID first, DWORD firstBytes, LPVOID second, DWORD secondBytes) {
  const auto lock = output_.SettledLock();
  if (!locked_) return DSERR_INVALIDCALL;
  if (first != staging_.data() || firstBytes > lockFirst_) return DSERR_INVALIDPARAM;
  if (secondBytes != 0 && (second != staging_.data() + lockFirst_ || secondBytes > lockSecond_)) {
    return DSERR_INVALIDPARAM;
  }
  std::memcpy(bytes_.data() + lockOffset_, staging_.data(), firstBytes);
  std::memcpy(bytes_.data(), staging_.data() + lockFirst_, secondBytes);
  locked_ = false;
  return DS_OK;
}

HRESULT SoundBuffer::Play(DWORD reserved, DWORD, DWORD flags) {
  if (reserved != 0 || (flags & ~DSBPLAY_LOOPING) != 0) return DSERR_INVALIDPARAM;
  const auto lock = output_.SettledLock();
  playing_ = true;
  // Looping is set afresh on each Play; Play leaves the cursor where it is, so Play after Stop
  // resumes.
  looping_ = (flags & DSBPLAY_LOOPING) != 0;
  return DS_OK;
}

HRESULT SoundBuffer::Stop() {
  const auto lock = output_.SettledLock();
  playing_ = false;
  return DS_OK;
}

HRESULT SoundBuffer::SetCurrentPosition(DWORD playCursor) {
  const auto lock = output_.SettledLock();
  if (playCursor >= bytes_.size()) return DSERR_INVALIDPARAM;
  // Rounded down to a frame start: 1001 at blockAlign 4 gives frame 250.
  position_ = playCursor / layout_.blockAlign;
  // The resampling phase restarts at the new frame.
  phase_ = 0;
  return DS_OK;
}

HRESULT SoundBuffer::SetVolume(LONG volume) {
  if ((flags_ & DSBCAPS_CTRLVOLUME) == 0) return DSERR_CONTROLUNAVAIL;
  if (volume < DSBVOLUME_MIN || volume > DSBVOLUME_MAX) return DSERR_INVALIDPARAM;
  const auto lock = output_.SettledLock();
  volume_ = volume;
  UpdateGain();
  return DS_OK;
}

HRESULT SoundBuffer::SetPan(LONG pan) {
  if ((flags_ & DSBCAPS_CTRLPAN) == 0) return DSERR_CONTROLUNAVAIL;
  if (pan < DSBPAN_LEFT || pan > DSBPAN_RIGHT) return DSERR_INVALIDPARAM;
  const auto lock = output_.SettledLock();
  pan_ = pan;
  UpdateGain();
  return DS_OK;
}

HRESULT SoundBuffer::SetFrequency(DWORD frequency) {
  if ((flags_ & DSBCAPS_CTRLFREQUENCY) == 0) return DSERR_CONTROLUNAVAIL;
  // The original value maps to the format's rate before the range check.
  if (frequency == DSBFREQUENCY_ORIGINAL) frequency = layout_.rate;
  if (frequency < DSBFREQUENCY_MIN || frequency > DSBFREQUENCY_MAX) return DSERR_INVALIDPARAM;
  const auto lock = output_.SettledLock();
  frequency_ = frequency;
  return DS_OK;
}

// A pan to one side lowers the other side by the pan's amount.
void SoundBuffer::UpdateGain() {
  // At volume -500, a pan of 300 gives left GainOf(-800) and right GainOf(-500); a pan of -300
  // gives left GainOf(-500) and right GainOf(-800).
  gain_.left = GainOf(volume_ - std::max<LONG>(pan_, 0));
  gain_.right = GainOf(volume_ + std::min<LONG>(pan_, 0));
}

void SoundBuffer::MixInto(std::int32_t* mix, std::uint32_t frames, std::uint32_t outputRate) {
  Reader reader(*this);
  // The reader advances position_ as MixResampled consumes frames at frequency_ against the output
  // rate.
  audio::MixResampled(reader, mix, frames, frequency_, outputRate, phase_, gain_);
}

}  // namespace platform::dsound
