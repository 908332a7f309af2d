/*
 * One DialogRecord is kept per dialog window in a process-wide map guarded by a ranked mutex.
 * Readers get copies from DialogRecordOf, so any change must go through ChangeDialogRecord, which
 * edits the stored record in place under the lock. Adding replaces any record already held for the
 * handle, and removing erases it.
 */
#include "user/dialogs/dialog_records.h"

#include <mutex>
#include <unordered_map>

#include "platform/lock_order.h"

namespace platform::user {
namespace {

struct DialogRecords {
  RankedMutex mutex{LockRank::kDialogs};
  std::unordered_map<HWND, DialogRecord> byWindow;
};

DialogRecords& Records() {
  // The map is allocated once and never deleted, so it stays usable while statics are destroyed.
  static auto* records = new DialogRecords;
  return *records;
}

}  // namespace

void AddDialogRecord(HWND dialog, const DialogRecord& record) {
  DialogRecords& records = Records();
  std::lock_guard lock(records.mutex);
  records.byWindow[dialog] = record;
}

void RemoveDialogRecord(HWND dialog) {
  DialogRecords& records = Records();
  std::lock_guard lock(records.mutex);
  records.byWindow.erase(dialog);
}

std::optional<DialogRecord> DialogRecordOf(HWND dialog) {
  DialogRecords& records = Records();
  std::lock_guard lock(records.mutex);
  const auto found = records.byWindow.find(dialog);
  if (found == records.byWindow.end()) return std::nullopt;
  // This returns a copy, so later changes to the map are not seen through it.
  return found->second;
}

bool ChangeDialogRecord(HWND dialog, const std::function<void(DialogRecord&)>& change) {
  DialogRecords& records = Records();
  std::lock_guard lock(records.mutex);
  const auto found = records.byWindow.find(dialog);
  if (found == records.byWindow.end()) return false;
  // change runs with the lock held. The header's leaf rule means it should only edit fields,
  // calling nothing that may lock again.
  change(found->second);
  return true;
}

}  // namespace platform::user
