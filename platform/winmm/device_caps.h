// What the wave and MIDI caps calls share: the checks of their arguments
// and the copy of as much of the record as the caller has room for.
#pragma once

#include <algorithm>
#include <cstring>
#include <string_view>

#include "win/winmm.h"

namespace platform::winmm {

// The driver version every device of the layer reports: 4.0.
inline constexpr UINT kDriverVersion = 0x0400;

// Cuts the name to what szPname holds, with its terminating zero.
inline void CopyDeviceName(std::string_view name, CHAR (&out)[MAXPNAMELEN]) {
  const std::size_t length = std::min<std::size_t>(name.size(), MAXPNAMELEN - 1);
  std::memcpy(out, name.data(), length);
  out[length] = '\0';
}

// fill(record) is asked only once the device id and the pointer are good.
template <typename Caps, typename Fill>
MMRESULT AnswerCaps(UINT_PTR deviceId, UINT deviceCount, Caps* caps, UINT capsSize, Fill fill) {
  if (deviceId >= deviceCount) return MMSYSERR_BADDEVICEID;
  if (caps == nullptr) return MMSYSERR_INVALPARAM;
  Caps record{};
  fill(static_cast<UINT>(deviceId), record);
  std::memcpy(caps, &record, std::min<std::size_t>(capsSize, sizeof record));
  return MMSYSERR_NOERROR;
}

}  // namespace platform::winmm
