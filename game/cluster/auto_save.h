// The automatic save: the running game saved as "AutoSave.VLM" in the
// current directory (the program folder, whose new files land in the
// player's own folder), the way a stack saves before each card change
// while autosave is on and the controller as the display goes away, and
// loaded back to undo what followed.
#pragma once

namespace game {

inline constexpr char kAutoSaveName[] = "AutoSave.VLM";

// 0 saved; 1 not: reported, and the save written before it left whole
// (it may be the only game the player has).
int SaveAutomatically();
// 0 loaded; 1 not (the running game is as it was).
int LoadAutomaticSave();

}  // namespace game
