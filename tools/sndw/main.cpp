// sndw: writes sound (tWAV) and music resources for archives.
//   sndw pcm8|pcm16|adpcm|mpeg IN OUT --rate HZ --channels 1|2
//        [--record-every FRAMES] [--frames FRAMES] [--cue FRAME:NAME]... [--loop COUNT:START:END]
//   sndw midi OUT [--format 0|1] [--division TICKS] [--program N:MASK]... [--key N:MASK]... TRACK...
// IN holds raw interleaved samples: unsigned bytes for pcm8, signed 16-bit
// little-endian for pcm16 and adpcm; for mpeg an encoded MPEG audio payload
// (--frames gives its decoded length). A TRACK file holds one MIDI track's
// events (the payload of its MTrk chunk), or, when its name ends in ".txt",
// the track in the text form of midi_text.h. The result is the resource's
// bytes, ready for `vlk add`.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "midi_text.h"
#include "sound_writer.h"
#include "platform/byte_fields.h"

namespace {

struct BadInput {
  std::string message;
};

std::vector<std::uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw BadInput{"cannot read " + path};
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw BadInput{"cannot write " + path};
}

std::uint32_t Number(const std::string& text, std::uint32_t max) {
  char* end = nullptr;
  const unsigned long long value = std::strtoull(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || value > max) throw BadInput{"bad number: " + text};
  return static_cast<std::uint32_t>(value);
}

// "A:B" or "A:B:C" split at colons; the last field of a cue is its name.
std::vector<std::string> Fields(const std::string& text, std::size_t count) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  while (fields.size() + 1 < count) {
    const std::size_t colon = text.find(':', start);
    if (colon == std::string::npos) throw BadInput{"expected " + std::to_string(count) + " fields: " + text};
    fields.push_back(text.substr(start, colon - start));
    start = colon + 1;
  }
  fields.push_back(text.substr(start));
  return fields;
}

std::vector<std::uint8_t> ReadTrack(const std::string& path) {
  std::vector<std::uint8_t> bytes = ReadFile(path);
  if (path.size() < 4 || path.compare(path.size() - 4, 4, ".txt") != 0) return bytes;
  std::string error;
  auto track = sndw::MidiTrackFromText(std::string(bytes.begin(), bytes.end()), &error);
  if (!track) throw BadInput{path + ", " + error};
  return *track;
}

sndw::MidiMapEntry MapEntry(const std::string& text) {
  const auto fields = Fields(text, 2);
  return {static_cast<std::uint16_t>(Number(fields[0], 0xFFFF)), static_cast<std::uint16_t>(Number(fields[1], 0xFFFF))};
}

std::vector<std::int16_t> LittleEndian16(const std::vector<std::uint8_t>& bytes) {
  if (bytes.size() % 2 != 0) throw BadInput{"16-bit input has an odd number of bytes"};
  std::vector<std::int16_t> samples(bytes.size() / 2);
  for (std::size_t i = 0; i < samples.size(); ++i)
    samples[i] = static_cast<std::int16_t>(platform::LoadLittleEndianU16(bytes.data() + 2 * i));
  return samples;
}

int WriteSound(const std::string& kind, int argc, char** argv) {
  if (argc < 4) throw BadInput{"missing IN or OUT"};
  std::uint16_t rate = 0;
  std::uint8_t channels = 1;
  std::uint32_t recordEvery = 0;
  std::optional<std::uint32_t> frames;
  std::vector<sndw::Cue> cues;
  std::optional<sndw::Loop> loop;
  for (int i = 4; i < argc; i += 2) {
    const std::string option = argv[i];
    if (i + 1 >= argc) throw BadInput{"missing value for " + option};
    const std::string value = argv[i + 1];
    if (option == "--rate") rate = static_cast<std::uint16_t>(Number(value, 0xFFFF));
    else if (option == "--channels") channels = static_cast<std::uint8_t>(Number(value, 2));
    else if (option == "--record-every") recordEvery = Number(value, 0xFFFFFFFF);
    else if (option == "--frames") frames = Number(value, 0xFFFFFFFF);
    else if (option == "--cue") {
      const auto fields = Fields(value, 2);
      cues.push_back({Number(fields[0], 0xFFFFFFFF), fields[1]});
    } else if (option == "--loop") {
      const auto fields = Fields(value, 3);
      loop = sndw::Loop{static_cast<std::uint16_t>(Number(fields[0], 0xFFFF)), Number(fields[1], 0xFFFFFFFF),
                        Number(fields[2], 0xFFFFFFFF)};
    } else {
      throw BadInput{"unknown option " + option};
    }
  }
  if (rate == 0) throw BadInput{"--rate must be given and not 0"};
  if (channels != 1 && channels != 2) throw BadInput{"--channels must be 1 or 2"};

  std::vector<std::uint8_t> input = ReadFile(argv[2]);
  sndw::WaveParts parts;
  if (kind == "pcm8") parts = sndw::Pcm8Sound(rate, channels, input);
  else if (kind == "pcm16") parts = sndw::Pcm16Sound(rate, channels, LittleEndian16(input));
  else if (kind == "adpcm") parts = sndw::AdpcmSound(rate, channels, LittleEndian16(input), recordEvery);
  else if (kind == "mpeg") {
    if (!frames) throw BadInput{"mpeg needs --frames"};
    parts = sndw::MpegSound(rate, channels, *frames, std::move(input));
  }
  parts.cues = std::move(cues);
  if (loop) {
    // A loop must repeat frames the sound has: a body that is empty or runs
    // past the last frame cannot be played as written.
    if (loop->count != 0 && (loop->start >= loop->end || loop->end > parts.frames))
      throw BadInput{"--loop must give START < END <= " + std::to_string(parts.frames) + " frames"};
    parts.loop = *loop;
  }
  const auto resource = sndw::WriteWave(parts);
  if (!resource) throw BadInput{"a cue name is longer than 255 bytes"};
  WriteFile(argv[3], *resource);
  return 0;
}

int WriteMusic(int argc, char** argv) {
  if (argc < 3) throw BadInput{"missing OUT"};
  sndw::MidiParts parts;
  for (int i = 3; i < argc; ++i) {
    const std::string option = argv[i];
    if (option.rfind("--", 0) != 0) {
      parts.tracks.push_back(ReadTrack(option));
      continue;
    }
    if (i + 1 >= argc) throw BadInput{"missing value for " + option};
    const std::string value = argv[++i];
    if (option == "--format") parts.format = static_cast<std::uint16_t>(Number(value, 1));
    else if (option == "--division") parts.division = static_cast<std::uint16_t>(Number(value, 0x7FFF));
    else if (option == "--program") {
      if (!parts.programMap) parts.programMap.emplace();
      parts.programMap->push_back(MapEntry(value));
    } else if (option == "--key") {
      if (!parts.keyMap) parts.keyMap.emplace();
      parts.keyMap->push_back(MapEntry(value));
    } else {
      throw BadInput{"unknown option " + option};
    }
  }
  if (parts.tracks.empty()) throw BadInput{"at least one TRACK is needed"};
  const auto resource = sndw::WriteMidi(parts);
  if (!resource) throw BadInput{"cannot write the container"};
  WriteFile(argv[2], *resource);
  return 0;
}

int Usage() {
  std::fprintf(stderr,
               "usage: sndw pcm8|pcm16|adpcm|mpeg IN OUT --rate HZ --channels 1|2 [--record-every FRAMES]\n"
               "            [--frames FRAMES] [--cue FRAME:NAME]... [--loop COUNT:START:END]\n"
               "       sndw midi OUT [--format 0|1] [--division TICKS] [--program N:MASK]... [--key N:MASK]... "
               "TRACK...\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  const std::string kind = argv[1];
  try {
    if (kind == "midi") return WriteMusic(argc, argv);
    if (kind == "pcm8" || kind == "pcm16" || kind == "adpcm" || kind == "mpeg") return WriteSound(kind, argc, argv);
  } catch (const BadInput& bad) {
    std::fprintf(stderr, "sndw: %s\n", bad.message.c_str());
    return 2;
  }
  return Usage();
}
