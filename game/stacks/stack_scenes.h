// What the scenes of the last three stacks share: a movie slot of the
// card's by its code, a rectangle or the view turned black at once, the end of a game
// (black view, the credits, the rest of the ending's movie, then a new
// game), and the walk on to another stack after a pause.
#pragma once

#include <cstdint>

#include "gfx/gfx.h"
#include "gfx/rect.h"

namespace game {

class AMovie;
class AStack;
class ScriptServices;

// The slot of the movie code; null (reported with the place) when the game
// plays without movies.
AMovie* StackMovie(std::int16_t code, const char* place);

// Fills the rectangle of the port with black (nothing without a port or
// when it cannot be locked).
void FillBlack(GfxPort* port, const Rect& rect);

// Fills the card page's view with black and copies it to the buffer page
// under one update lock.
void BlackenView();

// After an ending's movie: it is hidden (it may play on, heard), the view
// turns black, five seconds pass, the credits roll; when they ran to their
// end the movie plays out; then the game controller is asked for a new
// game. The stack must not be touched after it.
void FinishEnding(ScriptServices& services, AStack& stack, AMovie* movie);

// Three seconds, the stack's link sound (id 0) started at once, then the
// card of that global ID in the stack of that number.
void GoOnToStack(ScriptServices& services, std::int16_t stackNumber, std::int32_t globalCardId);

// A game time that has passed: strictly before now, by signed difference.
bool IsGameTimePast(std::int32_t time, std::int32_t now);

}  // namespace game
