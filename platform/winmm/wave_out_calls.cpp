// The waveOut calls: handles over the open streams, argument checks, and
// each call's work handed to its stream under the output's lock.
#include <memory>
#include <mutex>

#include "platform/handle_table.h"
#include "platform/lock_order.h"
#include "common/trace.h"
#include "winmm/wave_out_format.h"
#include "winmm/wave_out_devices.h"
#include "winmm/wave_out_stream.h"

namespace {

using platform::winmm::WaveNotice;
using platform::winmm::WaveOutStream;

// The device id is what waveOutGetID reports; the mapper is stored as 0.
struct OpenStream {
  std::unique_ptr<WaveOutStream> stream;
  platform::audio::AudioOutput* output = nullptr;
  UINT deviceId = 0;
};

// The lock order is the table mutex first, then the output's mutex, as WithStream and waveOutClose
// take them.
struct Streams {
  platform::RankedMutex mutex{platform::LockRank::kWaveOutDevices};
  // The table's keys are the HWAVEOUT handles.
  platform::HandleTable<OpenStream, 0x574F> table;  // "WO"
};

Streams& TheStreams() {
  // Never destroyed: the outputs' threads may still mix a stream left open
  // while the program exits.
  static Streams* streams = new Streams;
  return *streams;
}

std::uint64_t KeyOf(HWAVEOUT waveOut) { return reinterpret_cast<std::uintptr_t>(waveOut); }

// Runs act(open stream) with the handle table's and the output's locks held.
template <typename Act>
MMRESULT WithStream(HWAVEOUT waveOut, Act&& act) {
  Streams& streams = TheStreams();
  // The table lock stays held through act, so no close can remove the stream between the lookup
  // and its use.
  std::lock_guard tableLock(streams.mutex);
  OpenStream* open = streams.table.Find(KeyOf(waveOut));
  if (open == nullptr) return MMSYSERR_INVALHANDLE;
  std::lock_guard outputLock(open->output->Mutex());
  return act(*open);
}

template <typename Act>
MMRESULT WithHeader(HWAVEOUT waveOut, LPWAVEHDR header, UINT size, Act&& act) {
  return WithStream(waveOut, [&](OpenStream& open) -> MMRESULT {
    // The size must match exactly; MIDI accepts a larger header.
    if (header == nullptr || size != sizeof(WAVEHDR)) return MMSYSERR_INVALPARAM;
    // A null buffer is allowed only when its length is zero.
    if (header->lpData == nullptr && header->dwBufferLength != 0) return MMSYSERR_INVALPARAM;
    return act(open, *header);
  });
}

// The rates a stream may play at.
constexpr DWORD kSlowestRate = 100;
constexpr DWORD kFastestRate = 200000;

MMRESULT CheckFlags(DWORD flags, DWORD_PTR callback) {
  constexpr DWORD kKnown = WAVE_FORMAT_QUERY | WAVE_ALLOWSYNC | WAVE_MAPPED | CALLBACK_TYPEMASK;
  // Any bit outside the known ones fails the whole call.
  if ((flags & ~kKnown) != 0) return MMSYSERR_INVALFLAG;
  switch (flags & CALLBACK_TYPEMASK) {
    case CALLBACK_NULL:
      return MMSYSERR_NOERROR;
    case CALLBACK_FUNCTION:
      // A function callback needs a nonzero address.
      return callback != 0 ? MMSYSERR_NOERROR : MMSYSERR_INVALPARAM;
    case CALLBACK_WINDOW:
    case CALLBACK_THREAD:
    case CALLBACK_EVENT:
      // Only null and function callbacks are delivered.
      return MMSYSERR_NOTSUPPORTED;
    default:
      return MMSYSERR_INVALFLAG;
  }
}

}  // namespace

MMRESULT waveOutOpen(LPHWAVEOUT out, UINT deviceId, LPCWAVEFORMATEX format, DWORD_PTR callback, DWORD_PTR instance,
                     DWORD flags) {
  const bool query = (flags & WAVE_FORMAT_QUERY) != 0;
  // In query mode out may be null and is never written. Otherwise it is cleared first, so every
  // failure leaves it null.
  if (out != nullptr && !query) *out = nullptr;
  if (format == nullptr || (out == nullptr && !query)) return MMSYSERR_INVALPARAM;
  if (MMRESULT bad = CheckFlags(flags, callback)) return bad;
  // The mapper skips the count check; any other id must be below the listed count.
  if (deviceId != WAVE_MAPPER && deviceId >= waveOutGetNumDevs()) return MMSYSERR_BADDEVICEID;
  platform::audio::PcmLayout layout;
  // The rate must lie between 100 and 200000.
  if (!platform::winmm::ReadPcmFormat(*format, kSlowestRate, kFastestRate, &layout)) return WAVERR_BADFORMAT;
  // A query stops once the format passes, and nothing is opened.
  if (query) return MMSYSERR_NOERROR;

  platform::audio::AudioOutput* output = nullptr;
  if (MMRESULT failed = platform::winmm::OutputOfWaveDevice(deviceId, &output)) return failed;
  auto open = std::make_unique<OpenStream>();
  open->output = output;
  open->deviceId = deviceId == WAVE_MAPPER ? 0 : deviceId;

  HWAVEOUT handle;
  WaveNotice opened;
  {
    Streams& streams = TheStreams();
    std::lock_guard lock(streams.mutex);
    // The raw pointer is kept because open is moved into the table. The stream is made after Add
    // because its callback needs the handle, which is the new key.
    OpenStream* kept = open.get();
    handle = reinterpret_cast<HWAVEOUT>(streams.table.Add(std::move(open)));
    WaveOutStream::Callback notify;
    if ((flags & CALLBACK_TYPEMASK) == CALLBACK_FUNCTION) {
      notify = {reinterpret_cast<LPWAVECALLBACK>(callback), handle, instance};
    }
    kept->stream = std::make_unique<WaveOutStream>(layout, notify);
    opened = kept->stream->NoticeOf(WOM_OPEN);
    // Attach comes last and under the table lock, so a stream that is being mixed can already be
    // found by its handle.
    output->Attach(kept->stream.get());
  }
  *out = handle;
  VELMOR_TRACE_AT(platform::trace::kAudio, "waveOut %p open on device %u: %lu Hz, %u channels, %u bits",
                  static_cast<void*>(handle), deviceId, static_cast<unsigned long>(format->nSamplesPerSec),
                  format->nChannels, format->wBitsPerSample);
  // WOM_OPEN is delivered after the locks are released and after *out is set, so the callback sees
  // the handle the caller got.
  platform::winmm::DeliverWaveNoticesNow(handle, {opened});
  return MMSYSERR_NOERROR;
}

MMRESULT waveOutClose(HWAVEOUT waveOut) {
  WaveNotice closing;
  {
    Streams& streams = TheStreams();
    std::lock_guard lock(streams.mutex);
    OpenStream* open = streams.table.Find(KeyOf(waveOut));
    if (open == nullptr) return MMSYSERR_INVALHANDLE;
    {
      std::lock_guard outputLock(open->output->Mutex());
      // Close is refused while buffers are queued, and the stream stays open.
      if (open->stream->HasQueued()) return WAVERR_STILLPLAYING;
      closing = open->stream->NoticeOf(WOM_CLOSE);
    }
    open->output->Detach(open->stream.get());
    streams.table.Remove(KeyOf(waveOut));
  }
  VELMOR_TRACE_AT(platform::trace::kAudio, "waveOut %p closed", static_cast<void*>(waveOut));
  // WOM_CLOSE is sent after the key is removed, so the handle no longer opens any stream.
  platform::winmm::DeliverWaveNoticesNow(waveOut, {closing});
  return MMSYSERR_NOERROR;
}

MMRESULT waveOutPrepareHeader(HWAVEOUT waveOut, LPWAVEHDR header, UINT size) {
  return WithHeader(waveOut, header, size, [](OpenStream&, WAVEHDR& prepared) {
    prepared.dwFlags |= WHDR_PREPARED;
    return MMSYSERR_NOERROR;
  });
}

MMRESULT waveOutUnprepareHeader(HWAVEOUT waveOut, LPWAVEHDR header, UINT size) {
  return WithHeader(waveOut, header, size, [](OpenStream&, WAVEHDR& prepared) -> MMRESULT {
    // A header still queued cannot be unprepared.
    if ((prepared.dwFlags & WHDR_INQUEUE) != 0) return WAVERR_STILLPLAYING;
    prepared.dwFlags &= ~WHDR_PREPARED;
    return MMSYSERR_NOERROR;
  });
}

MMRESULT waveOutWrite(HWAVEOUT waveOut, LPWAVEHDR header, UINT size) {
  return WithHeader(waveOut, header, size,
                    [](OpenStream& open, WAVEHDR& written) { return open.stream->Write(&written); });
}

MMRESULT waveOutPause(HWAVEOUT waveOut) {
  return WithStream(waveOut, [](OpenStream& open) {
    open.stream->Pause();
    return MMSYSERR_NOERROR;
  });
}

MMRESULT waveOutRestart(HWAVEOUT waveOut) {
  return WithStream(waveOut, [](OpenStream& open) {
    open.stream->Restart();
    return MMSYSERR_NOERROR;
  });
}

MMRESULT waveOutReset(HWAVEOUT waveOut) {
  std::vector<WaveNotice> done;
  const MMRESULT result = WithStream(waveOut, [&](OpenStream& open) {
    done = open.stream->Reset();
    return MMSYSERR_NOERROR;
  });
  // The notices for the returned buffers are delivered outside the locks, and only when the handle
  // was found.
  if (result == MMSYSERR_NOERROR) platform::winmm::DeliverWaveNoticesNow(waveOut, std::move(done));
  return result;
}

MMRESULT waveOutBreakLoop(HWAVEOUT waveOut) {
  return WithStream(waveOut, [](OpenStream& open) {
    open.stream->BreakLoop();
    return MMSYSERR_NOERROR;
  });
}

MMRESULT waveOutGetPosition(HWAVEOUT waveOut, LPMMTIME time, UINT size) {
  return WithStream(waveOut, [&](OpenStream& open) -> MMRESULT {
    // Checked inside WithStream, so a bad handle reports INVALHANDLE first.
    if (time == nullptr || size < sizeof(MMTIME)) return MMSYSERR_INVALPARAM;
    const std::uint64_t frames = open.stream->PlayedFrames();
    const platform::audio::PcmLayout& layout = open.stream->Layout();
    switch (time->wType) {
      case TIME_SAMPLES:
        time->u.sample = static_cast<DWORD>(frames);
        break;
      case TIME_MS:
        // The multiplication is done in 64 bits; 22050 frames at 22050 Hz give 1000 ms.
        time->u.ms = static_cast<DWORD>(frames * 1000 / layout.rate);
        break;
      default:
        // Any other type is answered in bytes, and wType is rewritten to say so; 100 frames with a
        // 4-byte block give 400.
        time->wType = TIME_BYTES;
        time->u.cb = static_cast<DWORD>(frames * layout.blockAlign);
        break;
    }
    return MMSYSERR_NOERROR;
  });
}

MMRESULT waveOutSetVolume(HWAVEOUT waveOut, DWORD volume) {
  return WithStream(waveOut, [&](OpenStream& open) {
    open.stream->SetVolume(volume);
    return MMSYSERR_NOERROR;
  });
}

MMRESULT waveOutGetVolume(HWAVEOUT waveOut, LPDWORD volume) {
  return WithStream(waveOut, [&](OpenStream& open) -> MMRESULT {
    if (volume == nullptr) return MMSYSERR_INVALPARAM;
    *volume = open.stream->Volume();
    return MMSYSERR_NOERROR;
  });
}

MMRESULT waveOutGetID(HWAVEOUT waveOut, UINT* deviceId) {
  return WithStream(waveOut, [&](OpenStream& open) -> MMRESULT {
    if (deviceId == nullptr) return MMSYSERR_INVALPARAM;
    *deviceId = open.deviceId;
    return MMSYSERR_NOERROR;
  });
}

namespace {

// The handle is still checked, so a bad one reports INVALHANDLE rather than NOTSUPPORTED.
MMRESULT NotSupported(HWAVEOUT waveOut) {
  return WithStream(waveOut, [](OpenStream&) { return MMSYSERR_NOTSUPPORTED; });
}

}  // namespace

MMRESULT waveOutGetPitch(HWAVEOUT waveOut, LPDWORD) { return NotSupported(waveOut); }
MMRESULT waveOutSetPitch(HWAVEOUT waveOut, DWORD) { return NotSupported(waveOut); }
MMRESULT waveOutGetPlaybackRate(HWAVEOUT waveOut, LPDWORD) { return NotSupported(waveOut); }
MMRESULT waveOutSetPlaybackRate(HWAVEOUT waveOut, DWORD) { return NotSupported(waveOut); }
