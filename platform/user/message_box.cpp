// MessageBoxA and the hooks tests use to answer and read message boxes.
#include <mutex>

#include "backend/backend.h"
#include "platform/testing/desktop.h"
#include "user/message_box_buttons.h"

namespace platform::user {
namespace {

constexpr UINT kButtonsMask = 0x000F;
constexpr UINT kAbortRetryIgnore = 0x0002;

struct HeadlessBoxes {
  std::mutex mutex;
  int answer = 0;
  std::vector<platform::testing::MessageBoxRecord> shown;
};

HeadlessBoxes& Boxes() {
  static HeadlessBoxes* boxes = new HeadlessBoxes;
  return *boxes;
}

}  // namespace

MessageBoxButtons ButtonsOf(UINT type) {
  switch (type & kButtonsMask) {
    case MB_OKCANCEL:
      return {2, {IDOK, IDCANCEL}, IDCANCEL};
    case kAbortRetryIgnore:
      return {3, {IDABORT, IDRETRY, IDIGNORE}, IDABORT};
    case MB_YESNOCANCEL:
      return {3, {IDYES, IDNO, IDCANCEL}, IDCANCEL};
    case MB_YESNO:
      return {2, {IDYES, IDNO}, IDNO};
    case MB_RETRYCANCEL:
      return {2, {IDRETRY, IDCANCEL}, IDCANCEL};
    default:
      return {1, {IDOK}, IDOK};
  }
}

const char* ButtonLabel(int id) {
  switch (id) {
    case IDOK:
      return "OK";
    case IDCANCEL:
      return "Cancel";
    case IDABORT:
      return "Abort";
    case IDRETRY:
      return "Retry";
    case IDIGNORE:
      return "Ignore";
    case IDYES:
      return "Yes";
    case IDNO:
      return "No";
    default:
      return "";
  }
}

}  // namespace platform::user

namespace platform::testing {

void SetMessageBoxAnswer(int answer) {
  auto& boxes = user::Boxes();
  std::lock_guard lock(boxes.mutex);
  boxes.answer = answer;
}

const std::vector<MessageBoxRecord>& MessageBoxesShown() { return user::Boxes().shown; }

void ClearMessageBoxesShown() {
  auto& boxes = user::Boxes();
  std::lock_guard lock(boxes.mutex);
  boxes.shown.clear();
}

}  // namespace platform::testing

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  if (text == nullptr) text = "";
  // The original titles a box without a caption this way.
  if (caption == nullptr) caption = "Error";
  if (platform::testing::IsHeadless()) {
    auto& boxes = platform::user::Boxes();
    std::lock_guard lock(boxes.mutex);
    boxes.shown.push_back({text, caption, type});
    return boxes.answer != 0 ? boxes.answer : platform::user::ButtonsOf(type).ids[0];
  }
  return platform::backend::ShowMessageBox(owner, text, caption, type);
}
