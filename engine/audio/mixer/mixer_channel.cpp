/*
 * Keeps what an open passed in and sends notifications to the channel's function callback, if
 * there is one.
 */
#include "audio/mixer/mixer_channel.h"

namespace vorlak::audio::mixer {

MixerChannel::MixerChannel() = default;

MixerChannel::~MixerChannel() = default;

void MixerChannel::KeepOpenArguments(DWORD_PTR callback, DWORD_PTR instance, DWORD flags) {
  // Only a CALLBACK_FUNCTION is kept; any other callback type leaves it null, so Notify sends
  // nothing.
  callback_ = (flags & CALLBACK_TYPEMASK) == CALLBACK_FUNCTION ? reinterpret_cast<MixerCallback>(callback) : nullptr;
  instance_ = instance;
  flags_ = flags;
}

void MixerChannel::Notify(UINT message, DWORD_PTR param1) const {
  if (callback_ == nullptr) return;
  if ((flags_ & kMixShortMessages) != 0) message &= 0xFFFF;
  callback_(handle(), message, instance_, param1, 0);
}

}  // namespace vorlak::audio::mixer
