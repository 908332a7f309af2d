#include "velmor_stack.h"

#include "cluster/auto_save.h"
#include "cluster/cluster.h"
#include "external_arguments.h"
#include "initial_variables.h"
#include "names/name_compare.h"
#include "parser/command_parser.h"
#include "report/game_report.h"
#include "state/game_clock.h"
#include "state/state_mgr.h"

namespace game {
namespace {

std::uint32_t gGamesStarted = 0;

}  // namespace

void InitVariablesOnce(AStateMgr& variables) {
  StateValue initialised = variables.GetValue("stackVarsInitialized");
  if (!initialised.IsUnset() && initialised.Get() != 0) return;
  SetInitialVariables(variables);
  initialised.Set(1);
  ++gGamesStarted;
}

std::uint32_t GamesStarted() { return gGamesStarted; }

VelmorStack::VelmorStack(ScriptServices& services, const char* name, std::int16_t stackNumber)
    : AStack(services, name, stackNumber) {
  // Not through the virtual call: the concrete stack is not built yet.
  InitVariablesOnce(Variables());
  // A new or loaded game's clock starts with its first stack; a later
  // stack finds it running.
  GameClockNow(Variables());
}

AStateMgr& VelmorStack::Variables() { return Services().State().Variables(); }

void VelmorStack::InitVariables() { SetInitialVariables(Variables()); }

std::int16_t VelmorStack::LoadCard(std::int16_t cardIndex) {
  // The save holds the game as it stood on the card being left; the first
  // card of a stack leaves none. One that fails is reported, leaves the
  // earlier save whole, and the card changes all the same.
  if (GetCard() != nullptr && GetAutoSaveEnabled()) SaveAutomatically();
  return AStack::LoadCard(cardIndex);
}

void VelmorStack::ReportNotProvided(const char* name) {
  ReportError(name != nullptr ? name : "(no name)", 0, "xRoutine not provided.");
}

void VelmorStack::ExternalCommand(std::int16_t nameIndex, std::int16_t argumentCount, const std::int16_t* arguments) {
  const char* name = ExternalName(nameIndex);
  if (const StackCommand* command = FindCommand(name)) {
    command->run(*this, ExternalArguments(name, argumentCount, arguments));
    return;
  }
  if (!RunSharedCommand(name, argumentCount, arguments)) ReportNotProvided(name);
}

const StackCommand* VelmorStack::FindCommand(const char* name) const {
  if (name == nullptr) return nullptr;
  for (const StackCommand& command : Commands())
    if (CompareNames(name, command.name) == 0) return &command;
  return nullptr;
}

bool VelmorStack::RunSharedCommand(const char* name, std::int16_t argumentCount, const std::int16_t* arguments) {
  if (name == nullptr || CompareNames(name, "xFlies") != 0) return false;
  const ExternalArguments words(name, argumentCount, arguments);
  if (words.Has(2)) StartFlies(words[1], words[2]);
  return true;
}

void VelmorStack::StartFlies(std::int16_t kind, std::int16_t count) {
  Services().Pictures().MakeEverglades(kind != 0 ? 1 : 0, count);
}

std::int16_t VelmorStack::CurrentCardIndex() const { return GetCard() != nullptr ? GetCard()->GetIndex() : -1; }

std::int16_t VelmorStack::IdleCardOf(std::int32_t globalId) const {
  const std::int32_t index = RemapIDToIndex(globalId);
  return index > 0 && index <= 0x7FFF ? static_cast<std::int16_t>(index) : -1;
}

bool VelmorStack::IdleReachesIdleCard(std::initializer_list<std::int16_t> idleCards) {
  AStack::Idle();
  if (Services().Parser().GetPendingCount() != 0) return false;
  const std::int16_t current = CurrentCardIndex();
  if (current < 1) return false;
  for (std::int16_t card : idleCards)
    if (card == current) return true;
  return false;
}

void VelmorStack::RunIdleCommand() {
  ACommandList list;
  list.Append(std::make_unique<VelmorIdleCommand>(*this));
  PostFromTick(list);
}

RunCost VelmorIdleCommand::Run(ScriptServices&) {
  // Queued for a stack the game may have left meanwhile.
  const ACluster* cluster = ACluster::Get();
  if (cluster != nullptr && cluster->GetStack() != &stack_) return RunCost::kQuick;
  stack_.RunIdle();
  return RunCost::kMayTakeTime;
}

}  // namespace game
