// The MPEG-1 system streams of MPEG media: each is scanned, its record
// filled and offered to the decoder components, which read it through
// MPEGStreamRead; disposing of a medium frees its streams.
#pragma once

#include <cstdint>

#include "cincore/mpeg_decoder_calls.h"

namespace cincore {

// How many seconds of a stream the scan searches for its audio and video
// headers: [MPEG 32] SearchForHeaders of CVW.INI, 2 by default.
std::int32_t SearchForHeaders();

// Scans the stream at offset (size bytes) of the data handler record's
// file into the zero-filled record and opens the decoder that takes it:
// 0; -2009 for a range that holds no stream; -2008 for a stream that
// cannot be scanned or that no decoder takes; -108 without memory.
std::int16_t ScanMPEGStream(std::uint32_t dataHandlerRecord, std::int64_t offset, std::int64_t size,
                            CinMpegStreamRecord* stream);

// Offers the stream to every "mpeg" "syst" decoder; the one of the highest
// version that takes it stays open (the later one of equal versions) and
// goes into the record, 0 when none takes it.
void OpenMPEGDecoder(CinMpegStreamRecord& stream, const CinMpegScanState& scan);

// Closes the stream's decoder and frees its scan state, if any.
void FreeMPEGStreamRecord(CinMpegStreamRecord* stream);

// The read procedure handed to decoders (CinMpegReadProc): the bytes come
// from the stream's data handler.
std::int32_t MPEGStreamRead(const CinMpegStreamRecord* stream, void* buffer, std::int32_t offset, std::int32_t count);

// What MPEGStreamRead does, with the bytes from `reader` (true when it read
// them all): the record and range are checked, and reads run one at a time,
// a read made while another runs waiting for it.
using StreamBytesReader = bool (*)(std::uint32_t dataHandler, void* buffer, std::uint32_t offset, std::uint32_t count);
std::int32_t ReadStreamBytes(const CinMpegStreamRecord* stream, void* buffer, std::int32_t offset, std::int32_t count,
                             StreamBytesReader reader);

}  // namespace cincore
