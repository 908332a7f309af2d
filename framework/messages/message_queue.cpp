/*
 * Recycles message records and delivers them in priority order. A record is on the free list while
 * idle; once handed out it joins the cache list, and once posted it also sits in the band of its
 * priority, reusing the free list's next and previous links. Bands run from the highest priority
 * down, and each is first in, first out. DispatchAll takes the first record of the highest band,
 * delivers it and puts the record back at the free list's tail.
 */
#include "messages/message_queue.h"

#include <new>

#include "entity/entity.h"
#include "os/os.h"

TMessageQueue* gMessageQueue = nullptr;

namespace {

// The count InitCache uses when it is given zero.
constexpr std::uint32_t kDefaultCacheSize = 32;

// Gives a record back to its queue however its delivery ends.
class VacateAfterDelivery {
 public:
  // The destructor vacates the record even when HandleMessage throws, so a failed delivery does
  // not lose the record.
  VacateAfterDelivery(TMessageQueue& queue, TMessage* record) : queue_(queue), record_(record) {}
  ~VacateAfterDelivery() { queue_.Vacate(record_); }
  VacateAfterDelivery(const VacateAfterDelivery&) = delete;
  VacateAfterDelivery& operator=(const VacateAfterDelivery&) = delete;

 private:
  TMessageQueue& queue_;
  TMessage* record_;
};

}  // namespace

TMessageQueue::~TMessageQueue() = default;

// Returns 1 at the first failed allocation; the records made before it stay on the free list.
std::int16_t TMessageQueue::InitCache(std::uint32_t count) {
  if (count == 0) count = kDefaultCacheSize;
  for (std::uint32_t i = 0; i < count; ++i)
    if (!AllocateRecord()) return 1;
  return 0;
}

// bad_alloc is caught and answered with false, so that NewMessage and InitCache can report the
// failure by their return values.
bool TMessageQueue::AllocateRecord() {
  try {
    records_.emplace_back();
  } catch (const std::bad_alloc&) {
    return false;
  }
  TMessage* record = &records_.back();
  record->place.previous = freeLast_;
  if (freeLast_ != nullptr) freeLast_->place.next = record;
  else freeFirst_ = record;
  freeLast_ = record;
  return true;
}

// Returns null only when the free list is empty and growing it by one record fails.
TMessage* TMessageQueue::NewMessage() {
  if (freeFirst_ == nullptr && !AllocateRecord()) return nullptr;
  TMessage* record = freeFirst_;
  freeFirst_ = record->place.next;
  if (freeFirst_ != nullptr) freeFirst_->place.previous = nullptr;
  else freeLast_ = nullptr;

  TMessagePlace& place = record->place;
  // Clears the free-list links so that a later Insert starts from an unlinked record.
  place.previous = place.next = nullptr;
  place.handedOutBy = this;
  place.cacheNext = nullptr;
  place.cachePrevious = cacheLast_;
  if (cacheLast_ != nullptr) cacheLast_->place.cacheNext = record;
  else cacheFirst_ = record;
  cacheLast_ = record;
  ++inUse_;
  return record;
}

// A null record, or one this queue did not hand out, is ignored. The record goes to the free
// list's tail, so the most recently vacated record is handed out last.
void TMessageQueue::Vacate(TMessage* record) {
  if (record == nullptr) return;
  TMessagePlace& place = record->place;
  if (place.handedOutBy != this) {
    osDebugPrint("\nTMessageQueue::Vacate : Couldn't find TMessage in mCache");
    return;
  }
  // A record still queued would be handed out again while it waits.
  if (place.queued) Unqueue(record);

  if (place.cachePrevious != nullptr) place.cachePrevious->place.cacheNext = place.cacheNext;
  else cacheFirst_ = place.cacheNext;
  if (place.cacheNext != nullptr) place.cacheNext->place.cachePrevious = place.cachePrevious;
  else cacheLast_ = place.cachePrevious;
  place.cachePrevious = place.cacheNext = nullptr;
  place.handedOutBy = nullptr;
  --inUse_;

  place.next = nullptr;
  place.previous = freeLast_;
  if (freeLast_ != nullptr) freeLast_->place.next = record;
  else freeFirst_ = record;
  freeLast_ = record;
}

// Returns 1 for a null target or when no record can be had, 0 once the message is queued.
std::int16_t TMessageQueue::Post(TEntity* sender, TEntity* target, std::int16_t code, std::int32_t parameter,
                                 std::int16_t shortParameter, Point point, std::uint8_t modifiers,
                                 std::uint8_t character, std::int16_t priority, std::int32_t extraValue,
                                 std::int16_t extraShort, std::uint8_t virtualKey) {
  if (target == nullptr) return 1;
  TMessage* record = NewMessage();
  if (record == nullptr) return 1;
  record->extraValue = extraValue;
  record->priority = priority;
  record->code = code;
  record->character = character;
  record->modifiers = modifiers;
  record->virtualKey = virtualKey;
  record->point = point;
  record->sender = sender;
  record->target = target;
  record->parameter = parameter;
  record->shortParameter = shortParameter;
  record->extraShort = extraShort;
  Insert(record);
  return 0;
}

// Posts a copy of the message's contents under a new sender and target; the given record is not
// changed.
std::int16_t TMessageQueue::Forward(TEntity* sender, TEntity* target, const TMessage* message) {
  if (message == nullptr) return 1;
  return Post(sender, target, message->code, message->parameter, message->shortParameter, message->point,
              message->modifiers, message->character, message->priority, message->extraValue, message->extraShort,
              message->virtualKey);
}

// Example: with bands 5 and 0, a record of priority 3 stops the walk at band 0, and a new band is
// inserted before it, giving 5, 3, 0.
void TMessageQueue::Insert(TMessage* record) {
  if (record == nullptr || record->place.queued) return;
  // The band of this priority, or the place where it goes: behind every
  // band of a higher priority.
  auto band = bands_.begin();
  while (band != bands_.end() && band->priority > record->priority) ++band;
  if (band == bands_.end() || band->priority != record->priority)
    band = bands_.insert(band, Band{record->priority, nullptr, nullptr});

  TMessagePlace& place = record->place;
  place.queued = true;
  place.next = nullptr;
  place.previous = band->last;
  if (band->last != nullptr) band->last->place.next = record;
  else band->first = record;
  band->last = record;
  ++queued_;
}

// Erasing a band once it empties keeps every band in bands_ non-empty, which TakeFirst relies on.
void TMessageQueue::Unqueue(TMessage* record) {
  TMessagePlace& place = record->place;
  auto band = bands_.begin();
  while (band != bands_.end() && band->priority != record->priority) ++band;
  if (band == bands_.end()) return;  // cannot happen while the record is queued
  if (place.previous != nullptr) place.previous->place.next = place.next;
  else band->first = place.next;
  if (place.next != nullptr) place.next->place.previous = place.previous;
  else band->last = place.previous;
  place.previous = place.next = nullptr;
  place.queued = false;
  --queued_;
  if (band->first == nullptr) bands_.erase(band);
}

// Precondition: bands_ is not empty.
TMessage* TMessageQueue::TakeFirst() {
  TMessage* record = bands_.front().first;
  Unqueue(record);
  return record;
}

// The loop runs until no band is left, so messages posted during a delivery are delivered in the
// same call, a higher priority one ahead of the rest.
void TMessageQueue::DispatchAll() {
  while (!bands_.empty()) {
    TMessage* record = TakeFirst();
    VacateAfterDelivery vacate(*this, record);
    if (record->target != nullptr) record->target->HandleMessage(record);
  }
}

template <class Matches>
void TMessageQueue::RemoveWhere(Matches matches) {
  // From the last queued record to the first, as the records' order in
  // the free list then follows.
  for (std::size_t b = bands_.size(); b-- > 0;) {
    TMessage* record = bands_[b].last;
    while (record != nullptr) {
      // Saved before Unqueue clears the record's links.
      TMessage* const earlier = record->place.previous;
      // Taking the last record out erases the band; the bands still to walk
      // lie before it and keep their places.
      if (matches(*record)) {
        // Once unqueued, the record is seen by Vacate as not queued, so Vacate does not unlink it
        // a second time.
        Unqueue(record);
        Vacate(record);
      }
      record = earlier;
    }
  }
}

void TMessageQueue::RemoveForTarget(const TEntity* entity, std::int16_t code) {
  // A code of 0 removes every message for the target.
  RemoveWhere([&](const TMessage& m) { return m.target == entity && (code == 0 || m.code == code); });
}

void TMessageQueue::RemoveForSender(const TEntity* entity, std::int16_t code) {
  RemoveWhere([&](const TMessage& m) { return m.sender == entity && (code == 0 || m.code == code); });
}

void TMessageQueue::RemoveCode(std::int16_t code) {
  // Removes the matching messages whatever their sender or target.
  RemoveWhere([&](const TMessage& m) { return m.code == code; });
}
