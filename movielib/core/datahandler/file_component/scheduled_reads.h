// Reads a caller asked for ahead of their time: they wait for the
// instance's next task, which runs them all (earlier than any of them is
// due), then their completions are called.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "cincore/data_handler_calls.h"

namespace file_component {

struct ScheduledRead {
  void* destination = nullptr;  // null: have the bytes at hand, read nothing out
  std::uint32_t offset = 0;
  std::uint32_t count = 0;
  std::uintptr_t refCon = 0;
  CinReadCompletionProc completion = nullptr;
};

class ScheduledReads {
 public:
  // Bounds what a caller that schedules faster than it tasks can pile up.
  static constexpr std::size_t kMaxPending = 256;

  // False when kMaxPending reads wait already.
  bool Add(const ScheduledRead& read);
  std::size_t pending() const { return pending_.size(); }

  // Runs each waiting read with run(read) -> error and calls its completion
  // with that error. A completion may schedule again: that read waits for
  // the next task.
  template <typename Run>
  void RunAll(Run run) {
    std::vector<ScheduledRead> due = std::exchange(pending_, {});
    for (const ScheduledRead& read : due) Complete(read, run(read));
  }
  // Drops every waiting read; each completion hears kDataHandlerErrCancelled.
  void CancelAll();

 private:
  static void Complete(const ScheduledRead& read, std::int32_t error);

  std::vector<ScheduledRead> pending_;
};

}  // namespace file_component
