/*
 * Keeps one process-wide game-changed hook and its user pointer; setting a new pair can hand back
 * the pair it replaces.
 */
#include "state/game_changed.h"

namespace game {
namespace game_changed_detail {

GameChangedHook gHook = nullptr;
void* gHookUser = nullptr;

}  // namespace game_changed_detail

void SetGameChangedHook(GameChangedHook hook, void* user, GameChangedHook* previousHook, void** previousUser) {
  using game_changed_detail::gHook;
  using game_changed_detail::gHookUser;
  // Null out-parameters just skip the hand-back; the new hook and user are set either way.
  if (previousHook != nullptr) *previousHook = gHook;
  if (previousUser != nullptr) *previousUser = gHookUser;
  gHook = hook;
  gHookUser = user;
}

}  // namespace game
