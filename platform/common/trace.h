// Tracing at the layer's boundaries, by channel, to standard error.
//
// VELMOR_TRACE names the channels to trace, separated by commas ("all" for
// every one), e.g. VELMOR_TRACE=user,gdi,audio. A channel that is off costs
// one test of a bit; the environment is read at the first trace.
//
//   VELMOR_TRACE_AT(platform::trace::kUser, "dispatch %p %04x", window, message);
#pragma once

#include <atomic>

namespace platform::trace {

enum Channel : unsigned {
  kUser = 1u << 0,        // message dispatch and sending, window creation and destruction
  kGdi = 1u << 1,         // GDI objects made
  kAudio = 1u << 2,       // wave devices and DirectSound objects opened and closed
  kModules = 1u << 3,     // modules loaded and freed
  kDesktop = 1u << 4,     // the desktop driver, windows shown and hidden, message boxes
  kDirectDraw = 1u << 5,  // DirectDraw objects made
};

// Before the environment is read every bit is set, so the first trace of
// any channel reads it.
inline constexpr unsigned kUnread = ~0u;
extern std::atomic<unsigned> gChannels;

// Reads VELMOR_TRACE (once) and says whether channel is on.
bool ChannelOn(Channel channel);
void Write(Channel channel, const char* format, ...) __attribute__((format(printf, 2, 3)));

// The channels a VELMOR_TRACE value names; unknown names are ignored.
unsigned ParseChannels(const char* spec);
// Replaces the channels (tests; a null spec goes back to reading the
// environment at the next trace).
void SetChannels(const char* spec);

inline bool On(Channel channel) {
  return (gChannels.load(std::memory_order_relaxed) & channel) != 0 && ChannelOn(channel);
}

}  // namespace platform::trace

#define VELMOR_TRACE_AT(channel, ...)                                                   \
  do {                                                                                  \
    if (::platform::trace::On(channel)) ::platform::trace::Write(channel, __VA_ARGS__); \
  } while (false)
