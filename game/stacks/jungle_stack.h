// Jungle: the dome stack of the jungle ("jstak", number 7). Besides its
// dome it has the icon puzzle of the tunnels, whose right five icons in the
// right order open the book ("jRBook"); the three-level lift worked by
// dragging its handle; the carriage ride; the beetles' chances; the
// creatures of the lagoon, which show themselves at random moments and
// flee when disturbed; the school toy; and two cards that move the player
// on to another stack by themselves.
#pragma once

#include <cstdint>

#include "fmd_stack.h"

namespace game {

class Jungle final : public FMDStack {
 public:
  explicit Jungle(ScriptServices& services);

  void Idle() override;
  // The lagoon creatures' timing on the four lagoon cards, the links on the
  // other two.
  void RunIdle() override;

  // The idle cards' indices, in their order (-1 for one the stack lacks).
  static constexpr int kIdleCards = 6;
  std::int16_t GetIdleCard(int i) const { return idleCards_[i]; }

  // The Jungle's command of that name; null when the Jungle has none (the
  // name goes on to every stack's commands, not the dome's: the dome's names
  // are the Jungle's own).
  static const StackCommand* Find(const char* name);

 private:
  static std::span<const StackCommand> Table();
  std::span<const StackCommand> Commands() const override;
  const StackCommand* FindCommand(const char* name) const override;
  bool RunSharedCommand(const char* name, std::int16_t argumentCount, const std::int16_t* arguments) override;
  static void RunDome(VelmorStack& stack, const ExternalArguments& words);
  static void RunBeetle(VelmorStack& stack, const ExternalArguments& words);

  // ---- The icon puzzle ----
  void ToggleIconCommand(const ExternalArguments& words);
  void IconQuery(const ExternalArguments& words);
  void CheckIcons();
  void ResetIcons();
  void TunnelPictures(int tunnel);

  // ---- Beetles and links ----
  void PlayBeetle(bool theGirlsPool);
  // Moves the game to another stack: nothing of this stack may be touched
  // after it.
  void LinkTo(std::int16_t stackNumber, std::int32_t globalCardId);

  // ---- The lift ----
  enum class LiftHandle { kDown, kMiddle, kUp };
  void DragLiftHandle(LiftHandle handle);
  void LiftMidFromDown();
  void LiftMidFromUp();
  void LiftUpFromMid();
  void LiftDownFromMid();
  // The mouth's two movies, when the mouth is open.
  void LiftMouth();

  // ---- The carriage ----
  void Carriage();
  // True when the player clicked during the ride's wait: the ride goes on.
  bool CarriageWaitsForAClick(bool clicked);

  // ---- The lagoon ----
  // The timing of the creatures' appearances (planning the next one): true
  // when one is due now.
  bool SollarAppearanceDue(int lagoon);
  void SollarIdle(int lagoon);
  void PlaySollars(int lagoon);
  void LagoonAlert(int lagoon);
  void WatchCreatureMovie(std::int16_t code, std::int32_t globalCardId, bool disturbs);
  void AlertWithFirstMovie(std::int32_t globalCardId);

  // ---- The school toy ----
  void SchoolPlayGrulk();
  void SchoolDrop(bool left);
  void SchoolEnd(bool left);
  void SchoolRestart(bool left);

  std::int16_t idleCards_[kIdleCards];
};

// The lagoon's two cards whose creatures wait for the card's own movie the
// first time: set once their timing ran, for as long as the program runs,
// and clear again in a new game.
bool LagoonFlagSet(int lagoon);
void SetLagoonFlag(int lagoon);

}  // namespace game
