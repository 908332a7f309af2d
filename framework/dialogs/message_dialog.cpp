#include "dialogs/message_dialog.h"

#include "win/kernel.h"
#include "win/user.h"

// What one shown dialog needs: the message it belongs to, its texts and its
// window. The records of nested dialogs form a chain, innermost first.
struct Message::ShownRecord {
  Message* message;  // null once the message is destroyed
  std::string title;
  std::string text;
  HWND dialog;
  ShownRecord* outer;

  // The message no longer names this record.
  void LeaveMessage() {
    if (message != nullptr) message->shown_ = nullptr;
  }
};

namespace {

// The record of the innermost dialog being shown.
Message::ShownRecord* gShownRecord = nullptr;

// The record that belongs to a dialog window, searched from the innermost.
Message::ShownRecord* RecordOf(HWND dialog) {
  for (Message::ShownRecord* record = gShownRecord; record != nullptr; record = record->outer) {
    if (record->dialog == dialog) return record;
  }
  return nullptr;
}

INT_PTR MessageDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_INITDIALOG: {
      auto* record = reinterpret_cast<Message::ShownRecord*>(lparam);
      if (record == nullptr) return TRUE;
      record->dialog = dialog;
      SetWindowTextA(dialog, record->title.c_str());
      SetDlgItemTextA(dialog, kMessageTextItem, record->text.c_str());
      SetTimer(dialog, 0, kMessageTimerMs, nullptr);
      return TRUE;
    }
    case WM_TIMER:
      if (Message::ShownRecord* record = RecordOf(dialog); record != nullptr && record->message != nullptr) {
        record->message->OnTimer();
      }
      return TRUE;
    case WM_COMMAND:
      EndDialog(dialog, LOWORD(wparam));
      return TRUE;
    case WM_CLOSE:
      // Closed by the desktop: as if cancelled.
      EndDialog(dialog, IDCANCEL);
      return TRUE;
    case WM_DESTROY:
      KillTimer(dialog, 0);
      if (Message::ShownRecord* record = RecordOf(dialog)) record->dialog = nullptr;
      return TRUE;
    default:
      return FALSE;
  }
}

// Makes the record the innermost for the scope and puts the outer one back
// however the scope ends.
// The message itself may be gone by then: the record knows.
class ShownScope {
 public:
  explicit ShownScope(Message::ShownRecord* record) : record_(record) {
    record_->outer = gShownRecord;
    gShownRecord = record_;
  }
  ~ShownScope() {
    gShownRecord = record_->outer;
    record_->LeaveMessage();
  }
  ShownScope(const ShownScope&) = delete;
  ShownScope& operator=(const ShownScope&) = delete;

 private:
  Message::ShownRecord* record_;
};

}  // namespace

Message::~Message() {
  if (shown_ == nullptr) return;
  ShownRecord* record = shown_;
  record->message = nullptr;
  shown_ = nullptr;
  if (record->dialog != nullptr) EndDialog(record->dialog, IDCANCEL);
}

INT_PTR Message::DoModal(const char* text, const char* title, int templateOffset) {
  // A message already shown is not shown twice.
  if (shown_ != nullptr) return -1;
  ShownRecord record{this, title != nullptr ? title : "", text != nullptr ? text : "", nullptr, nullptr};
  ShownScope scope(&record);
  shown_ = &record;
  // This message may be destroyed before the dialog returns: nothing of it
  // is touched afterwards.
  return DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(kMessageTemplateBase + templateOffset), owner_,
                         MessageDlgProc, reinterpret_cast<LPARAM>(&record));
}

void Message::End(INT_PTR result) {
  if (shown_ != nullptr && shown_->dialog != nullptr) EndDialog(shown_->dialog, result);
}

HWND Message::GetDialogWindow() const { return shown_ != nullptr ? shown_->dialog : nullptr; }
