// MessageBoxA: the desktop shows the box (the null desktop records it and
// answers as tests say).
#include "desktop/desktop.h"
#include "user/message_box_buttons.h"

namespace platform::user {
namespace {

constexpr UINT kButtonsMask = 0x000F;
constexpr UINT kAbortRetryIgnore = 0x0002;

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

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  if (text == nullptr) text = "";
  // The original titles a box without a caption this way.
  if (caption == nullptr) caption = "Error";
  return platform::desktop::ShowMessageBox(owner, text, caption, type);
}
