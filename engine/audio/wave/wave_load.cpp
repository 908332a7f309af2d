// Making a wave object: the container's headers, the decoder, and the part
// of the sound that is ready without decoding.
#include <algorithm>
#include <cstring>
#include <utility>

#include "audio/audio_state.h"
#include "audio/container/resource_sound_source.h"
#include "audio/object_makers.h"
#include "audio/wave/wave_object.h"
#include "os/threads/os_lock_holds.h"

namespace vorlak::audio::wave {
namespace {

// Three seconds of sound are kept queued; buffers hold at most this much.
constexpr std::uint32_t kBufferBytes = 4096;
// At 11025 Hz the target works out to 33075 frames, and 16-bit mono (blockAlign 2) gives buffers
// of 2048 frames.
constexpr std::uint32_t kQueuedSeconds = 3;

// Owns the freshly made object: on a nonzero error from load it deletes it, and the destructor's
// Dispose undoes whatever the load had set up. It returns null with the reason in *error; a null
// object gives kAudioErrNoMemory.
template <typename Load>
WaveAudioObject* Made(WaveAudioObject* object, AudioErr* error, Load load) {
  if (object == nullptr) {
    *error = kAudioErrNoMemory;
    return nullptr;
  }
  *error = load(*object);
  if (*error == 0) return object;
  delete object;
  return nullptr;
}

}  // namespace

// Each post of completionCall_ from the channel callback runs RunCompletions on this object.
WaveAudioObject::WaveAudioObject() : AudioRecord(Kind::kWave) {
  completionCall_.callback = &WaveAudioObject::RunCompletions;
  completionCall_.userData = this;
}

WaveAudioObject::~WaveAudioObject() { Dispose(); }

WaveAudioObject* WaveAudioObject::FromHandle(MemHandle handle, AudioErr* error) {
  return Made(new WaveAudioObject, error, [handle](WaveAudioObject& object) -> AudioErr {
    const std::int32_t size = memGetHandleSize(handle);
    if (size < 0) return memGetError();
    auto* data = static_cast<const std::uint8_t*>(memLockHandle(handle));
    if (data == nullptr) return memGetError();
    // Set before Load, because the decoder's Open may already read through ReadSource, which
    // copies from memoryData_; a failed load still gets the handle unlocked by Dispose.
    object.memory_ = handle;
    object.memoryData_ = data;
    container::MemorySoundSource source(std::span(data, static_cast<std::size_t>(size)));
    if (const AudioErr loaded = object.Load(source)) return loaded;
    // Plain samples in memory play straight from the resource.
    if (object.encoding_ == container::kEncodingPcm) {
      // The head spans the whole sound, so nothing needs decoding; headState_ is a zeroed state of
      // the decoder's size.
      object.head_ = data + object.dataOffset_;
      object.headFrames_ = object.frameCount_;
      object.headState_.assign(object.state_.size(), 0);
    }
    return 0;
  });
}

WaveAudioObject* WaveAudioObject::Streamed(ResRef resource, std::uint32_t headMs, AudioErr* error) {
  return Made(new WaveAudioObject, error, [resource, headMs](WaveAudioObject& object) -> AudioErr {
    container::ResourceSoundSource source(resource);
    if (const AudioErr failed = source.Error()) return failed;
    std::uint32_t offset = 0, size = 0;
    if (const ResErr failed = resGetFileLocation(resource, &object.lockFile_, &offset, &size)) return failed;
    // Set before Load so that ReadSource can read the resource while the decoder opens.
    object.resource_ = resource;
    if (const AudioErr loaded = object.Load(source)) return loaded;
    return object.DecodeHead(headMs);
  });
}

AudioErr WaveAudioObject::Load(container::SoundSource& source) {
  container::WaveContainer container;
  if (const AudioErr error = container::ReadWaveContainer(source, container)) return error;
  const container::WaveDataHeader& header = container.header;
  cues_ = std::move(container.cues);
  chunks_ = std::move(container.chunks);
  dataOffset_ = container.dataOffset;
  encodedLength_ = container.encodedLength;
  sampleRate_ = header.rate;
  frameCount_ = header.frames;
  encoding_ = header.encoding;
  format_ = MakeWaveOutputFormat(header.rate, header.bits, header.channels);
  // A blockAlign of 0 would divide by zero when bufferFrames_ is worked out below.
  if (sampleRate_ == 0 || (header.channels != 1 && header.channels != 2) || format_.blockAlign == 0)
    return kAudioErrUnsupported;
  const waveXDecFactory factory = audioFindDecoder(header.encoding);
  if (factory == nullptr) return kAudioErrUnsupported;

  objectMutex_.reset(vorlak::threads::CreateRankedMutex(platform::LockRank::kEngineWaveObject));
  if (!objectMutex_) return kAudioErrNoMemory;

  // The decoder reads its data and claims chunks through this object, as its waveXDecOwner.
  decoder_.reset(factory(this));
  if (!decoder_) return kAudioErrNoMemory;
  std::uint16_t stateSize = 0, nativeOrder = 0;
  if (const AudioErr error = decoder_->Open(format_, encodedLength_, &stateSize, &nativeOrder)) return error;
  state_.assign(stateSize, 0);
  nativeOrder_ = nativeOrder != 0;
  // Run after Open, so the chunks the decoder claimed there are kept.
  chunks_.DropUnclaimed();

  // Plain samples are read straight from the data, so the data must hold
  // every frame the header promises.
  if (encoding_ == container::kEncodingPcm && std::uint64_t{frameCount_} * BlockAlign() > encodedLength_)
    return kAudioErrNotSound;

  clock_ = FrameClock::ForRate(sampleRate_);
  lengthMs = clock_.MsFromFrames(frameCount_);
  // 4096 bytes hold 2048 frames of 16-bit mono and 1024 of 16-bit stereo.
  bufferFrames_ = kBufferBytes / BlockAlign();
  targetFrames_ = std::uint32_t{sampleRate_} * kQueuedSeconds;

  // A loop whose end lies past the sound ends with the sound; one without a
  // body is no loop at all, since there would be nothing to repeat.
  loopCount_ = header.loopCount;
  loopStart_ = header.loopStart;
  loopEnd_ = std::min(header.loopEnd, frameCount_);
  // A header loop of {2, 1000, 1000} has an empty body, so its count becomes 0.
  if (Loop().Empty()) loopCount_ = 0;

  // Must follow the loop setup: ResetLoopState derives looping from loopCount_.
  Seek(0);
  ResetLoopState();
  return 0;
}

AudioErr WaveAudioObject::DecodeHead(std::uint32_t headMs) {
  if (headMs == 0) return 0;
  // At least one buffer and at most the whole sound: at 11025 Hz, 1 ms (about 11 frames) is raised
  // to 2048, and 500 ms gives 5512.
  const std::uint32_t frames = std::min(std::max(clock_.FramesFromMs(headMs), bufferFrames_), frameCount_);
  if (frames == 0) return 0;
  ownHead_.resize(std::size_t{frames} * BlockAlign());
  headState_.assign(state_.size(), 0);
  // Decodes from frame 0 with a zeroed state, passing null when the decoder keeps no state.
  if (const AudioErr error =
          decoder_->Decode(ownHead_.data(), frames, 0, headState_.empty() ? nullptr : headState_.data()))
    return error;
  head_ = ownHead_.data();
  headFrames_ = frames;
  return 0;
}

void WaveAudioObject::Dispose() {
  decoder_.reset();
  state_.clear();
  objectMutex_.reset();
  ownHead_ = {};
  headState_ = {};
  head_ = nullptr;
  headFrames_ = 0;
  cues_.clear();
  chunks_ = {};
  DropKeptLoopBuffer();
  // The exchange zeroes memory_, so a second Dispose (the destructor after an explicit one) does
  // not unlock the handle again.
  if (memory_ != 0) memUnlock(std::exchange(memory_, 0));
  memoryData_ = nullptr;
}

AudioErr WaveAudioObject::ReadSource(void* destination, std::uint32_t count, std::uint32_t offset) {
  AudioErr error = 0;
  // The sum is taken in 64 bits so it cannot wrap. A read past the encoded data, as when the data
  // ends before the frames the header promises, gives kAudioErrNotSound.
  if (std::uint64_t{offset} + count > encodedLength_) {
    error = kAudioErrNotSound;
  } else if (memoryData_ != nullptr) {
    if (count != 0) std::memcpy(destination, memoryData_ + dataOffset_ + offset, count);
  } else {
    std::uint32_t length = count;
    error = resRead(resource_, destination, &length, dataOffset_ + offset);
    // A short read from the resource counts as a failure. Every error is also recorded with
    // audio::SetError before it is returned.
    if (error == 0 && length != count) error = kResErrPastEnd;
  }
  if (error != 0) audio::SetError(error);
  return error;
}

const container::SoundChunk* WaveAudioObject::ClaimChunk(std::uint32_t fourcc, bool mark) {
  return chunks_.Claim(fourcc, mark);
}

}  // namespace vorlak::audio::wave

namespace vorlak::audio {

// The manager's makers for the two ways a wave object gets its samples.
AudioRecord* MakeWaveObject(MemHandle handle, AudioErr* error) {
  return wave::WaveAudioObject::FromHandle(handle, error);
}

AudioRecord* MakeStreamedWaveObject(ResRef resource, std::uint32_t headMs, AudioErr* error) {
  return wave::WaveAudioObject::Streamed(resource, headMs, error);
}

}  // namespace vorlak::audio
