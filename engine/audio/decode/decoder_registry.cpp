// The decoder registry: a doubly linked list of XDec nodes, newest first, so
// that a later registration for the same encoding wins.
#include <mutex>
#include <new>

#include "audio/container/wave_container.h"
#include "audio/decode/adpcm_decoder.h"
#include "audio/decode/pcm_decoder.h"
#include "audio/decode/wave_decoder.h"
#include "common/tag.h"
#include "platform/lock_order.h"

namespace {

// Written into each live node and cleared before the node is deleted.
constexpr std::uint32_t kNodeTag = vorlak::MakeTag("XDec");

struct Registry {
  platform::RankedMutex mutex{platform::LockRank::kEngineDecoders};
  XDec* head = nullptr;
  // Called with each result while the registry mutex is held.
  void (*errorSink)(AudioErr) = nullptr;
};

Registry& TheRegistry() {
  static Registry registry;
  return registry;
}

void Record(Registry& registry, AudioErr error) {
  if (registry.errorSink != nullptr) registry.errorSink(error);
}

// Compares addresses only, so a pointer that is not linked is never dereferenced.
bool Linked(const Registry& registry, const XDec* node) {
  for (const XDec* at = registry.head; at != nullptr; at = at->next)
    if (at == node) return true;
  return false;
}

}  // namespace

XDec* audioRegisterDecoder(std::uint32_t encoding, waveXDecFactory factory) {
  Registry& registry = TheRegistry();
  std::lock_guard lock(registry.mutex);
  XDec* node = new (std::nothrow) XDec;
  if (node == nullptr) {
    Record(registry, kSoundErrNoMemory);
    return nullptr;
  }
  node->tag = kNodeTag;
  node->factory = factory;
  node->encoding = encoding;
  // Pushed at the head, so audioFindDecoder, walking from the head, meets the newest registration
  // for an encoding first.
  node->next = registry.head;
  if (registry.head != nullptr) registry.head->previous = node;
  registry.head = node;
  // Success is recorded as 0 too, so the sink sees every call's result.
  Record(registry, 0);
  return node;
}

AudioErr audioUnregisterDecoder(XDec* node) {
  Registry& registry = TheRegistry();
  std::lock_guard lock(registry.mutex);
  // A node is looked for in the list before it is read, so a stale or
  // foreign pointer is refused rather than followed.
  if (node == nullptr || !Linked(registry, node)) {
    Record(registry, kSoundErrBadHandle);
    return kSoundErrBadHandle;
  }
  // With no previous node this node is the head, so the head moves to its successor.
  if (node->previous != nullptr) node->previous->next = node->next;
  else registry.head = node->next;
  if (node->next != nullptr) node->next->previous = node->previous;
  node->tag = 0;
  delete node;
  Record(registry, 0);
  return 0;
}

AudioErr audioRegisterBuiltinDecoders() {
  // Type 0 is registered first, so type 1 ends up at the head; a failure stops at once with
  // kSoundErrNoMemory.
  if (audioRegisterDecoder(vorlak::audio::container::kEncodingPcm, &pcmXDec::Create) == nullptr) return kSoundErrNoMemory;
  if (audioRegisterDecoder(vorlak::audio::container::kEncodingImaAdpcm, &adpcmXDec::Create) == nullptr) return kSoundErrNoMemory;
  return 0;
}

void audioUnregisterAllDecoders() {
  Registry& registry = TheRegistry();
  std::lock_guard lock(registry.mutex);
  // Frees nodes from the head without mending previous links, since every node goes; nothing is
  // recorded to the sink.
  while (XDec* node = registry.head) {
    registry.head = node->next;
    node->tag = 0;
    delete node;
  }
}

waveXDecFactory audioFindDecoder(std::uint32_t encoding) {
  Registry& registry = TheRegistry();
  std::lock_guard lock(registry.mutex);
  for (const XDec* node = registry.head; node != nullptr; node = node->next)
    if (node->encoding == encoding) return node->factory;
  return nullptr;
}

void audioSetDecoderErrorSink(void (*sink)(AudioErr error)) {
  Registry& registry = TheRegistry();
  std::lock_guard lock(registry.mutex);
  registry.errorSink = sink;
}
