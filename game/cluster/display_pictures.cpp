#include "cluster/display_pictures.h"

#include "display/display.h"

namespace game {

void DisplayPictures::DrawBitmap(std::int16_t bitmapId) {
  if (display_ != nullptr) display_->DrawBitmap(bitmapId);
}

void DisplayPictures::DrawBitmapRect(std::int16_t bitmapId, const Rect& rect) {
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
  return display_ != nullptr && display_->UnlockUpdate(force ? 1 : 0) != 0;
}

}  // namespace game
