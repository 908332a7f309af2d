// Talking to the user through the desktop: message boxes with texts from
// the program's string table, and dropping input the user gave while the
// program could not take it.
#pragma once

#include <cstdint>

// Room for a string-table text (its terminating zero included).
inline constexpr int kStringResourceSize = 256;

// With a non-zero id the text is the program's string resource id (the
// given text when there is none), else the given text; shown with no
// caption and an OK button, owned by the frame window when there is one.
// The button pressed.
int MessageBoxById(const char* text, std::uint32_t id);
// Removes every waiting keyboard message, then every mouse message, from
// the thread's queue; paints, timers and the rest stay.
void FlushInputEvents();
