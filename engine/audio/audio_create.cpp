// Creating audio objects from a sound resource's data or from its archive.
#include <span>

#include "audio/audio_object.h"
#include "audio/audio_state.h"
#include "audio/container/container_header.h"
#include "audio/object_makers.h"

using namespace vorlak::audio;

namespace vorlak::audio {

// A single table of makers shared by both creation calls; tests swap its entries.
ObjectMakers& Makers() {
  static ObjectMakers makers;
  return makers;
}

}  // namespace vorlak::audio

namespace {

AOBJ Refuse(AudioErr error) {
  SetError(error);
  return nullptr;
}

template <typename Make>
AOBJ Listed(Make make) {
  // Objects retired earlier are freed before a new one is made.
  FreeRetiredObjects();
  // Preset so that a maker returning null without a code reports kAudioErrUnsupported; a code of 0
  // is treated the same way.
  AudioErr error = kAudioErrUnsupported;
  AudioRecord* object = make(&error);
  if (object == nullptr) return Refuse(error != 0 ? error : kAudioErrUnsupported);
  // If the object cannot be given a handle, it is disposed and deleted here, so nothing is listed
  // and the error is kAudioErrNoMemory.
  const AOBJ handle = AdoptObject(object);
  if (handle == nullptr) {
    object->Dispose();
    delete object;
    return Refuse(kAudioErrNoMemory);
  }
  SetError(0);
  return handle;
}

}  // namespace

AOBJ audioNewFromHandle(MemHandle handle) {
  const std::int32_t size = memGetHandleSize(handle);
  // A negative size means the memory manager failed; its own error is passed on.
  if (size < 0) return Refuse(memGetError());
  if (size == 0) return Refuse(kMemErrEmpty);
  const auto* data = static_cast<const std::uint8_t*>(memGetPointer(handle));
  if (data == nullptr) return Refuse(memGetError());
  vorlak::audio::container::ContainerHeader header;
  const std::span bytes(data, static_cast<std::size_t>(size));
  if (const AudioErr error = vorlak::audio::container::ReadContainerHeader(bytes, header)) return Refuse(error);
  const ObjectMakers& makers = Makers();
  // The container's form picks the wave or MIDI maker. A missing maker gives null, and so
  // kAudioErrUnsupported.
  const auto maker = header.form == vorlak::audio::container::SoundForm::kWave ? makers.wave : makers.midi;
  return Listed([&](AudioErr* error) { return maker != nullptr ? maker(handle, error) : nullptr; });
}

AOBJ audioNewStreamed(ResRef resource, std::uint32_t bufferMs) {
  const auto maker = Makers().streamedWave;
  return Listed([&](AudioErr* error) { return maker != nullptr ? maker(resource, bufferMs, error) : nullptr; });
}
