/*
 * Decodes MPEG audio with mpg123 fed from memory, to 16-bit signed stereo at the given rate. Open
 * leaves the handle null when the rate or the format setup fails, and Feed then does nothing;
 * Reset drops everything fed by closing and opening again. Feed pushes the bytes in and reads
 * until mpg123 wants more.
 */
#include "sound_decoder.h"

#include <mpg123.h>

#include <mutex>

namespace mpeg_component {
namespace {

mpg123_handle* Handle(void* handle) { return static_cast<mpg123_handle*>(handle); }

}  // namespace

SoundDecoder::SoundDecoder(long rate) : rate_(rate) { Open(); }

SoundDecoder::~SoundDecoder() { Close(); }

void SoundDecoder::Open() {
  static std::once_flag initialised;
  // mpg123_init runs once per process, before the first handle.
  std::call_once(initialised, [] { mpg123_init(); });
  int error = MPG123_OK;
  mpg123_handle* handle = mpg123_new(nullptr, &error);
  if (handle == nullptr) return;
  mpg123_param(handle, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
  mpg123_format_none(handle);
  if (rate_ <= 0 || mpg123_format(handle, rate_, MPG123_STEREO, MPG123_ENC_SIGNED_16) != MPG123_OK ||
      mpg123_open_feed(handle) != MPG123_OK) {
    mpg123_delete(handle);
    return;
  }
  handle_ = handle;
}

void SoundDecoder::Close() {
  if (handle_ != nullptr) mpg123_delete(Handle(handle_));
  handle_ = nullptr;
}

void SoundDecoder::Reset() {
  Close();
  Open();
}

void SoundDecoder::Feed(const std::uint8_t* data, std::size_t size, std::vector<std::int16_t>* samples) {
  if (handle_ == nullptr) return;
  mpg123_handle* handle = Handle(handle_);
  if (size > 0 && mpg123_feed(handle, data, size) != MPG123_OK) return;
  unsigned char out[16384];
  for (;;) {
    size_t done = 0;
    const int result = mpg123_read(handle, out, sizeof out, &done);
    const auto* decoded = reinterpret_cast<const std::int16_t*>(out);
    // done counts bytes; two make one sample.
    samples->insert(samples->end(), decoded, decoded + done / sizeof(std::int16_t));
    // A new format is announced before its samples, so reading goes on.
    if (result == MPG123_NEW_FORMAT || (result == MPG123_OK && done > 0)) continue;
    // Needing more, or a frame it could not decode: what follows is tried
    // with the next bytes.
    return;
  }
}

}  // namespace mpeg_component
