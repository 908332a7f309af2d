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
void SetGameChanged(int changed);

}  // namespace game
