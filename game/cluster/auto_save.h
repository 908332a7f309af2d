// The automatic save: the running game saved as "AutoSave.VLM" in the
// current directory (the program folder, whose new files land in the
// player's own folder), the way a stack saves before each card change
// while autosave is on, and loaded back to undo what followed.
#pragma once

namespace game {

inline constexpr char kAutoSaveName[] = "AutoSave.VLM";

// What a failed automatic save does with the one written before it.
enum class EarlierSave {
  // Removed: the console's "undo" then finds nothing to load rather than
  // take the game of an earlier card for the game as it stood.
  kRemovedOnFailure,
  // Left as it was: the program's last save as it ends, after which nothing
  // undoes; the earlier save may be the only game the player has.
  kKeptOnFailure,
};

// 0 saved; 1 not: reported, and the earlier automatic save removed or
// kept as asked.
int SaveAutomatically(EarlierSave earlier = EarlierSave::kRemovedOnFailure);
// 0 loaded; 1 not (the running game is as it was).
int LoadAutomaticSave();

}  // namespace game
