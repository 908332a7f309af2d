// Engine events travel as TMessage records through the one process-wide
// TMessageQueue: posted with a priority, delivered from the run loop to
// their target entity's HandleMessage, highest priority first and first in,
// first out among equal priorities, and recycled through the queue's cache
// of records.
//
// Records are read and written by their named fields only: their layout is
// the compiler's, and a record also carries the queue's bookkeeping.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "gfx/gfx.h"

class TEntity;
class TMessageQueue;
struct TMessage;

// Priorities the framework posts at; a forwarded message keeps its own.
inline constexpr std::int16_t kPriorityInput = 6;    // Win32 input from the frame window
inline constexpr std::int16_t kPriorityItem = 4;     // window-item clicks and drags
inline constexpr std::int16_t kPriorityTimed = 3;    // timed messages
inline constexpr std::int16_t kPriorityRequest = 0;  // close requests, game-internal requests

// Where a record stands in its queue. A copy of a record is a new record:
// it stands nowhere.
class TMessagePlace {
 public:
  TMessagePlace() = default;
  TMessagePlace(const TMessagePlace&) {}
  TMessagePlace& operator=(const TMessagePlace&) { return *this; }

 private:
  friend class TMessageQueue;
  TMessageQueue* handedOutBy = nullptr;  // set while the record is in that queue's cache
  TMessage* cachePrevious = nullptr;
  TMessage* cacheNext = nullptr;
  TMessage* previous = nullptr;  // in its priority band, or in the free list
  TMessage* next = nullptr;
  bool queued = false;
};

struct TMessage {
  std::int32_t extraValue = 0;  // carried along; 0 unless a poster sets it
  std::int16_t priority = -1;   // higher is delivered first
  std::int16_t code = 0;        // event code
  std::uint8_t character = 0;   // of a key event
  std::uint8_t modifiers = 0;   // Ctrl 1, Alt 2, Shift 4
  std::uint8_t virtualKey = 0;  // of a key event
  Point point{0, 0};
  TEntity* sender = nullptr;
  TEntity* target = nullptr;
  std::int32_t parameter = 0;       // the Win32 lparam of input events
  std::int16_t shortParameter = 0;  // the Win32 wparam of input events; command ids
  std::int16_t extraShort = 0;      // carried along
  TMessagePlace place;
};

class TMessageQueue {
 public:
  TMessageQueue() = default;
  // Frees every record; none may be in use any more.
  ~TMessageQueue();
  TMessageQueue(const TMessageQueue&) = delete;
  TMessageQueue& operator=(const TMessageQueue&) = delete;

  // Allocates count records (0 means 32) ready for use. 1 when memory ran
  // out.
  std::int16_t InitCache(std::uint32_t count);

  // Takes a record, fills every field and queues it. 1 (nothing queued)
  // when the target is null or no record could be had.
  std::int16_t Post(TEntity* sender, TEntity* target, std::int16_t code, std::int32_t parameter,
                    std::int16_t shortParameter, Point point, std::uint8_t modifiers, std::uint8_t character,
                    std::int16_t priority, std::int32_t extraValue, std::int16_t extraShort, std::uint8_t virtualKey);
  // Posts a copy of the message's fields with a new sender and target.
  std::int16_t Forward(TEntity* sender, TEntity* target, const TMessage* message);
  // Queues the record behind every queued record of its priority or
  // higher. A record already queued stays where it is.
  void Insert(TMessage* record);
  // Delivers queued records one by one, always the first, until none is
  // left: records posted meanwhile are delivered in the same call, a higher
  // priority first. Each record goes back to the cache after delivery.
  void DispatchAll();

  // A record for Post: not cleared, Post overwrites every field.
  TMessage* NewMessage();
  // Takes a record back for reuse (out of the queue, if it is queued). A
  // record this queue did not hand out is left alone with a debug note.
  void Vacate(TMessage* record);

  // Removes and takes back every queued record for (or from) the entity
  // with that code; code 0 means any code.
  void RemoveForTarget(const TEntity* entity, std::int16_t code);
  void RemoveForSender(const TEntity* entity, std::int16_t code);
  void RemoveCode(std::int16_t code);

  // Records queued, handed out (queued or being delivered), allocated.
  std::uint32_t Count() const { return queued_; }
  std::uint32_t InUse() const { return inUse_; }
  std::uint32_t Allocated() const { return static_cast<std::uint32_t>(records_.size()); }

 private:
  // The queued records of one priority, in posting order.
  struct Band {
    std::int16_t priority;
    TMessage* first;
    TMessage* last;
  };

  bool AllocateRecord();
  TMessage* TakeFirst();
  void Unqueue(TMessage* record);
  template <class Matches>
  void RemoveWhere(Matches matches);

  std::vector<Band> bands_;  // highest priority first; none empty
  std::uint32_t queued_ = 0;
  std::deque<TMessage> records_;  // every record ever allocated; they never move
  TMessage* freeFirst_ = nullptr;
  TMessage* freeLast_ = nullptr;
  TMessage* cacheFirst_ = nullptr;  // handed out, oldest first
  TMessage* cacheLast_ = nullptr;
  std::uint32_t inUse_ = 0;
};

// The program's queue while it exists (the application makes it).
extern TMessageQueue* gMessageQueue;

// The name of an event code ("Mouse Down"), or "Custom(%d)"; written into
// the buffer, which is returned.
char* GetMessageName(std::int32_t code, char* buffer, std::size_t size);
