/*
 * Packs music events into 32-bit words: a tag in the high bits, then fields masked into fixed bit
 * ranges, so out-of-range inputs are cut down to those bits rather than rejected. MusicDescription
 * chains one 23-word note request per part, ends the header with a marker and wraps it as a 'musi'
 * description. MusicSample writes the caller's words big-endian and adds nothing.
 */
#include "music_track.h"

#include "movie_atom_writer.h"

namespace moview::music {
namespace {

constexpr std::uint32_t kNoteRequestWords = 23;
constexpr std::uint32_t kInstrumentWord = 21;

}  // namespace

std::uint32_t Rest(std::uint32_t duration) { return duration & 0x00FFFFFF; }

std::uint32_t Marker() { return 0x60000000u; }

std::uint32_t Note(std::uint32_t part, std::uint32_t pitch, std::uint32_t velocity, std::uint32_t duration) {
  // Pitch is stored minus 32 in six bits, so 60 becomes 28. A pitch below 32 wraps: 31 is stored
  // as 63 and reads back as 95.
  return 0x20000000u | ((part & 0x1F) << 24) | (((pitch - 32) & 0x3F) << 18) | ((velocity & 0x7F) << 11) |
         (duration & 0x7FF);
}

std::uint32_t Controller(std::uint32_t part, std::uint32_t controller, std::int32_t value) {
  // A negative value keeps its two's-complement low 16 bits, so -256 (down one semitone) becomes
  // 0xFF00.
  return 0x40000000u | ((part & 0x1F) << 24) | ((controller & 0xFF) << 16) | (static_cast<std::uint32_t>(value) & 0xFFFF);
}

std::vector<std::uint32_t> ExtendedNote(std::uint32_t part, std::uint32_t pitch, std::uint32_t velocity,
                                        std::uint32_t duration) {
  return {0x90000000u | ((part & 0xFFF) << 16) | (pitch & 0x7FFF),
          0x80000000u | ((velocity & 0x7F) << 22) | (duration & 0x3FFFFF)};
}

std::vector<std::uint32_t> NoteRequest(std::uint32_t part, std::uint32_t generalMidiNumber) {
  std::vector<std::uint32_t> words(kNoteRequestWords, 0);
  // The first and last words both carry the request's length of 23. The words between stay zero
  // except the instrument word.
  words.front() = 0xF0000000u | ((part & 0xFFF) << 16) | kNoteRequestWords;
  words[kInstrumentWord] = generalMidiNumber;
  words.back() = 0xC0000000u | (1u << 16) | kNoteRequestWords;
  return words;
}

Bytes MusicDescription(const std::vector<std::pair<std::uint32_t, std::uint32_t>>& partInstruments) {
  std::vector<std::uint32_t> header;
  for (const auto& [part, instrument] : partInstruments) {
    const std::vector<std::uint32_t> request = NoteRequest(part, instrument);
    header.insert(header.end(), request.begin(), request.end());
  }
  header.push_back(Marker());
  ByteWriter body = BigEndian();
  body.U32(0);  // flags
  for (const std::uint32_t word : header) body.U32(word);
  return PlainDescription("musi", body.View());
}

Bytes MusicSample(const std::vector<std::uint32_t>& words) {
  ByteWriter bytes = BigEndian();
  for (const std::uint32_t word : words) bytes.U32(word);
  return bytes.View();
}

}  // namespace moview::music
