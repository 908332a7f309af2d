/*
 * Logs movie-controller actions, one line each, and names action codes. LogControllerAction fills
 * a detail text with Details and looks the name up in the table through ControllerActionName. It
 * then writes both with the code to the debug log and answers 0. NoAction also answers 0 and does
 * nothing. Each text is cut to its buffer by snprintf.
 */
#include "support/controller_action_log.h"

#include <cstdio>

#include "gfx/rect.h"
#include "support/debug_log.h"
#include "win/user.h"

namespace {

struct ActionName {
  std::int16_t action;
  const char* name;
};

// Codes absent here, such as 7 or 9, come out as "undefined"; the search is linear and takes the
// first match.
constexpr ActionName kActionNames[] = {
    {1, "mcActionIdle"},
    {2, "mcActionDraw"},
    {3, "mcActionActivate"},
    {4, "mcActionDeactivate"},
    {5, "mcActionKey"},
    {6, "mcActionMouseDown"},
    {8, "mcActionPlay"},
    {12, "mcActionGoToTime"},
    {14, "mcActionSetVolume"},
    {15, "mcActionGetVolume"},
    {18, "mcActionStep"},
    {21, "mcActionSetLooping"},
    {22, "mcActionGetLooping"},
    {23, "mcActionSetLoopIsPalindrome"},
    {24, "mcActionGetLoopIsPalindrome"},
    {25, "mcActionSetGrowBoxBounds"},
    {26, "mcActionControllerSizeChanged"},
    {29, "mcActionSetSelectionBegin"},
    {30, "mcActionSetSelectionDuration"},
    {32, "mcActionSetKeysEnabled"},
    {33, "mcActionGetKeysEnabled"},
    {34, "mcActionSetPlaySelection"},
    {35, "mcActionGetPlaySelection"},
    {36, "mcActionSetUseBadge"},
    {37, "mcActionGetUseBadge"},
    {38, "mcActionSetFlags"},
    {39, "mcActionGetFlags"},
    {40, "mcActionSetPlayEveryFrame"},
    {41, "mcActionGetPlayEveryFrame"},
    {42, "mcActionGetPlayRate"},
    {44, "mcActionBadgeClick"},
};

const char* TrueFalse(std::intptr_t value) { return value != 0 ? "TRUE" : "FALSE"; }

const char* KeyMessageName(UINT message) {
  switch (message) {
    case WM_CHAR:
      return "WM_CHAR";
    case WM_KEYUP:
      return "WM_KEYUP";
    case WM_KEYDOWN:
      return "WM_KEYDOWN";
    default:
      return "Unknown";
  }
}

// The details some actions add after the name; empty for the others.
void Details(std::int16_t action, std::intptr_t parameter, char* text, std::size_t size) {
  // The text is emptied first, so actions without details, and key or mouse actions with a null
  // message, add nothing after the code.
  text[0] = '\0';
  // The parameter is read as a message only for the key (5) and mouse-down (6) actions, and as a
  // Rect only for the grow-box bounds (25); the others print it as a value.
  const auto* message = reinterpret_cast<const MSG*>(parameter);
  switch (action) {
    case 5:
      if (message != nullptr) std::snprintf(text, size, ": what:%s", KeyMessageName(message->message));
      break;
    case 6:
      if (message != nullptr) {
        std::snprintf(text, size, " MOUSECLICK at:%d, %d", static_cast<int>(message->pt.x),
                      static_cast<int>(message->pt.y));
      }
      break;
    case 14:
      // Volume and step counts keep only the low 16 bits, read as signed.
      std::snprintf(text, size, " volume:%d", static_cast<int>(static_cast<std::int16_t>(parameter)));
      break;
    case 18:
      std::snprintf(text, size, " Steps:%d", static_cast<int>(static_cast<std::int16_t>(parameter)));
      break;
    case 21:
      std::snprintf(text, size, " Loop?:%s", TrueFalse(parameter));
      break;
    case 23:
      std::snprintf(text, size, " IsPalindrome?:%s", TrueFalse(parameter));
      break;
    case 25:
      if (const auto* rect = reinterpret_cast<const Rect*>(parameter)) {
        std::snprintf(text, size, " Rect:%d,%d:%d,%d", rect->left, rect->top, rect->right, rect->bottom);
      }
      break;
    case 32:
      std::snprintf(text, size, " KeysEnabled?:%s", TrueFalse(parameter));
      break;
    case 34:
      std::snprintf(text, size, " PlaySelection?:%s", TrueFalse(parameter));
      break;
    default:
      break;
  }
}

}  // namespace

const char* ControllerActionName(std::int16_t action) {
  for (const ActionName& entry : kActionNames) {
    if (entry.action == action) return entry.name;
  }
  return "undefined";
}

std::int32_t LogControllerAction(std::uintptr_t, std::int16_t action, std::intptr_t parameter, std::intptr_t) {
  char details[64];
  Details(action, parameter, details, sizeof details);
  char line[kLogLineSize];
  // The code prints as its unsigned 16-bit value, so -1 shows as "undefined: (65535)"; action 21
  // with parameter 1 gives "mcActionSetLooping: (21) Loop?:TRUE".
  std::snprintf(line, sizeof line, "%s: (%u)%s", ControllerActionName(action),
                static_cast<unsigned>(static_cast<std::uint16_t>(action)), details);
  LogWrite(line);
  return 0;
}

std::int32_t NoAction(std::uintptr_t, std::int16_t, std::intptr_t, std::intptr_t) { return 0; }
