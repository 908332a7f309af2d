/*
 * Turns an event code into readable text in the caller's buffer, for debug output. A code whose
 * table entry holds a name gets that name; a code outside the table or on a null gap gets
 * "Custom(n)".
 */
#include <cstdio>

#include "messages/message_queue.h"

namespace {

// A code's table index is the code minus this, so Menu Command's code 113 reads entry 13.
constexpr std::int32_t kFirstNamedCode = 100;

// Codes 100 to 154; null where a code has no name.
const char* const kEventNames[] = {
    "Init",
    "Timer",
    "Mouse Down",
    "Mouse Up",
    "Mouse double click",
    "Set Cursor",
    "Mouse Drag",
    "Auto Key",
    "Key Down",
    "Key Up",
    "Key Repeat",
    "Update",
    "Setup Menus",
    "Menu Command",
    "Menu Click",
    "Post Menu Click",
    "Set Menu Handle",
    "Get Menu Command",
    "Resume",
    "Suspend",
    "Play Sound",
    "Replace Controller",
    nullptr,
    "Quit App",
    "Win Menu Measure",
    "Win Menu Draw",
    "Correct Answer",
    "Mouse Over On",
    "Mouse Over Off",
    "Button Depressed",
    "Reset Buttons",
    "Button Selected",
    "Do Next Anim Cell",
    "Move To Next Pos.",
    "Animation Done",
    "Move Done",
    "Close Window",
    nullptr,
    "Anim Selected",
    "Error",
    "Drag Started",
    "Drag Finished",
    "Drag Object Clicked",
    "New Front Window",
    "Null Event",
    "Mouse Moved",
    nullptr,
    nullptr,
    "Display",
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    "Sound Cue",
    "Sound Done",
};

}  // namespace

char* GetMessageName(std::int32_t code, char* buffer, std::size_t size) {
  constexpr auto kCount = static_cast<std::int32_t>(sizeof kEventNames / sizeof kEventNames[0]);
  // A code below 100 gives a negative index and one past 154 an index at or past kCount; both,
  // like the null gap at 122, print as Custom, e.g. 99 gives "Custom(99)".
  const std::int32_t index = code - kFirstNamedCode;
  const char* name = index >= 0 && index < kCount ? kEventNames[index] : nullptr;
  // snprintf cuts a name that does not fit in size - 1 characters and still ends it with a null;
  // the buffer is returned so the call can sit inside a print.
  if (name != nullptr) std::snprintf(buffer, size, "%s", name);
  else std::snprintf(buffer, size, "Custom(%d)", static_cast<int>(code));
  return buffer;
}
