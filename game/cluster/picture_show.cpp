/*
 * Shows a picture over the view with a timed blend, puts the display's transition speed and time
 * back when a scope ends, and returns to the card named by the state variables.
 * ReturnToCurrentCard stops foreground sound before posting the stack jump, and does nothing when
 * the cluster lacks a stack, parser or state manager.
 */
#include "cluster/picture_show.h"

#include "cluster/cluster.h"
#include "display/display.h"
#include "parser/command_parser.h"
#include "script/commands.h"
#include "stack/stack.h"
#include "state/state_mgr.h"

namespace game {

void ShowPictureInView(ADisplay& display, ResRef picture, const Rect& into, bool resetLock) {
  display.LockUpdate();
  display.QueueEffect(kPictureBlendCode, kViewRect);
  display.DrawBitmapResource(picture, into, into, nullptr);
  // This changes the display's transition time beyond this call; a TransitionSettingsScope around
  // the caller puts it back.
  display.SetTransitionTime(kPictureBlendMs);
  display.UnlockUpdate(resetLock ? 1 : 0);
}

TransitionSettingsScope::TransitionSettingsScope(ADisplay& display)
    : display_(display), speed_(display.GetTransitionSpeed()), time_(display.GetTransitionTime()) {}

TransitionSettingsScope::~TransitionSettingsScope() {
  display_.SetTransitionSpeed(speed_);
  display_.SetTransitionTime(time_);
}

void ReturnToCurrentCard(ACluster& cluster) {
  AStack* stack = cluster.GetStack();
  ACommandParser* parser = cluster.GetParser();
  AStateMgr* state = cluster.GetStateMgr();
  if (stack == nullptr || parser == nullptr || state == nullptr) return;
  parser->Run(ACommandList(std::make_unique<StopSoundCommand>(StopSoundCommand::kForeground)), false);
  const std::int32_t stackNumber = state->GetValue("CurrentStackID").Get();
  // CurrentCardID holds an index, which the stack remaps to a card ID before the jump.
  const std::int32_t cardId = stack->RemapIndexToID(state->GetValue("CurrentCardID").Get());
  // Passing true posts the jump instead of running it now.
  parser->Run(ACommandList(GoStackCommand::ByNumber(static_cast<std::int16_t>(stackNumber), cardId)), true);
}

}  // namespace game
