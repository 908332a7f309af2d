// Book: the stack of the island's laboratory ("bstak", number 5), a dome
// stack. Its machines: the boiler (water, fire and grate, each change shown
// by its own movie, with its loops and sounds) and the valve lever that
// fills, empties, heats and opens it; the trap for the yrlak with its bait
// plate; the chipper lever; the laboratory book, whose page 14 shows the
// dome's combination; the switch of the card's ambient sounds. On one card
// the player is carried off to the Vashks' office, on another the trap
// springs when its time has come.
#pragma once

#include <cstdint>

#include "fmd_stack.h"

namespace game {

// The boiler: its state before and after a change (4 water, 2 fire, 1 grate
// before; 32, 16 and 8 after), and the movie-list entry of the change.
std::int16_t BoilerOldState(std::int32_t water, std::int32_t heat, std::int32_t grate);
// what: 1 water, 2 fire, 3 grate changes; any other value changes nothing.
std::int16_t BoilerNewState(std::int32_t water, std::int32_t heat, std::int32_t grate, std::int16_t what);
// -1 for a change the boiler has no movie for.
std::int16_t BoilerTransitionEntry(std::int16_t code);

class Book final : public FMDStack {
 public:
  static constexpr std::int16_t kLastLabPage = 22;
  static constexpr std::int16_t kCombinationPage = 14;

  explicit Book(ScriptServices& services);

  void Idle() override;
  // From the first idle card the player is carried to the Vashks' office;
  // on the second the trap is looked at.
  void RunIdle() override;

  // The sound-list entry the boiler's water plays; kept for the program's
  // life, whichever Book stack object is current.
  static std::int16_t BoilerSoundSet();
  std::int16_t GetIdleCard1() const { return idleCard1_; }
  std::int16_t GetIdleCard2() const { return idleCard2_; }

 private:
  std::span<const StackCommand> Commands() const override;
  void Chipper();
  void ShowLabPage();
  void LabPrevPage();
  void LabNextPage();
  void TurnLabPage(std::int16_t delta, bool first);
  void DrawDomeCombination();
  void BaitPlate();
  void Bait();
  void PutBaitOnPlate(bool onPlate);
  void SetTrap();
  // The trap's time is set and lies before now.
  bool TrapIsDue();
  void CheckCatch(std::int16_t playSound);
  void Catch(std::int16_t playSound);
  void FreeYrlak();
  void ChangeBoiler(std::int16_t what, std::int16_t soundChoice);
  void ValveControl();
  void MoveValve(std::int16_t movieCode, std::int16_t picture, std::int16_t value);
  void SoundPlug();
  std::int32_t Flag(const char* name);

  std::int16_t idleCard1_;
  std::int16_t idleCard2_;
};

}  // namespace game
