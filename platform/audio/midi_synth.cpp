/*
 * Wraps a FluidSynth synthesizer as an AudioVoice. Create builds the settings and the synth and
 * loads the sound font at the output's rate. The message calls then pass MIDI events straight to
 * the synth, and MixInto pulls float samples from it on each mix. Both volume sides share one
 * atomic word, and the float scratch buffers grow to the largest mix seen.
 */
#include "audio/midi_synth.h"

#include <fluidsynth.h>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace platform::audio {
namespace {

// Loud enough that one note stands well above the mix's rounding, quiet
// enough that a full General MIDI arrangement rarely clips.
constexpr double kSynthGain = 0.5;
constexpr int kChannels = 16;
constexpr int kSustainController = 64;

// FluidSynth reports through its log; the layer reports through its results.
void QuietLog() {
  // FluidSynth's log handlers are global, so they are silenced once for every synth made.
  static std::once_flag once;
  std::call_once(once, [] {
    for (int level = FLUID_PANIC; level <= FLUID_DBG; ++level) fluid_set_log_function(level, nullptr, nullptr);
  });
}

}  // namespace

struct MidiSynth::Engine {
  fluid_settings_t* settings = nullptr;
  fluid_synth_t* synth = nullptr;
  ~Engine() {
    if (synth != nullptr) delete_fluid_synth(synth);
    if (settings != nullptr) delete_fluid_settings(settings);
  }
};

std::unique_ptr<MidiSynth> MidiSynth::Create(const std::string& soundFont, std::uint32_t rate, std::string* why) {
  QuietLog();
  auto engine = std::make_unique<Engine>();
  engine->settings = new_fluid_settings();
  // On any failure the Engine's destructor frees what was already made; why is written without a
  // check, so it must not be null.
  if (engine->settings == nullptr) {
    *why = "the synthesizer's settings could not be made";
    return nullptr;
  }
  fluid_settings_setnum(engine->settings, "synth.sample-rate", static_cast<double>(rate));
  fluid_settings_setnum(engine->settings, "synth.gain", kSynthGain);
  // Mixing happens on the output's thread; no threads of the synthesizer's own.
  fluid_settings_setint(engine->settings, "synth.cpu-cores", 1);
  engine->synth = new_fluid_synth(engine->settings);
  if (engine->synth == nullptr) {
    *why = "the synthesizer could not be made";
    return nullptr;
  }
  // The final 1 resets presets onto the newly loaded font.
  if (fluid_synth_sfload(engine->synth, soundFont.c_str(), 1) == FLUID_FAILED) {
    *why = "the General MIDI sound font \"" + soundFont + "\" does not load";
    return nullptr;
  }
  return std::unique_ptr<MidiSynth>(new MidiSynth(std::move(engine), soundFont, rate));
}

MidiSynth::MidiSynth(std::unique_ptr<Engine> engine, std::string soundFont, std::uint32_t rate)
    : engine_(std::move(engine)), soundFont_(std::move(soundFont)), rate_(rate) {}

MidiSynth::~MidiSynth() = default;

int MidiSynth::Polyphony() const { return fluid_synth_get_polyphony(engine_->synth); }

void MidiSynth::ShortMessage(std::uint32_t message) {
  // For 0x403C90 the status is 0x90 (note on, channel 0), data1 is 0x3C and data2 is 0x40; data
  // bytes are masked to seven bits.
  const int status = static_cast<int>(message & 0xFF);
  const int data1 = static_cast<int>((message >> 8) & 0x7F);
  const int data2 = static_cast<int>((message >> 16) & 0x7F);
  const int channel = status & 0x0F;
  fluid_synth_t* synth = engine_->synth;
  switch (status & 0xF0) {
    case 0x80: fluid_synth_noteoff(synth, channel, data1); break;
    case 0x90: fluid_synth_noteon(synth, channel, data1, data2); break;
    case 0xA0: fluid_synth_key_pressure(synth, channel, data1, data2); break;
    case 0xB0: fluid_synth_cc(synth, channel, data1, data2); break;
    case 0xC0: fluid_synth_program_change(synth, channel, data1); break;
    case 0xD0: fluid_synth_channel_pressure(synth, channel, data1); break;
    // Joins the two seven-bit bytes, low first, into one 14-bit value from 0 to 16383.
    case 0xE0: fluid_synth_pitch_bend(synth, channel, data1 | (data2 << 7)); break;
    default: break;  // system messages and stray data bytes
  }
}

void MidiSynth::SystemExclusive(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return;
  fluid_synth_sysex(engine_->synth, reinterpret_cast<const char*>(data), static_cast<int>(size), nullptr, nullptr,
                    nullptr, 0);
}

void MidiSynth::ReleaseAll() {
  for (int channel = 0; channel < kChannels; ++channel) {
    // Sustain goes off first, so notes held by the pedal do not keep sounding.
    fluid_synth_cc(engine_->synth, channel, kSustainController, 0);
    fluid_synth_all_notes_off(engine_->synth, channel);
  }
}

void MidiSynth::Restart() { fluid_synth_system_reset(engine_->synth); }

void MidiSynth::SetVolume(std::uint16_t left, std::uint16_t right) {
  // Left sits in the low half and right in the high half of one word, so a mix never reads one
  // side old and the other new.
  volume_.store(std::uint32_t{left} | (std::uint32_t{right} << 16), std::memory_order_relaxed);
}

void MidiSynth::MixInto(std::int32_t* mix, std::uint32_t frames, std::uint32_t outputRate) {
  // Made for one rate; an output that changed its rate since gets silence
  // until the device is opened again.
  if (outputRate != rate_ || frames == 0) return;
  // The buffers only grow; a smaller mix reuses them.
  if (frames > scratchFrames_) {
    left_ = std::make_unique<float[]>(frames);
    right_ = std::make_unique<float[]>(frames);
    scratchFrames_ = frames;
  }
  fluid_synth_write_float(engine_->synth, static_cast<int>(frames), left_.get(), 0, 1, right_.get(), 0, 1);
  const std::uint32_t volume = volume_.load(std::memory_order_relaxed);
  // At 0xFFFF a float of 1.0 becomes 32767; at 0x8000 it becomes about 16384.
  const float leftScale = 32767.0f * static_cast<float>(volume & 0xFFFF) / 65535.0f;
  const float rightScale = 32767.0f * static_cast<float>(volume >> 16) / 65535.0f;
  for (std::uint32_t i = 0; i < frames; ++i) {
    // Added unclamped; the output clamps the summed mix.
    mix[2 * i] += static_cast<std::int32_t>(std::lround(left_[i] * leftScale));
    mix[2 * i + 1] += static_cast<std::int32_t>(std::lround(right_[i] * rightScale));
  }
}

}  // namespace platform::audio
