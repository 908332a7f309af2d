// Garden: the dome stack of the garden ("gstak", number 6). Besides its
// dome it has the plateau's pools, the creature that answers the player
// ("gGrulk") and its songs, the picture viewer, the scribe's timing, the
// pin model (one pattern of pins raised at a time, turned on its table),
// the two turning viewers (the left one also shows the prison, where
// Lissan comes and goes, or the village) and a card that moves the player
// on to the Vashks by itself.
#pragma once

#include <cstdint>

#include "fmd_stack.h"

namespace game {

class AMovie;

class Garden final : public FMDStack {
 public:
  explicit Garden(ScriptServices& services);

  void Idle() override;
  // On the idle card: the player is moved to the Vashks.
  void RunIdle() override;

  std::int16_t GetIdleCard() const { return idleCard_; }

 private:
  std::span<const StackCommand> Commands() const override;
  // ---- The plateau, the creature, the imager, the scribe ----
  void DoPools();
  void PlayGrulk();
  void GrulkSong();
  void WatchImager();
  void ScribeTime();
  void ScribeCheck();

  // ---- The pins ----
  void RotatePins();
  void PinControls();
  void LowerPins(std::int32_t pattern);
  void RaisePins(std::int32_t pattern);
  // The pattern's movie opened and shown over the span, not yet playing.
  AMovie* PreparePinMovie(std::int16_t code, std::int32_t start, std::int32_t end);

  // ---- The viewers ----
  void RightViewer();
  void LeftViewer();
  // Turns a viewer's movie by the hovered hotspot's digit; false when the
  // turn leaves the viewer's table.
  bool TurnViewer(const char* place, const char* positionVariable, bool left);
  void PrisonOn();
  void PrisonOff();
  void DoLissan();
  void LissanIdle();
  void VillageOn();
  void VillageOff();
  // The idle clip's wait in ticks.
  std::int32_t LissanWait();

  std::int16_t idleCard_;
};

}  // namespace game
