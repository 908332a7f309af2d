/*
 * Queues at most kMaxPending reads and completes each with an error code, either one the caller's
 * run produces or the cancelled code.
 */
#include "scheduled_reads.h"

namespace file_component {

bool ScheduledReads::Add(const ScheduledRead& read) {
  if (pending_.size() >= kMaxPending) return false;
  pending_.push_back(read);
  return true;
}

void ScheduledReads::CancelAll() {
  RunAll([](const ScheduledRead&) { return std::int32_t{kDataHandlerErrCancelled}; });
}

void ScheduledReads::Complete(const ScheduledRead& read, std::int32_t error) {
  // A read without a completion is dropped without a call.
  if (read.completion != nullptr) read.completion(read.destination, error, read.refCon);
}

}  // namespace file_component
