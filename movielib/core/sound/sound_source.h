// Where a sound medium's bytes come from: reads of its pieces, hints of the
// pieces it will want next, and the handler's advice on how far ahead to
// give them. A movie's medium reads through the movie's data-handler
// record; tests give a medium its bytes from memory.
#pragma once

#include <cstdint>
#include <memory>

#include "cincore/core_calls.h"

namespace cincore {

class SoundSource {
 public:
  virtual ~SoundSource() = default;
  // true when every byte was read.
  virtual bool Read(std::uint32_t offset, void* destination, std::uint32_t count) = 0;
  // The bytes at offset will be wanted within deadlineMs.
  virtual void ScheduleReadAhead(std::uint32_t offset, std::uint32_t count, std::int32_t deadlineMs) = 0;
  // Forgets every hint given; 0, or the error.
  virtual std::int32_t CancelReadAheads() = 0;
  // How far ahead hints should go, in milliseconds; 1000 when the handler
  // gives no answer.
  virtual std::int32_t ReadAheadMs() = 0;
};

// Through a movie's data-handler record (a block of the owner's table).
std::unique_ptr<SoundSource> MakeDataHandlerSoundSource(BlockHandle dataHandlerRecord);

}  // namespace cincore
