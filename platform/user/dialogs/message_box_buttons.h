// The buttons each kind of message box offers (the low four bits of its
// type), shared by the null desktop's answer and the SDL box.
#pragma once

#include "win/user.h"

namespace platform::user {

struct MessageBoxButtons {
  int count;
  int ids[3];
  // The answer when the box is closed without a button.
  int escape;
};

MessageBoxButtons ButtonsOf(UINT type);
const char* ButtonLabel(int id);

}  // namespace platform::user
