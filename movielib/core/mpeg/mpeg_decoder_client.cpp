/*
 * Each call builds the argument record its selector expects on the stack and hands its address to
 * CallRegistry, with the decoder's selectors going to kCinMpegDecoder and the version and close
 * calls to kCinRegistry. Calls that carry one 32-bit value share a single record shape through
 * Value, and the 64-bit stream positions are split into two 32-bit halves, high first. Every call
 * returns the registry's 32-bit result unchanged, except Close, which discards it.
 */
#include "mpeg/mpeg_decoder_client.h"

#include "cinreg/registry_calls.h"
#include "own_binding.h"
#include "registry_requests.h"

namespace cincore::mpeg_decoder {
namespace {

// The record is passed by address, so it only has to live for the duration of the call; any record
// type whose layout the selector expects fits.
template <typename Args>
std::int32_t Call(std::int16_t selector, Args& args) {
  return CallRegistry(kCinMpegDecoder, selector, &args);
}

// SetActive, SetRate, SetVolume and SetFlag all use this shape: a bool arrives as 1 or 0, and a
// 16-bit volume is widened with its sign kept.
std::int32_t Value(std::int16_t selector, ComponentInstance instance, std::int32_t value) {
  CinMpegValueArgs args{instance, value};
  return Call(selector, args);
}

}  // namespace

ComponentId FindNext(ComponentId after) {
  return FindNextComponentOfType(after, CIN_MPEG_DECODER_TYPE, CIN_MPEG_SYSTEM_SUBTYPE);
}

ComponentInstance Open(ComponentId component) { return OpenComponentInstance(component); }

std::int32_t Version(ComponentInstance instance) {
  CinInstanceArgs args{instance};
  // Version and Close are registry operations on the instance, not decoder selectors.
  return CallRegistry(kCinRegistry, kCMgrGetVersion, &args);
}

void Close(ComponentInstance instance) {
  // Instance 0 is skipped without a registry call.
  if (instance == 0) return;
  CinInstanceArgs args{instance};
  CallRegistry(kCinRegistry, kCMgrCloseInstance, &args);
}

std::int32_t Task(ComponentInstance instance) {
  CinInstanceArgs args{instance};
  return Call(kMpegDecoderTask, args);
}

std::int32_t OpenStream(ComponentInstance instance, const CinMpegScanState& scan, const CinMpegStreamRecord& stream,
                        CinMpegReadProc read) {
  // The stream's 64-bit-capable size is narrowed to 32 bits, and the scan state and stream record
  // are passed by address rather than copied into the record.
  CinMpegOpenStreamArgs args{instance, static_cast<std::int32_t>(stream.size), &scan, stream.muxRate, &stream, read};
  return Call(kMpegDecoderOpenStream, args);
}

std::int32_t SetActive(ComponentInstance instance, bool active) {
  return Value(kMpegDecoderSetActive, instance, active ? 1 : 0);
}

std::int32_t SetRate(ComponentInstance instance, std::int32_t rate) { return Value(kMpegDecoderSetRate, instance, rate); }

std::int32_t SetRect(ComponentInstance instance, const CinRect& rect) {
  CinMpegRectArgs args{instance, &rect};
  return Call(kMpegDecoderSetRect, args);
}

std::int32_t GoToTime(ComponentInstance instance, std::uint64_t position) {
  // The position goes as a high word and a low word: 0x100000005 is sent as 1 and 5.
  CinMpegTimeArgs args{instance, static_cast<std::uint32_t>(position >> 32), static_cast<std::uint32_t>(position)};
  return Call(kMpegDecoderGoToTime, args);
}

std::int32_t SetVolume(ComponentInstance instance, std::int16_t volume) {
  return Value(kMpegDecoderSetVolume, instance, volume);
}

std::int32_t SetFlag(ComponentInstance instance, std::int32_t flag) { return Value(kMpegDecoderSetFlag, instance, flag); }

std::int32_t GetFrame(ComponentInstance instance, std::int32_t time, std::uint64_t position, std::uint8_t* buffer,
                      std::uint32_t bufferSize) {
  // The position is split into a high word and a low word, as in GoToTime.
  CinMpegFrameArgs args{instance, time, static_cast<std::uint32_t>(position >> 32),
                        static_cast<std::uint32_t>(position), buffer, bufferSize};
  return Call(kMpegDecoderGetFrame, args);
}

std::int32_t SetWindow(ComponentInstance instance, void* window, void* brush) {
  CinMpegWindowArgs args{instance, window, brush};
  return Call(kMpegDecoderSetWindow, args);
}

}  // namespace cincore::mpeg_decoder
