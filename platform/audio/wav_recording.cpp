/*
 * Writes a 16-bit stereo WAV file through positioned writes. Create truncates the file and writes
 * a 44-byte header with zero sizes; each Append then writes its samples right after the data
 * already there and rewrites the whole header with the new sizes and that call's rate. Once a
 * write fails, or the data would pass what 32-bit sizes can hold, failed_ is set and every later
 * Append does nothing. RecordingFromEnvironment makes a recording only when the variable names a
 * non-empty path.
 */
#include "audio/wav_recording.h"

#include <fcntl.h>
#include <unistd.h>

#include <bit>
#include <cstdlib>
#include <limits>

#include "platform/byte_fields.h"

namespace platform::audio {
namespace {

// The RIFF, fmt and data chunk headers come before the samples, so sample bytes start at this
// offset.
constexpr std::size_t kHeaderBytes = 44;
constexpr std::uint16_t kChannels = 2;
constexpr std::uint16_t kBytesPerFrame = 4;
// The data stays within what the header's 32-bit sizes can state.
constexpr std::uint32_t kMostDataBytes = std::numeric_limits<std::uint32_t>::max() - kHeaderBytes;

// pwrite may write fewer bytes than asked, so this loops, moving both the buffer and the file
// offset; a zero or negative return gives false. pwrite leaves the descriptor's own offset alone,
// so the header at 0 and the data can be written in any order.
bool WriteAll(int fd, const void* bytes, std::size_t count, off_t at) {
  const auto* next = static_cast<const std::uint8_t*>(bytes);
  while (count > 0) {
    const ssize_t written = ::pwrite(fd, next, count, at);
    if (written <= 0) return false;
    next += written;
    at += written;
    count -= static_cast<std::size_t>(written);
  }
  return true;
}

}  // namespace

std::unique_ptr<WavRecording> WavRecording::Create(const char* path, std::uint32_t rate) {
  UniqueFd file(::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
  if (!file) return nullptr;
  std::unique_ptr<WavRecording> recording(new WavRecording(std::move(file)));
  if (!recording->WriteHeader(rate)) return nullptr;
  return recording;
}

bool WavRecording::WriteHeader(std::uint32_t rate) {
  std::uint8_t header[kHeaderBytes] = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' '};
  // The RIFF size counts everything after its first 8 bytes: 36 more header bytes plus the data,
  // so 12 data bytes give 48.
  StoreLittleEndianU32(header + 4, 36 + dataBytes_);
  StoreLittleEndianU32(header + 16, 16);
  StoreLittleEndianU16(header + 20, 1);  // PCM
  StoreLittleEndianU16(header + 22, kChannels);
  StoreLittleEndianU32(header + 24, rate);
  StoreLittleEndianU32(header + 28, rate * kBytesPerFrame);
  StoreLittleEndianU16(header + 32, kBytesPerFrame);
  StoreLittleEndianU16(header + 34, 16);
  header[36] = 'd', header[37] = 'a', header[38] = 't', header[39] = 'a';
  StoreLittleEndianU32(header + 40, dataBytes_);
  return WriteAll(file_.get(), header, sizeof header, 0);
}

void WavRecording::Append(const std::int16_t* samples, std::size_t count, std::uint32_t rate) {
  if (failed_ || count == 0) return;
  const std::size_t bytes = count * sizeof *samples;
  // Written as a subtraction so the check cannot overflow; dataBytes_ only grows after passing it,
  // so it never exceeds kMostDataBytes.
  if (bytes > kMostDataBytes - dataBytes_) {
    failed_ = true;  // full: what is there stays a whole file
    return;
  }
  // Samples are stored little-endian, as this machine holds them.
  static_assert(std::endian::native == std::endian::little);
  if (!WriteAll(file_.get(), samples, bytes, static_cast<off_t>(kHeaderBytes + dataBytes_))) {
    failed_ = true;
    return;
  }
  // The cast loses nothing, since bytes passed the limit check above.
  dataBytes_ += static_cast<std::uint32_t>(bytes);
  // The rate is this call's, so a later Append at another rate restates the rate for all the data
  // in the file.
  failed_ = !WriteHeader(rate);
}

std::unique_ptr<WavRecording> RecordingFromEnvironment(std::uint32_t rate) {
  const char* path = std::getenv("VELMOR_AUDIO_RECORDING");
  if (path == nullptr || *path == '\0') return nullptr;
  return WavRecording::Create(path, rate);
}

}  // namespace platform::audio
