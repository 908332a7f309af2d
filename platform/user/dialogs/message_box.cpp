// MessageBoxA: a dialog the layer lays out for the text, drawn in the
// owner's window (or in a window of its own without one) and run modally
// on the thread's message pump. Headless, the null desktop may answer it
// without showing it, as tests say.
#include <algorithm>
#include <cstdio>
#include <string>

#include "common/trace.h"
#include "desktop/desktop.h"
#include "user/dialogs/dialogs.h"
#include "user/dialogs/message_box_buttons.h"
#include "user/messages/modal_loop.h"
#include "user/painting/icon_drawing.h"
#include "user/painting/ui_drawing.h"
#include "win/kernel.h"

namespace platform::user {
namespace {

constexpr UINT kButtonsMask = 0x000F;
constexpr UINT kIconMask = 0x00F0;
constexpr UINT kAbortRetryIgnore = 0x0002;

// Layout in pixels.
constexpr int kMargin = 12;
constexpr int kTextWidth = 360;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 23;
constexpr int kButtonGap = 8;
constexpr int kTextId = 0xFFFF;
constexpr int kIconId = 20;

int SymbolOf(UINT type) {
  switch (type & kIconMask) {
    case MB_ICONERROR:
      return kIconHand;
    case MB_ICONQUESTION:
      return kIconQuestion;
    case MB_ICONWARNING:
      return kIconExclamation;
    case MB_ICONINFORMATION:
      return kIconAsterisk;
    default:
      return 0;
  }
}

// The label with its mnemonic marked.
std::string MarkedLabel(int id) {
  const std::string label = ButtonLabel(id);
  return id == IDOK || id == IDCANCEL ? label : "&" + label;
}

SIZE TextExtent(const std::string& text) {
  HDC dc = CreateCompatibleDC(nullptr);
  SIZE extent{0, 0};
  if (dc == nullptr) return extent;
  {
    ui::UiTextScope scope(dc);
    TEXTMETRICA metrics{};
    GetTextMetricsA(dc, &metrics);
    const auto lines = ui::WrapText(dc, text, kTextWidth);
    for (const std::string& line : lines) {
      SIZE size{0, 0};
      if (!line.empty()) GetTextExtentPoint32A(dc, line.c_str(), static_cast<int>(line.size()), &size);
      extent.cx = std::max(extent.cx, size.cx);
    }
    extent.cy = static_cast<LONG>(lines.size()) * metrics.tmHeight;
  }
  DeleteDC(dc);
  return extent;
}

DialogTemplate Layout(const char* text, const char* caption, UINT type, const MessageBoxButtons& buttons) {
  const SIZE extent = TextExtent(text);
  const int symbol = SymbolOf(type);
  const int textLeft = kMargin + (symbol != 0 ? kSymbolSide + kMargin : 0);
  const int textHeight = std::max<int>(extent.cy, symbol != 0 ? kSymbolSide : 0);
  const int buttonsWidth = buttons.count * kButtonWidth + (buttons.count - 1) * kButtonGap;
  DialogTemplate dialog;
  dialog.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER;
  dialog.caption = caption;
  dialog.width = std::max<int>(textLeft + extent.cx + kMargin, buttonsWidth + 2 * kMargin);
  dialog.height = kMargin + textHeight + kMargin + kButtonHeight + kMargin;
  const DWORD child = WS_CHILD | WS_VISIBLE;
  if (symbol != 0) {
    dialog.items.push_back(DialogItemTemplate{child | SS_ICON, kIconId, kMargin, kMargin, kSymbolSide, kSymbolSide,
                                              ControlKind::kStatic, "#" + std::to_string(symbol)});
  }
  dialog.items.push_back(DialogItemTemplate{child | SS_LEFT | SS_NOPREFIX, kTextId, textLeft, kMargin,
                                            std::max<int>(extent.cx, 1), textHeight, ControlKind::kStatic, text});
  int x = (dialog.width - buttonsWidth) / 2;
  for (int index = 0; index < buttons.count; ++index) {
    const DWORD style = child | WS_TABSTOP | (index == 0 ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
    dialog.items.push_back(DialogItemTemplate{style, buttons.ids[index], x, dialog.height - kMargin - kButtonHeight,
                                              kButtonWidth, kButtonHeight, ControlKind::kButton,
                                              MarkedLabel(buttons.ids[index])});
    x += kButtonWidth + kButtonGap;
  }
  return dialog;
}

bool IsButtonOf(const MessageBoxButtons& buttons, int id) {
  return std::find(buttons.ids, buttons.ids + buttons.count, id) != buttons.ids + buttons.count;
}

INT_PTR MessageBoxProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    SetWindowLongPtrA(dialog, GWL_USERDATA, lParam);
    return TRUE;
  }
  if (message != WM_COMMAND) return FALSE;
  const auto* buttons = reinterpret_cast<const MessageBoxButtons*>(GetWindowLongPtrA(dialog, GWL_USERDATA));
  const int id = LOWORD(wParam);
  if (buttons == nullptr) return FALSE;
  // Escape and closing answer as the box's kind says.
  if (IsButtonOf(*buttons, id)) EndDialog(dialog, id);
  else if (id == IDCANCEL) EndDialog(dialog, buttons->escape);
  return TRUE;
}

int ShowInWindow(HWND owner, const char* text, const char* caption, UINT type) {
  const MessageBoxButtons buttons = ButtonsOf(type);
  const DialogTemplate dialog = Layout(text, caption, type, buttons);
  HWND window = CreateDialogFromTemplate(nullptr, dialog, TemplateUnits::kPixels, owner, MessageBoxProcedure,
                                         reinterpret_cast<LPARAM>(&buttons), true);
  if (window == nullptr) return 0;
  // The desktop could not show the box (the first window the program
  // showed): the desktop's own box stands in.
  if (platform::desktop::CannotShowWindows()) {
    DestroyWindow(window);
    return 0;
  }
  const INT_PTR answer = RunModalDialog(window, owner);
  // Gone without a button (its window destroyed, or the program quitting).
  return IsButtonOf(buttons, static_cast<int>(answer)) ? static_cast<int>(answer) : buttons.escape;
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

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  using namespace platform;
  if (text == nullptr) text = "";
  // The original titles a box without a caption this way.
  if (caption == nullptr) caption = "Error";
  VELMOR_TRACE_AT(trace::kDesktop, "message box \"%s\" (type 0x%x): %s", caption, type, text);
  if (const int answer = desktop::AnswerWithoutShowing(owner, text, caption, type); answer != 0) return answer;
  // A cooperative thread cannot run the modal loop (it would hold the
  // others); nor can a thread whose owner window lies elsewhere. The
  // desktop's own box stands in there.
  if (user::OnThreadsOwnStack() && !desktop::CannotShowWindows()) {
    VELMOR_TRACE_AT(trace::kDesktop, "  drawn in the program's window");
    if (const int answer = user::ShowInWindow(owner, text, caption, type); answer != 0) return answer;
  }
  // Drawn in the program's windows, the box could not be seen: the user
  // reads it on standard error too, whether or not the desktop shows its
  // own box.
  if (desktop::CannotShowWindows()) std::fprintf(stderr, "%s: %s\n", caption, text);
  VELMOR_TRACE_AT(trace::kDesktop, "  shown by the desktop");
  return desktop::ShowMessageBox(owner, text, caption, type);
}
