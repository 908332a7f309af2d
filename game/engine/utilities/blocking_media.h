// Waits that scripts make on the parser thread: a movie played to a time
// (with one cue that runs a command at a movie time), and the foreground
// sound played out. Each gives the other threads a turn between its looks,
// so the main thread keeps opening and servicing the media, and each ends
// early when its script is aborted (parser/script_waits.h).
#pragma once

#include <cstdint>
#include <memory>

#include "utilities/game_media.h"

namespace game {

class ACommand;
class AStack;
class ScriptServices;

// Until the played time reaches it, in 1/600 s; -1: the whole movie, which
// the space key may skip, stopped and hidden at the end.
inline constexpr std::int32_t kPlayWholeMovie = -1;

// One cue at a time for the whole program: setting one replaces any other.
void SetMovieCue(std::int16_t code, std::int32_t time, std::int32_t value, std::unique_ptr<ACommand> command);
void ClearMovieCue();
// The cue's movie code, -1 when none is armed.
std::int16_t GetMovieCueCode();

// The stack is the one whose kept key and mouse state the wait reads (null:
// no skipping by key); the services run the cue's command.
void PlayMovieBlocking(BlockingMovie* movie, std::int32_t until, ScriptServices& services, AStack* stack);

// Waits while the sound that is foreground now is still the foreground
// sound and plays.
void WaitForForegroundSound(ScriptServices& services);

}  // namespace game
