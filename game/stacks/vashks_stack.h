// Vashks: the character Vashk's house ("ostak", number 1), no dome. Its
// office book and bedroom drawer close with their movies; Vashk's own book
// of 13 pages turns page by page; the watch chimes the prison elevator's
// combination; a new combination is drawn when the story asks. Its two
// endings are here: the linking-book scene, in which a passage book plays
// its movie and either the trap-book's movie runs past its fatal moment
// (the game ends) or the player touches the book in time and Vashk is
// caught; and the final ending, whose movie depends on Vashk's fate. From
// five cards the player is sent on to the other stacks.
#pragma once

#include <cstdint>

#include "gfx/rect.h"
#include "velmor_stack.h"

namespace game {

class AMovie;

class Vashks final : public VelmorStack {
 public:
  explicit Vashks(ScriptServices& services);

  void Idle() override;
  // On one of the five idle cards: on to its stack and card.
  void RunIdle() override;

  static constexpr std::int16_t kIdleCards = 5;
  std::int16_t GetIdleCard(std::int16_t n) const { return n >= 1 && n <= kIdleCards ? idleCards_[n - 1] : -1; }

 private:
  std::span<const StackCommand> Commands() const override;
  void CloseOfficeBook();
  void CloseDrawer();
  void BookClick(std::int16_t movieCode, std::int32_t start, std::int32_t end, std::int16_t book);
  // Vashk is caught: the cage, the new combination, the cage's card.
  void Capture(AMovie* movie);
  void ChimeWatch();
  void ShowVashkPage();
  void TurnVashkPages(std::int16_t step);
  void RollCreditTime();

  // The card's hotspot of that name enabled or not; reported when missing.
  void EnableHotspot(const char* name, bool enable);

  std::int16_t idleCards_[kIdleCards];
};

// A touch of the book counts strictly inside its window of movie time.
inline bool IsInTouchWindow(std::int32_t time, std::int32_t start, std::int32_t end) {
  return time > start && time < end;
}

// The trap-book's movie by its resource's name: after its first "_" it is
// "ogr_b.mov" (any case).
bool IsTrapBookMovieName(const char* resourceName);

}  // namespace game
