// The steps the stacks' machines are built of: a movie slot of the card by
// its code, played from its start to its end; a card of the stack reached
// by its global ID through a one-command script; a word-built script run to
// its end. Without the game's movie manager there is no slot (reported
// once per call) and the movie steps do nothing.
#pragma once

#include <cstdint>
#include <initializer_list>

namespace game {

class AMovie;
class AStack;
class ScriptServices;

// The slot of the code (made empty when the card has none); null without a
// movie manager, reported.
AMovie* StackMovie(std::int16_t code);

// Opened (waiting for the open), rewound, shown and played to its end; then
// stopped and hidden. Nothing without a slot.
void PlayMovieFromStart(ScriptServices& services, AStack& stack, AMovie* movie);
// Played to its end from where it stands (opened first when it is not).
void PlayMovieToItsEnd(ScriptServices& services, AStack& stack, AMovie* movie);
// Opened (waiting), rewound and shown; not started.
void RewindAndShow(AMovie* movie);
// Started and given its first turns, so that the layer reports it playing
// before anyone asks whether it still plays.
void StartMovie(AMovie* movie);

// The script of these words (count, then commands) run to its end.
void RunWords(ScriptServices& services, std::initializer_list<std::int16_t> words);
// The player is moved to the stack's card of that global ID: the one-command
// script "go to card". A stack without that card is reported and nothing
// happens.
void GoToCardOfId(ScriptServices& services, const AStack& stack, std::int32_t globalId);

}  // namespace game
