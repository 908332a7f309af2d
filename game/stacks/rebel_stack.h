// Rebel: the rebels' village ("rstak", number 3), no dome. Through a
// window the village is seen now and then (one of twelve short views at
// random moments, while the player stands at the window), a passage card
// links the player on to the jungle, and one of the game's endings rolls
// the credits here.
#pragma once

#include <cstdint>
#include <memory>

#include "script/command.h"
#include "velmor_stack.h"

namespace game {

class Rebel final : public VelmorStack {
 public:
  explicit Rebel(ScriptServices& services);

  void Idle() override;
  // On idle card 2 the link to the jungle; on idle card 1 the village timer.
  void RunIdle() override;

  std::int16_t GetIdleCard1() const { return idleCard1_; }
  std::int16_t GetIdleCard2() const { return idleCard2_; }

 private:
  std::span<const StackCommand> Commands() const override;
  void LinkToJungle();
  void PlayVillage();
  void VillageTimer();
  void WindowSetUp();
  void CreditTime();

  std::int16_t idleCard1_;
  std::int16_t idleCard2_;
};

// Runs the Rebel stack's idle routine.
class RebelIdleCommand final : public ACommand {
 public:
  explicit RebelIdleCommand(Rebel& stack) : stack_(stack) {}
  std::unique_ptr<ACommand> Clone() const override { return std::make_unique<RebelIdleCommand>(stack_); }
  RunCost Run(ScriptServices& services) override;

 private:
  Rebel& stack_;
};

}  // namespace game
