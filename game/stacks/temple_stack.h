// Temple: the stack of the temple ("tstak", number 4), a dome stack. Its
// machines: the five-button lock of the cover, the telescope wound up and
// down between five positions (the way down past the lowest, with the pin
// in and the cover open, ends the game in the crevice: an ending movie
// chosen by the story so far, the view dissolving to black and the
// credits), and the marble puzzle on the grid of holes whose pattern turns
// the power on. From one card the player is carried to the Vashks' office.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "fmd_stack.h"
#include "mem/mem.h"
#include "offscreen_port.h"
#include "state/state_value.h"
#include "temple_marbles.h"

namespace game {

class AStateMgr;

// The cover lock after a press of button (1-5), from the progress so far
// and the cover's five-digit combination.
std::int16_t CoverLockProgress(std::uint32_t combination, std::int32_t progress, std::int16_t button);

// A telescope move between positions: its movie's start and end (1/600 s).
struct TelescopeSegment {
  std::int32_t start;
  std::int32_t end;
};
// Up from position 1-4, down from 2-5; none from any other position.
std::optional<TelescopeSegment> TelescopeUpSegment(std::int32_t position);
std::optional<TelescopeSegment> TelescopeDownSegment(std::int32_t position);

// The crevice's ending: its movie-list entry and where it stops (1/600 s).
struct CreviceEnding {
  std::int16_t entry;
  std::int32_t stopTime;
};
CreviceEnding ChooseCreviceEnding(AStateMgr& variables);

class Temple final : public FMDStack {
 public:
  // Loads the marble pictures from the extras archive (a missing archive
  // or picture is reported; that marble is then not drawn).
  explicit Temple(ScriptServices& services);
  ~Temple() override;

  void Idle() override;
  void RunIdle() override;

  std::int16_t GetIdleCard() const { return idleCard_; }
  bool IsMarbleCarried() const { return marbleCarried_; }
  bool HasMarbleBitmap(int marble) const;
  // The memory handle of a marble's picture (1-6); 0 for none.
  MemHandle MarbleBitmap(int marble) const { return marbles_.At(marble); }
  // A saved background: 0 the tray strip, 1-6 under the marbles.
  bool HasSavedBackground(int entry) const { return SavedBackground(entry) != nullptr; }
  GfxPort* SavedBackground(int entry) const { return backgrounds_.at(static_cast<std::size_t>(entry)).get(); }
  const Rect& HomeRect(int marble) const { return homes_.at(static_cast<std::size_t>(marble - 1)); }

 private:
  std::span<const StackCommand> Commands() const override;
  // The marble pictures' memory handles, freed with the list.
  class MarbleBitmaps {
   public:
    MarbleBitmaps() = default;
    ~MarbleBitmaps();
    MarbleBitmaps(const MarbleBitmaps&) = delete;
    MarbleBitmaps& operator=(const MarbleBitmaps&) = delete;
    void Load();
    MemHandle At(int marble) const;

   private:
    std::vector<MemHandle> handles_;
  };

  void CoverCombo(std::int16_t button);
  void TelescopeUp();
  void TelescopeDown();
  // The locked telescope's movie when the valve is shut; false then.
  bool TelescopeValveOpen(const char* place);
  void PlayTelescopeSegment(std::int16_t movieCode, TelescopeSegment segment);
  void OpenCrevice();

  // ---- The marble puzzle ----
  void SetupCloseView();
  void DrawMarbles();
  void TakeMarble();
  void SetupFarView();
  void CheckMarbles();
  // The marble (1-6) of a hotspot name; 0 for none.
  static int MarbleOfName(const char* name);
  AHotspot* MarbleHotspot(int marble) const;
  StateValue MarbleVariable(int marble);
  void DrawMarble(int marble, const Rect& rect);
  void SendMarbleHome(int marble);
  void PlaceMarbleHotspot(std::int32_t value, int marble);
  void DropMarble(Point point, int marble);
  void LiftMarble(const Rect& rect, int marble);
  void SaveTrayStrip();
  void SaveMarbleBackground(const Rect& rect, int entry);
  void RestoreMarbleBackground(const Rect& rect, int entry);
  void FreeMarbleBackground(int entry);
  void FreeMarbleBackgrounds();
  void TakeOverBackground(int to, int from);

  std::array<Rect, kMarbleCount> homes_{};
  std::array<OffscreenPort, kMarbleCount + 1> backgrounds_;
  std::int16_t idleCard_;
  MarbleBitmaps marbles_;
  bool marbleCarried_ = false;
};

}  // namespace game
