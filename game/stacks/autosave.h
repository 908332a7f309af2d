// The automatic save the stacks write before each card change while the
// debugging switch "autosave" is on: the game as it stood on the card being
// left, in "AutoSave.vlm" in the program folder (which the layer keeps in
// the player's own folder). A failed save is reported and leaves no older
// automatic save behind, so that the console's "undo" never takes a stale
// game for the current one.
#pragma once

namespace game {

class AStateMgr;

// True when the file was written.
bool SaveAutomatically(const AStateMgr& variables);

inline constexpr char kAutoSaveFileName[] = "AutoSave.vlm";

}  // namespace game
