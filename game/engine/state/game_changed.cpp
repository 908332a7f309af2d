#include "state/game_changed.h"

namespace game {
namespace {

GameChangedHook gHook = nullptr;
void* gHookUser = nullptr;

}  // namespace

void SetGameChangedHook(GameChangedHook hook, void* user, GameChangedHook* previousHook, void** previousUser) {
  if (previousHook != nullptr) *previousHook = gHook;
  if (previousUser != nullptr) *previousUser = gHookUser;
  gHook = hook;
  gHookUser = user;
}

void SetGameChanged(int changed) {
  if (gHook != nullptr) gHook(changed, gHookUser);
}

}  // namespace game
