// The movies and sounds the stacks' own commands play: a card's movie slot
// by its code, a slot played to its end while the script waits, and a
// card's named sound as the foreground sound at once. What is missing (no
// movie manager, no such sound) is reported with the command's place and
// the command goes on without it.
#pragma once

#include <cstdint>

#include "stack_scenes.h"  // StackMovie: a card's movie slot by its code

namespace game {

class AMovie;
class AStack;
class ScriptServices;

// The slot of the code only when a movie was set up in it; null (reported
// with the text) otherwise.
AMovie* SetUpStackMovie(std::int16_t code, const char* place, const char* text);

// Shows it and plays it whole at its own rate, not looping; the space bar
// skips it; it ends stopped and hidden. Nothing for null.
void ShowAndPlayMovieOnce(ScriptServices& services, AStack& stack, AMovie* movie);

// The current card's sound of that name ("<card>_<name>_1") started at
// once at full volume.
void PlayCardSoundNow(ScriptServices& services, const char* name, const char* place);

}  // namespace game
