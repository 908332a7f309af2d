/*
 * Serves a sound medium's data from a data handler record. Reads go straight to ReadMovieData.
 * Read-aheads, their cancelling and the read-ahead time each lock the record for the one call and
 * talk to its handler instance.
 */
#include "sound/sound_source.h"

#include "datahandler/data_handler_layer.h"
#include "datahandler/data_handler_record.h"
#include "datahandler/handler_calls.h"
#include "movie/validation.h"

namespace cincore {
namespace {

// The fallback when the record cannot be locked or the handler reports an error.
constexpr std::int32_t kDefaultReadAheadMs = 1000;
constexpr std::int32_t kRecordNotLocked = -2007;

// Read-aheads only warm the data, so their completions are ignored.
void IgnoreCompletion(void*, std::int32_t, std::uintptr_t) {}

class DataHandlerSoundSource final : public SoundSource {
 public:
  explicit DataHandlerSoundSource(BlockHandle record) : record_(record) {}

  bool Read(std::uint32_t offset, void* destination, std::uint32_t count) override {
    return ReadMovieData(record_, destination, offset, count);
  }

  void ScheduleReadAhead(std::uint32_t offset, std::uint32_t count, std::int32_t deadlineMs) override {
    LockedDataHandlerRecord locked(record_);
    if (!locked) return;
    CinScheduleRecord schedule{};
    // The deadline is given on a scale of 1000, which is milliseconds.
    schedule.time = deadlineMs;
    schedule.scale = 1000;
    data_handler::ScheduleRead(locked.instance(), nullptr, offset, count, schedule, IgnoreCompletion, 0);
  }

  std::int32_t CancelReadAheads() override {
    LockedDataHandlerRecord locked(record_);
    // Without a lock, the caller error is recorded and its result is returned.
    if (!locked) return RecordCallerError(kRecordNotLocked);
    return data_handler::CancelReads(locked.instance());
  }

  std::int32_t ReadAheadMs() override {
    LockedDataHandlerRecord locked(record_);
    std::int32_t milliseconds = 0;
    if (!locked || data_handler::GetReadAheadTime(locked.instance(), &milliseconds) != 0) return kDefaultReadAheadMs;
    return milliseconds;
  }

 private:
  BlockHandle record_;
};

}  // namespace

std::unique_ptr<SoundSource> MakeDataHandlerSoundSource(BlockHandle dataHandlerRecord) {
  return std::make_unique<DataHandlerSoundSource>(dataHandlerRecord);
}

}  // namespace cincore
