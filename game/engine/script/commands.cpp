/*
 * Runs the command classes other than simple commands, each against the services it is given:
 * going to a card, going to a stack and then to the card for a global ID, playing or stopping
 * sounds, running a case's list chosen by a variable, and clearing the game-changed mark. When a
 * lookup fails, the command reports and returns without acting. Every command here returns
 * kMayTakeTime except the clean-game command, which returns kQuick.
 */
#include "script/commands.h"

#include <string>

#include "names/name_list.h"
#include "parser/command_parser.h"
#include "report/game_report.h"
#include "script/script_services.h"
#include "state/game_changed.h"
#include "state/state_mgr.h"

namespace game {

RunCost GotoCommand::Run(ScriptServices& services) {
  // A negative index is reported, and no card is loaded.
  if (cardIndex_ < 0) {
    ReportError("GotoCommand::Run", cardIndex_, "no card has a negative index");
    return RunCost::kMayTakeTime;
  }
  services.Navigation().LoadCard(cardIndex_);
  return RunCost::kMayTakeTime;
}

std::unique_ptr<GoStackCommand> GoStackCommand::ByName(std::int16_t stackNameIndex, std::int32_t globalCardId) {
  return std::make_unique<GoStackCommand>(stackNameIndex, globalCardId, false);
}

std::unique_ptr<GoStackCommand> GoStackCommand::ByNumber(std::int16_t stackNumber, std::int32_t globalCardId) {
  return std::make_unique<GoStackCommand>(stackNumber, globalCardId, true);
}

RunCost GoStackCommand::Run(ScriptServices& services) {
  std::int16_t result = 0;
  if (byNumber_) {
    // By number, the stack is loaded without any name lookup.
    result = services.Navigation().LoadStackByNumber(stack_);
  } else {
    const ANameList* stacks = services.Navigation().StackNames(NameListKind::kStacks);
    const char* name = stacks != nullptr ? stacks->Index2Name(stack_) : nullptr;
    if (name == nullptr) {
      ReportError("GoStackCommand::Run", stack_, "no stack name at that index");
      return RunCost::kMayTakeTime;
    }
    // The name list belongs to the stack being replaced.
    const std::string copy = name;
    result = services.Navigation().LoadStack(copy.c_str());
  }
  // A nonzero result means the stack did not load, so no card is looked up or loaded.
  if (result != 0) return RunCost::kMayTakeTime;
  const std::int32_t index = services.Navigation().RemapIDToIndex(globalCardId_);
  // The upper bound keeps the cast to int16 below lossless; for example, an ID that remaps to
  // 40000 is reported instead of wrapping around.
  if (index < 1 || index > 0x7FFF) {
    // Loading card -1 would read past every list of the stack.
    ReportError("GoStackCommand::Run", globalCardId_, "the stack has no card of that ID");
    return RunCost::kMayTakeTime;
  }
  services.Navigation().LoadCard(static_cast<std::int16_t>(index));
  return RunCost::kMayTakeTime;
}

RunCost BackSoundCommand::Run(ScriptServices& services) {
  services.Sounds().PlaySoundSet(set_);
  return RunCost::kMayTakeTime;
}

RunCost ForeSoundCommand::Run(ScriptServices& services) {
  services.Sounds().PlayForeground(soundId_, volume_, deferred_);
  return RunCost::kMayTakeTime;
}

RunCost StopSoundCommand::Run(ScriptServices& services) {
  switch (what_) {
    case kAll:
      services.Sounds().StopAllSounds();
      break;
    case kForeground:
      services.Sounds().StopForeground();
      break;
    case kBackground:
      services.Sounds().StopBackground(0);
      break;
    // Any other value, such as 3, stops nothing and makes no report.
    default:
      break;
  }
  return RunCost::kMayTakeTime;
}

RunCost IfCaseCommand::Run(ScriptServices& services) {
  // With no cases, it returns before the name lookup, so an index that names nothing is not
  // reported.
  if (cases_.empty()) return RunCost::kMayTakeTime;
  const ANameList* variables = services.Navigation().StackNames(NameListKind::kVariables);
  const char* name = variables != nullptr ? variables->Index2Name(variable_) : nullptr;
  if (name == nullptr) {
    ReportError("IfCaseCommand::Run", variable_, "no variable name at that index");
    return RunCost::kMayTakeTime;
  }
  const StateValue value = services.State().Variables().GetValue(name);
  const Case* chosen = nullptr;
  // An unset value never matches a value case, so it falls through to the default.
  if (!value.IsUnset()) {
    for (const Case& one : cases_) {
      // The comparison uses the full 32-bit value, so 0x10001 does not match case 1.
      if (value.Get() == one.value) {
        chosen = &one;
        break;
      }
    }
  }
  if (chosen == nullptr) {
    for (const Case& one : cases_) {
      if (one.value == kDefaultCase) {
        chosen = &one;
        break;
      }
    }
  }
  // The chosen list runs inline through the parser, before this command returns.
  if (chosen != nullptr) services.Parser().Run(chosen->list, false);
  return RunCost::kMayTakeTime;
}

RunCost CleanGameCommand::Run(ScriptServices&) {
  SetGameChanged(0);
  return RunCost::kQuick;
}

}  // namespace game
