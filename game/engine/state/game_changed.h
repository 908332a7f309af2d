// The main controller's game-changed flag, which decides whether leaving
// asks to save. The controller owns the flag; game variables and the
// clean-game command tell it through this one hook.
#pragma once

namespace game {

using GameChangedHook = void (*)(int changed, void* user);

// Returns nothing; the previous hook is handed back through the out
// parameters so that a test or a controller can restore it.
void SetGameChangedHook(GameChangedHook hook, void* user, GameChangedHook* previousHook = nullptr,
                        void** previousUser = nullptr);

namespace game_changed_detail {
// The hook and its user; set only through SetGameChangedHook.
extern GameChangedHook gHook;
extern void* gHookUser;
}  // namespace game_changed_detail

// Inline: every change of a variable passes here, most often with no hook
// set, and a script's inner loop changes variables.
inline void SetGameChanged(int changed) {
  if (game_changed_detail::gHook != nullptr) game_changed_detail::gHook(changed, game_changed_detail::gHookUser);
}

}  // namespace game
