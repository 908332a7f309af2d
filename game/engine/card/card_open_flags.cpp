#include "card/card_open_flags.h"

namespace game::card_open {
namespace {

// Touched from the main thread's cooperative threads only.
bool gPictureActivated = false;
bool gSoundActivated = false;

}  // namespace

void ClearActivations() {
  gPictureActivated = false;
  gSoundActivated = false;
}
void MarkPictureActivated() { gPictureActivated = true; }
void MarkSoundActivated() { gSoundActivated = true; }
bool PictureActivated() { return gPictureActivated; }
bool SoundActivated() { return gSoundActivated; }

}  // namespace game::card_open
