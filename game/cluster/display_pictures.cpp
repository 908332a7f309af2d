/*
 * Each request is passed on to the display it holds and does nothing when that display is null.
 * The debug overlay is the one part that does more: it draws card and movie details and hotspot
 * boxes through a text overlay on the current cluster. Callers need no null check of their own,
 * since only UnlockUpdate reports a result.
 */
#include "cluster/display_pictures.h"

#include "cluster/cluster.h"
#include "cluster/text_overlay.h"
#include "display/display.h"

namespace game {

void DisplayPictures::DrawBitmap(std::int16_t bitmapId) {
  if (display_ != nullptr) display_->DrawBitmap(bitmapId);
}

void DisplayPictures::DrawBitmapRect(std::int16_t bitmapId, const Rect& rect) {
  // The one rectangle is passed as both the source and the destination rectangle.
  if (display_ != nullptr) display_->DrawBitmapRect(bitmapId, rect, rect, nullptr);
}

void DisplayPictures::ScrollBitmap(const ScrollRequest& request) {
  if (display_ != nullptr)
    display_->ScrollBitmapById(request.bitmapId, request.source, request.destination, request.step, request.start,
                               request.end, request.vertical, request.delay);
}

void DisplayPictures::QueueEffect(std::int16_t code, const Rect& rect) {
  if (display_ != nullptr) display_->QueueEffect(code, rect);
}

void DisplayPictures::LockUpdate() {
  if (display_ != nullptr) display_->LockUpdate();
}

bool DisplayPictures::UnlockUpdate(bool force) {
  // Returns false both when there is no display and when the display's unlock returns 0; force is
  // passed on as 1 or 0.
  return display_ != nullptr && display_->UnlockUpdate(force ? 1 : 0) != 0;
}

void DisplayPictures::MakeWater(std::int16_t sfxeId, std::int16_t type) {
  if (display_ != nullptr) display_->MakeWater(sfxeId, type);
}

void DisplayPictures::ClearWater() {
  if (display_ != nullptr) display_->ClearWater();
}

void DisplayPictures::ClearEverglades() {
  if (display_ != nullptr) display_->ClearEverglades();
}

void DisplayPictures::StepAmbientEffects() {
  if (display_ != nullptr) display_->StepAmbientEffects();
}

void DisplayPictures::MakeEverglades(std::int16_t kind, std::int16_t n) {
  if (display_ != nullptr) display_->MakeEverglades(kind, n);
}

void DisplayPictures::DrawDebugOverlay(bool cardInfo, bool hotspotBoxes) {
  ACluster* cluster = ACluster::Get();
  // Needs both the display and a current cluster. A new overlay is made on each call, so nothing
  // is kept between calls.
  if (display_ == nullptr || cluster == nullptr) return;
  ATextOverlay overlay(*cluster, 3, 0);
  if (cardInfo) {
    overlay.DrawCardInfo();
    overlay.DrawMovieInfo();
  }
  if (hotspotBoxes) overlay.DrawHotspotBoxes();
}

}  // namespace game
