// The calls the library makes on MPEG decoder instances and, to find and
// open them, on the registry: each builds its selector's record and goes
// through the library's own binding to the registry's entry.
#pragma once

#include <cstdint>

#include "cincore/mpeg_decoder_calls.h"

namespace cincore::mpeg_decoder {

// The registry: the next "mpeg" "syst" component after `after` (0: from the
// start), 0 at the end; instances, their versions and closing them.
ComponentId FindNext(ComponentId after);
ComponentInstance Open(ComponentId component);
std::int32_t Version(ComponentInstance instance);
void Close(ComponentInstance instance);

std::int32_t Task(ComponentInstance instance);
std::int32_t OpenStream(ComponentInstance instance, const CinMpegScanState& scan, const CinMpegStreamRecord& stream,
                        CinMpegReadProc read);
std::int32_t SetActive(ComponentInstance instance, bool active);
std::int32_t SetRate(ComponentInstance instance, std::int32_t rate);
std::int32_t SetRect(ComponentInstance instance, const CinRect& rect);
std::int32_t GoToTime(ComponentInstance instance, std::uint64_t position);
std::int32_t SetVolume(ComponentInstance instance, std::int16_t volume);
std::int32_t SetFlag(ComponentInstance instance, std::int32_t flag);
std::int32_t GetFrame(ComponentInstance instance, std::int32_t time, std::uint64_t position, std::uint8_t* buffer,
                      std::uint32_t bufferSize);
std::int32_t SetWindow(ComponentInstance instance, void* window, void* brush);

}  // namespace cincore::mpeg_decoder
