// VelmorStack: the base of the game's eight stacks. It sets every game
// variable once per game (the first stack built in a game does it), saves
// the game automatically before each card change while that debugging
// switch is on, answers the external command every stack knows ("xFlies")
// and reports any other name no stack knows, and queues a stack's idle
// routine on the script thread while the player stands on one of its idle
// cards.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

#include "script/command.h"
#include "stack/stack.h"
#include "stack_commands.h"

namespace game {

class AStateMgr;

class VelmorStack : public AStack {
 public:
  // name: the stack's archive set ("astak", "pstak", ...). Throws as AStack
  // does when the set does not open.
  VelmorStack(ScriptServices& services, const char* name, std::int16_t stackNumber);

  // Every initial game variable, in its order.
  void InitVariables() override;
  // The automatic save of the card being left, then the card.
  std::int16_t LoadCard(std::int16_t cardIndex) override;
  // The stack's own command of that name, else the one its kind shares;
  // a name none of them knows is reported as not provided.
  void ExternalCommand(std::int16_t nameIndex, std::int16_t argumentCount, const std::int16_t* arguments) final;
  // The stack's idle routine, run on the script thread by its idle command.
  virtual void RunIdle() {}

  // Queues a VelmorIdleCommand for this stack.
  void RunIdleCommand();
  // The ambient sprites: kind 0 or the other, at most count of them.
  void StartFlies(std::int16_t kind, std::int16_t count);

  // The index of the current card, -1 without one.
  std::int16_t CurrentCardIndex() const;
  // The card index of a global card ID, -1 when the stack has none: such
  // an idle card never matches.
  std::int16_t IdleCardOf(std::int32_t globalId) const;

 protected:
  // The common idle step: the card's own scripts; then true when nothing is
  // pending and the current card is one of the idle cards (the caller then
  // queues its idle command).
  bool IdleReachesIdleCard(std::initializer_list<std::int16_t> idleCards);
  AStateMgr& Variables();
  // Reports an external command's name that no class of the chain knows.
  void ReportNotProvided(const char* name);

  // The stack's own external commands, in the order they are compared.
  virtual std::span<const StackCommand> Commands() const { return {}; }
  // The entry of Commands() the name stands for; null for none.
  virtual const StackCommand* FindCommand(const char* name) const;
  // The commands a kind of stack answers after its own: every stack
  // "xFlies" (kind, largest count). False when the name is not one of them.
  virtual bool RunSharedCommand(const char* name, std::int16_t argumentCount, const std::int16_t* arguments);
};

// Runs its stack's idle routine.
class VelmorIdleCommand final : public ACommand {
 public:
  explicit VelmorIdleCommand(VelmorStack& stack) : stack_(stack) {}
  std::unique_ptr<ACommand> Clone() const override { return std::make_unique<VelmorIdleCommand>(stack_); }
  RunCost Run(ScriptServices& services) override;

 private:
  VelmorStack& stack_;
};

// Sets the initial game variables when "stackVarsInitialized" is unset or
// 0, and then sets it to 1: once per game.
void InitVariablesOnce(AStateMgr& variables);
// How many games this program has set the variables of: what lives as long
// as the program but belongs to one game compares it.
std::uint32_t GamesStarted();

}  // namespace game
