// All: the stack every place shares ("astak", number 8, where a new game
// starts). It holds the two journals the player carries (Dorrel's book of
// 10 pages, Lissan's of 49, whose page 28 draws the five digits of the
// cover lock "tCorrectOrder"), the cage book and the card that moves a
// trapped player to another stack, and the setup screens with their
// start-up buttons.
#pragma once

#include <cstdint>

#include "velmor_stack.h"

namespace game {

class All final : public VelmorStack {
 public:
  explicit All(ScriptServices& services);

  void Idle() override;
  // On the trap's card: the player is moved on.
  void RunIdle() override;

  std::int16_t GetIdleCard() const { return idleCard_; }

 private:
  std::span<const StackCommand> Commands() const override;
  enum class BookState { kCover, kOpen };
  void SetBookState(BookState state);
  void ShowPage(std::int16_t page);

  void DorrelOpenBook();
  void DorrelPrevPage();
  void DorrelNextPage();
  void LissanOpenBook();
  void LissanPrevPage();
  void LissanNextPage();
  void LissanPageDisplay(std::int16_t page);
  void DoLissanNumbers();
  void CageBookOpen();
  void CageBookClose();
  // Moves the game to another stack: nothing of this stack may be touched
  // after it.
  void GetTrapped();
  void StartupButtonHide();
  void SetupComplete();

  std::int16_t idleCard_;
};

}  // namespace game
