// Message: a small modal dialog from the program's dialog templates showing
// a title and a text, with a 250 ms timer the derived class can use (the
// game waits for a disc this way). Dialogs nest: a Message shown from
// another's timer or handler keeps its own state, and the outer one goes
// on where it was once the inner one closes.
#pragma once

#include <cstdint>
#include <string>

#include "win/types.h"

// The dialog templates of messages are numbered from this id.
inline constexpr int kMessageTemplateBase = 1000;
// The dialog item that shows the text.
inline constexpr int kMessageTextItem = 3;
inline constexpr UINT kMessageTimerMs = 250;

class Message {
 public:
  // The dialog is owned by this window (null: none).
  explicit Message(HWND owner = nullptr) : owner_(owner) {}
  // Destroyed while its dialog is shown (from a timer, by its owner), the
  // message ends the dialog as if cancelled; the dialog calls it no more.
  virtual ~Message();
  Message(const Message&) = delete;
  Message& operator=(const Message&) = delete;

  // Shows template 1000 + templateOffset with the title and text until a
  // command ends it; the command's id, or -1 when the dialog could not be
  // shown (no such template).
  virtual INT_PTR DoModal(const char* text, const char* title, int templateOffset);
  // Every 250 ms while the dialog is shown.
  virtual void OnTimer() {}
  // Ends this message's dialog with the result, when it is shown.
  void End(INT_PTR result);
  // The dialog window while shown, else null.
  HWND GetDialogWindow() const;
  bool IsShown() const { return shown_ != nullptr; }

  struct ShownRecord;

 private:
  HWND owner_;
  ShownRecord* shown_ = nullptr;
};
