// What the layer keeps for each dialog window: its procedure, whether it
// runs modally, how it ended and its default button. Guarded by a leaf lock;
// nothing is called while it is held.
#pragma once

#include <functional>
#include <optional>

#include "win/user.h"

namespace platform::user {

struct DialogRecord {
  DLGPROC procedure = nullptr;
  HINSTANCE instance = nullptr;  // where its controls find their icons
  bool modal = false;
  // A modal dialog's: the window that had the focus before the dialog took
  // it, which gets it back when the dialog ends.
  HWND focusBefore = nullptr;
  bool ended = false;
  INT_PTR result = 0;
  int defaultId = IDOK;
  // Where the layer's caption and frame put the controls' origin.
  POINT clientOrigin{0, 0};
};

void AddDialogRecord(HWND dialog, const DialogRecord& record);
void RemoveDialogRecord(HWND dialog);
std::optional<DialogRecord> DialogRecordOf(HWND dialog);
// Runs change on the record under the lock; false when there is none.
bool ChangeDialogRecord(HWND dialog, const std::function<void(DialogRecord&)>& change);

}  // namespace platform::user
