// Two engine-wide flags of a card's open sequence: a load script that drew
// a card picture or started a sound set keeps the card from drawing its
// first picture or starting its first sound set over it.
#pragma once

namespace game::card_open {

void ClearActivations();
void MarkPictureActivated();
void MarkSoundActivated();
bool PictureActivated();
bool SoundActivated();

}  // namespace game::card_open
