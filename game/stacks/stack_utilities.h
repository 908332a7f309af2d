// What the stacks' external commands share: the names of a card's own
// bitmaps and sounds ("<card index>_<name>", and "_1" after a sound's), a
// card sound's id, a filmstrip bitmap played frame by frame, and the page
// turn of the game's books (a page sound with a transition).
//
// They name resources after the current card of the current stack; without
// one the names cannot be made (null, -1, nothing drawn or played).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "gfx/rect.h"

namespace game {

class ScriptServices;

// The buffers the game's callers pass.
inline constexpr std::size_t kCardNameBuffer = 64;

// The name into the buffer of that size; null when the name or the buffer is
// null, when there is no current card, or when the name does not fit
// (reported: never cut, never past the buffer's end).
char* CardResourceName(const char* name, char* buffer, std::size_t size);
char* CardSoundName(const char* name, char* buffer, std::size_t size);
// The same for an explicit card index.
char* CardResourceNameFor(std::int16_t cardIndex, const char* name, char* buffer, std::size_t size);
char* CardSoundNameFor(std::int16_t cardIndex, const char* name, char* buffer, std::size_t size);
// As strings, built in a 128-byte buffer; empty when they cannot be made.
std::string CardResourceNameString(const char* name);
std::string CardSoundNameString(const char* name);

// The id of the sound resource named by the card sound name, -1 when the
// open archives have none.
std::int16_t FindCardSound(const char* name);

// Frames first to last (either way) of the card bitmap of that name, each
// w x h, side by side (or one above the other with vertical), drawn into
// dest one after the other with delay 60ths of a second after each. A
// missing bitmap is reported ("Can't load anim bitmap").
void AnimateBitmapFrames(const char* name, std::int16_t w, std::int16_t h, const Rect& dest, std::int16_t first,
                         std::int16_t last, std::int16_t vertical, std::int16_t delay);

// Waits for the foreground sound, then starts one of the card's two page
// sounds at the next flush with the transition queued over the view: the
// caller's next picture turns the page.
void PlayPageTurnSound(ScriptServices& services, std::int16_t transition);

}  // namespace game
