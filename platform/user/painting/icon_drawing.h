// Drawing icons into a DC: an icon of a module's table (its AND and XOR
// planes), or one of the message box symbols the layer draws itself.
#pragma once

#include "win/gdi.h"
#include "win/user.h"

namespace platform::user {

// The symbols, by their usual icon ids.
inline constexpr int kIconHand = 32513;
inline constexpr int kIconQuestion = 32514;
inline constexpr int kIconExclamation = 32515;
inline constexpr int kIconAsterisk = 32516;
inline constexpr int kSymbolSide = 32;

// False for a handle that is no icon.
bool DrawIconAt(HDC dc, int x, int y, HICON icon);
// One of the four symbols, kSymbolSide pixels square; false for another id.
bool DrawSymbolAt(HDC dc, int x, int y, int id);

}  // namespace platform::user
