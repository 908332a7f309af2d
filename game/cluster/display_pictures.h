// The picture service the cluster hands out: card pictures, scrolls,
// transitions, the update lock, water and ambient sprites, all the
// display's while it lives (the last card's close scripts, run as the
// cluster goes, draw nothing).
#pragma once

#include "script/picture_services.h"

namespace game {

class ADisplay;

class DisplayPictures final : public PictureServices {
 public:
  void Attach(ADisplay* display) { display_ = display; }

  void DrawBitmap(std::int16_t bitmapId) override;
  void DrawBitmapRect(std::int16_t bitmapId, const Rect& rect) override;
  void ScrollBitmap(const ScrollRequest& request) override;
  void QueueEffect(std::int16_t code, const Rect& rect) override;
  void LockUpdate() override;
  bool UnlockUpdate(bool force) override;
  void MakeWater(std::int16_t sfxeId, std::int16_t type) override;
  void ClearWater() override;
  void ClearEverglades() override;
  void StepAmbientEffects() override;
  void MakeEverglades(std::int16_t kind, std::int16_t n) override;
  void DrawDebugOverlay(bool cardInfo, bool hotspotBoxes) override;

 private:
  ADisplay* display_ = nullptr;
};

}  // namespace game
