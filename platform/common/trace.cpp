/*
 * Turns VELMOR_TRACE into a mask of channel bits and writes trace lines to standard error.
 * gChannels holds the mask and starts at kUnread; the first ChannelOn that sees that value parses
 * the environment and stores the result. That result can never equal kUnread, because only the six
 * channel bits can be set. SetChannels replaces the mask, or with a null spec puts kUnread back so
 * the environment is read again. Write formats the message and sends it with one write call.
 */
#include "common/trace.h"

#include <strings.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace platform::trace {

std::atomic<unsigned> gChannels{kUnread};

namespace {

struct Named {
  const char* name;
  Channel channel;
};
// The names VELMOR_TRACE accepts, matched without regard to case, and the names NameOf prints.
constexpr Named kChannels[] = {{"user", kUser},       {"gdi", kGdi},         {"audio", kAudio},
                               {"modules", kModules}, {"desktop", kDesktop}, {"ddraw", kDirectDraw}};

const char* NameOf(Channel channel) {
  for (const Named& named : kChannels) {
    if (named.channel == channel) return named.name;
  }
  // A value that matches no single entry, such as two bits together, prints as "?".
  return "?";
}

}  // namespace

unsigned ParseChannels(const char* spec) {
  unsigned channels = 0;
  if (spec == nullptr) return 0;
  std::string text(spec);
  std::size_t start = 0;
  // Uses <= so the word after a final comma, or the whole of an empty spec, is still read as one
  // empty word.
  while (start <= text.size()) {
    std::size_t end = text.find(',', start);
    if (end == std::string::npos) end = text.size();
    std::string word = text.substr(start, end - start);
    // Trims spaces and tabs; an all-blank word becomes empty and matches no name. For example, "
    // GDI , Modules " gives kGdi | kModules.
    word.erase(0, word.find_first_not_of(" \t"));
    word.erase(word.find_last_not_of(" \t") + 1);
    // "all" sets every listed bit; an unknown word adds nothing.
    if (strcasecmp(word.c_str(), "all") == 0) {
      for (const Named& named : kChannels) channels |= named.channel;
    }
    for (const Named& named : kChannels) {
      if (strcasecmp(word.c_str(), named.name) == 0) channels |= named.channel;
    }
    start = end + 1;
  }
  return channels;
}

bool ChannelOn(Channel channel) {
  unsigned channels = gChannels.load(std::memory_order_relaxed);
  // Once a parsed mask is stored it cannot equal kUnread, so later calls skip the environment.
  if (channels == kUnread) {
    channels = ParseChannels(std::getenv("VELMOR_TRACE"));
    gChannels.store(channels, std::memory_order_relaxed);
  }
  return (channels & channel) != 0;
}

void SetChannels(const char* spec) {
  gChannels.store(spec != nullptr ? ParseChannels(spec) : kUnread, std::memory_order_relaxed);
}

void Write(Channel channel, const char* format, ...) {
  char text[512];
  va_list arguments;
  va_start(arguments, format);
  // Messages longer than 511 characters are cut.
  std::vsnprintf(text, sizeof text, format, arguments);
  va_end(arguments);
  // One write a line, so that lines of several threads do not mix.
  char line[600];
  // The thread id comes from the gettid system call, so lines from different threads can be told
  // apart.
  const int length = std::snprintf(line, sizeof line, "velmor %s [%ld] %s\n", NameOf(channel),
                                   static_cast<long>(syscall(SYS_gettid)), text);
  if (length > 0) {
    // snprintf returns the untruncated length, so it is clamped to the 599 characters the buffer
    // holds before its terminator.
    const std::size_t size = std::min<std::size_t>(static_cast<std::size_t>(length), sizeof line - 1);
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, line, size);
  }
}

}  // namespace platform::trace
