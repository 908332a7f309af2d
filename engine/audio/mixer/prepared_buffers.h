// The MixBuffers made by PrepareHeader, so that a header whose fields were
// changed by hand is refused instead of followed.
#pragma once

#include "audio/mixer/mix_buffer.h"
#include "win/winmm.h"

namespace vorlak::audio::mixer {

// The tag a prepared header carries in `reserved`.
DWORD_PTR PreparedHeaderTag();
// 0 and the header's buffer, or MMSYSERR_INVALPARAM (null header, wrong size,
// no tag or a buffer the mixer did not make) or WAVERR_UNPREPARED.
MMRESULT FindPreparedBuffer(WAVEHDR* header, UINT size, MixBuffer** buffer);
MMRESULT PrepareBuffer(WAVEHDR* header, UINT size);
MMRESULT UnprepareBuffer(WAVEHDR* header, UINT size);

}  // namespace vorlak::audio::mixer
