/*
 * Turns the text form into the bytes of one MIDI track. MidiTrackFromText walks the text line by
 * line, writes each line's delta with PutNumber, then hands the event word and the rest of the
 * line to Event, which appends the status and data bytes. Every helper reports a malformed field
 * by throwing BadLine. MidiTrackFromText catches it, names the line and returns nothing, so a
 * partly built track is never returned. All output goes to one vector in line order, so events
 * come out in the order they are listed.
 */
#include "midi_text.h"

#include <cstdlib>
#include <sstream>

namespace sndw {
namespace {

struct BadLine {
  std::string reason;
};

// Writes value as a MIDI variable-length number: 7-bit groups, most significant first, with bit 7
// set on every byte but the last. For example, 200 gives the groups 0x48 and 0x01 and is written
// as 0x81 0x48. Five groups are enough for any 32-bit value.
void PutNumber(std::vector<std::uint8_t>& out, std::uint32_t value) {
  std::uint8_t groups[5];
  int count = 0;
  do {
    groups[count++] = static_cast<std::uint8_t>(value & 0x7F);
    value >>= 7;
  } while (value != 0);
  while (count > 1) out.push_back(static_cast<std::uint8_t>(groups[--count] | 0x80));
  out.push_back(groups[0]);
}

std::uint32_t Number(std::istringstream& in, std::uint32_t low, std::uint32_t high, const char* what) {
  std::string word;
  if (!(in >> word)) throw BadLine{std::string("missing ") + what};
  char* end = nullptr;
  const unsigned long long value = std::strtoull(word.c_str(), &end, 10);
  // The whole word must parse as decimal and lie in [low, high], so "12x" or an out-of-range value
  // is rejected with the field's name.
  if (*end != '\0' || value < low || value > high) throw BadLine{std::string("bad ") + what + ": " + word};
  return static_cast<std::uint32_t>(value);
}

// Takes every remaining word on the line, so hexadecimal bytes must be the last field; a line with
// none gives an empty vector.
std::vector<std::uint8_t> HexBytes(std::istringstream& in) {
  std::vector<std::uint8_t> bytes;
  std::string word;
  while (in >> word) {
    char* end = nullptr;
    const unsigned long value = std::strtoul(word.c_str(), &end, 16);
    if (*end != '\0' || value > 0xFF) throw BadLine{"bad byte: " + word};
    bytes.push_back(static_cast<std::uint8_t>(value));
  }
  return bytes;
}

std::string RestOfLine(std::istringstream& in) {
  std::string rest;
  // Skips the whitespace after the event word so the text starts at its first character; spacing
  // inside the text is kept as written.
  std::getline(in >> std::ws, rest);
  return rest;
}

void Channel(std::vector<std::uint8_t>& out, std::uint8_t kind, std::istringstream& in, int dataBytes) {
  const std::uint32_t channel = Number(in, 1, 16, "channel");
  // Text channels 1-16 become the status byte's low nibble 0-15.
  out.push_back(static_cast<std::uint8_t>(kind | (channel - 1)));
  out.push_back(static_cast<std::uint8_t>(Number(in, 0, 127, "data byte")));
  if (dataBytes == 2) out.push_back(static_cast<std::uint8_t>(Number(in, 0, 127, "data byte")));
}

void Meta(std::vector<std::uint8_t>& out, std::uint8_t type, const std::vector<std::uint8_t>& data) {
  out.push_back(0xFF);
  out.push_back(type);
  PutNumber(out, static_cast<std::uint32_t>(data.size()));
  out.insert(out.end(), data.begin(), data.end());
}

void Event(std::vector<std::uint8_t>& out, const std::string& kind, std::istringstream& in) {
  if (kind == "on") return Channel(out, 0x90, in, 2);
  if (kind == "program") return Channel(out, 0xC0, in, 1);
  if (kind == "control") return Channel(out, 0xB0, in, 2);
  if (kind == "off") {
    const std::uint32_t channel = Number(in, 1, 16, "channel");
    const std::uint32_t key = Number(in, 0, 127, "key");
    std::uint32_t velocity = 0;
    // Velocity is optional; when only whitespace remains, 0 is written.
    if (!(in >> std::ws).eof()) velocity = Number(in, 0, 127, "velocity");
    out.insert(out.end(), {static_cast<std::uint8_t>(0x80 | (channel - 1)), static_cast<std::uint8_t>(key),
                           static_cast<std::uint8_t>(velocity)});
    return;
  }
  if (kind == "bend") {
    const std::uint32_t channel = Number(in, 1, 16, "channel");
    const std::uint32_t value = Number(in, 0, 16383, "bend");
    // The 14-bit value is split low 7 bits first, then high 7 bits; 8192 gives 0x00 0x40.
    out.insert(out.end(), {static_cast<std::uint8_t>(0xE0 | (channel - 1)), static_cast<std::uint8_t>(value & 0x7F),
                           static_cast<std::uint8_t>(value >> 7)});
    return;
  }
  if (kind == "tempo") {
    // The tempo is stored as three big-endian bytes, hence the 0xFFFFFF cap; 500000 gives 07 A1
    // 20.
    const std::uint32_t tempo = Number(in, 1, 0xFFFFFF, "tempo");
    return Meta(out, 0x51, {static_cast<std::uint8_t>(tempo >> 16), static_cast<std::uint8_t>(tempo >> 8),
                            static_cast<std::uint8_t>(tempo)});
  }
  if (kind == "marker" || kind == "cue") {
    const std::string text = RestOfLine(in);
    return Meta(out, kind == "marker" ? 0x06 : 0x07, {text.begin(), text.end()});
  }
  if (kind == "end") return Meta(out, 0x2F, {});
  if (kind == "sysex") {
    const std::vector<std::uint8_t> bytes = HexBytes(in);
    // The stored length counts the bytes after F0, the F7 included; "F0 7E F7" is written as F0 02
    // 7E F7.
    if (bytes.size() < 2 || bytes.front() != 0xF0 || bytes.back() != 0xF7) throw BadLine{"sysex runs F0 ... F7"};
    out.push_back(0xF0);
    PutNumber(out, static_cast<std::uint32_t>(bytes.size() - 1));
    out.insert(out.end(), bytes.begin() + 1, bytes.end());
    return;
  }
  if (kind == "raw") {
    const std::vector<std::uint8_t> bytes = HexBytes(in);
    out.insert(out.end(), bytes.begin(), bytes.end());
    return;
  }
  throw BadLine{"unknown event: " + kind};
}

}  // namespace

std::optional<std::vector<std::uint8_t>> MidiTrackFromText(const std::string& text, std::string* error) {
  std::vector<std::uint8_t> track;
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  while (std::getline(lines, line)) {
    ++number;
    std::istringstream in(line);
    std::string first;
    // Blank and ';' lines are still counted, so reported line numbers match the text.
    if (!(in >> first) || first[0] == ';') continue;
    try {
      std::istringstream deltaText(first);
      // 0x0FFFFFFF is the largest delta that fits in four variable-length bytes.
      PutNumber(track, Number(deltaText, 0, 0x0FFFFFFF, "delta"));
      std::string kind;
      if (!(in >> kind)) throw BadLine{"missing event"};
      Event(track, kind, in);
    } catch (const BadLine& bad) {
      if (error != nullptr) *error = "line " + std::to_string(number) + ": " + bad.reason;
      return std::nullopt;
    }
  }
  return track;
}

}  // namespace sndw
