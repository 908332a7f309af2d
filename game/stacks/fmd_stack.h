// FMDStack: the base of the five stacks with a dome. The dome opens (the
// slider card's "OpenDome" hotspot) only while five sliders on a row of 25
// positions stand at the game's combination. The player drags a slider
// between its neighbours; each move is copied from two pictures held in an
// offscreen port (every position with a slider, every position empty) to
// the card page, with a tick. It also holds the dome movie's check and the
// button flash each dome stack's "ScpBtn" command runs.
//
// FMDStack knows no external command names itself: each dome stack maps
// its own names onto these operations (DomeCommandNames).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "dome_combination.h"
#include "gfx/gfx.h"
#include "gfx/rect.h"
#include "offscreen_port.h"
#include "velmor_stack.h"

namespace game {

// A dome stack's names for the dome operations (null: the stack has none).
struct DomeCommandNames {
  const char* openCard;
  const char* sliderMouseDown;
  const char* sliderMouseWithin;
  const char* resetSliders;
  const char* domeCheck;
  const char* flashButton;
  const char* flashBitmapA;
  const char* flashBitmapB;
};

// A dome stack's own constants.
struct DomeStackSetup {
  const char* name;
  std::int16_t number;
  std::int16_t sliderHotspotBase;
  const char* slidersBitmap;
  const char* backgroundBitmap;
  const char* combinationVariable;
  DomeCommandNames commands;
};

class FMDStack : public VelmorStack {
 public:
  // The combination variable starts at the sliders at the left whatever it
  // held. A slider port that cannot be made is reported ("Slider offworld
  // failure."); the stack works without its slider pictures.
  FMDStack(ScriptServices& services, const DomeStackSetup& setup);
  ~FMDStack() override;

  void OpenSliderCard();
  void SliderMouseDown();
  void SliderMouseWithin();
  void ResetSliders();
  void DomeCheck();
  void FlashButton(const char* bitmapA, const char* bitmapB);

  DomeCombination& Combination() { return combination_; }
  bool HasSliderPort() const { return sliderPort_ != nullptr; }
  bool BitmapsLoaded() const { return bitmapsLoaded_; }

 protected:
  // Runs the dome operation the name stands for in this stack; false when
  // it names none.
  bool RunDomeCommand(const char* name);
  // The dome's operations after the stack's own commands, then the chain.
  bool RunSharedCommand(const char* name, std::int16_t argumentCount, const std::int16_t* arguments) override;

 private:
  std::int16_t SliderPosFromMouse(std::int16_t low, std::int16_t high) const;
  // The rect of the current card's hotspot for slider position p; false
  // (reported) when the card has none.
  bool SliderRect(std::int16_t position, Rect* rect) const;
  void MoveSlider(const Rect& from, const Rect& to);
  void UpdateDomeHotspots();
  void CreateSliderPort();
  // A card bitmap of this card into the port at the rect (nothing when the
  // bitmap does not exist).
  void DrawCardBitmap(const char* name, const Rect& rect, GfxPort* port);

  const DomeStackSetup setup_;
  DomeCombination combination_;
  // Kept locked for as long as the stack lives: the drags copy from it.
  OffscreenPort sliderPort_;
  bool bitmapsLoaded_ = false;
};

}  // namespace game
