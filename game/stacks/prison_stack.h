// Prison: the prison island ("pstak", number 2), a dome stack. Besides its
// dome it has the elevator's three-button lock, which opens only once the
// character Vashk is caught and takes the five digits of "pCorrectOrder"
// in order; on one card the character Lissan appears at random moments
// (her first appearance one of four, then by turns from two groups), and
// from another the player is moved on to the Vashks stack.
#pragma once

#include <cstdint>
#include <memory>

#include "dome_stacks.h"
#include "script/command.h"

namespace game {

class Prison final : public FMDStack {
 public:
  explicit Prison(ScriptServices& services);

  void Idle() override;
  // On idle card 1 the Lissan timer; on idle card 2 the way on to stack 1.
  void RunIdle() override;

  std::int16_t GetIdleCard1() const { return idleCard1_; }
  std::int16_t GetIdleCard2() const { return idleCard2_; }

 private:
  std::span<const StackCommand> Commands() const override;
  // The elevator's lock: one of its three buttons pressed.
  void ElevatorPress(const ExternalArguments& words);
  void LissanTimer();
  void LissanAppears();

  std::int16_t idleCard1_;
  std::int16_t idleCard2_;
};

// Runs the Prison stack's idle routine.
class PrisonIdleCommand final : public ACommand {
 public:
  explicit PrisonIdleCommand(Prison& stack) : stack_(stack) {}
  std::unique_ptr<ACommand> Clone() const override { return std::make_unique<PrisonIdleCommand>(stack_); }
  RunCost Run(ScriptServices& services) override;

 private:
  Prison& stack_;
};

}  // namespace game
