// mpa: MPEG audio test streams.
//   mpa encode IN.raw OUT.mp1 --rate HZ --channels 1|2 --bitrate KBPS [--crc]
//     Layer I from raw 16-bit little-endian PCM, channels interleaved.
//   mpa tone OUT.raw --rate HZ --channels 1|2 --seconds S [--hertz F]
//     raw PCM test tones (440 Hz and 3 kHz left, 1 kHz right) for encoders;
//     with --hertz one sine of F Hz on every channel.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <numbers>
#include <string>
#include <vector>

#include "mpeg_audio_writer.h"
#include "platform/byte_fields.h"

namespace {

// The parsed command line. options starts with the LayerOneOptions defaults, so any flag left out
// keeps its default.
struct Arguments {
  std::string command, in, out;
  mpa::LayerOneOptions options;
  double seconds = 1.0;
  double hertz = 0;  // 0: the test tones
};

// argv[1] is the command. "encode" then needs IN and OUT, "tone" only OUT, and every later
// argument must be a known flag, in any order. An unknown word, or a value flag given last without
// its value, makes the whole parse fail.
bool Parse(int argc, char** argv, Arguments& args) {
  if (argc < 3) return false;
  args.command = argv[1];
  int next = 2;
  if (args.command == "encode") {
    if (argc < 4) return false;
    args.in = argv[next++];
  } else if (args.command != "tone") {
    return false;
  }
  args.out = argv[next++];
  for (; next < argc; ++next) {
    const std::string flag = argv[next];
    // Values are read with atol, atoi and atof, so a non-numeric value reads as 0 instead of
    // failing here.
    const bool hasValue = next + 1 < argc;
    if (flag == "--crc") args.options.crc = true;
    else if (flag == "--rate" && hasValue) args.options.sampleRate = static_cast<std::uint32_t>(std::atol(argv[++next]));
    else if (flag == "--channels" && hasValue) args.options.channels = std::atoi(argv[++next]);
    else if (flag == "--bitrate" && hasValue) args.options.bitrateKbps = static_cast<unsigned>(std::atoi(argv[++next]));
    else if (flag == "--seconds" && hasValue) args.seconds = std::atof(argv[++next]);
    else if (flag == "--hertz" && hasValue) args.hertz = std::atof(argv[++next]);
    else return false;
  }
  return true;
}

std::vector<std::int16_t> Tone(const Arguments& args) {
  // This counts frames, not samples, truncated toward zero: 1.5 s at 44100 Hz gives 66150 frames.
  const auto frames = static_cast<std::size_t>(args.seconds * args.options.sampleRate);
  std::vector<std::int16_t> pcm;
  const double rate = args.options.sampleRate;
  for (std::size_t i = 0; i < frames; ++i) {
    const double t = static_cast<double>(i) / rate;
    const double single = 10000 * std::sin(2 * std::numbers::pi * args.hertz * t);
    // The summed amplitudes reach at most 18000 on the left, 9000 on the right and 10000 for the
    // single sine, all within int16.
    const double left = args.hertz > 0 ? single
                                       : 12000 * std::sin(2 * std::numbers::pi * 440 * t) +
                                             6000 * std::sin(2 * std::numbers::pi * 3000 * t);
    const double right = args.hertz > 0 ? single : 9000 * std::sin(2 * std::numbers::pi * 1000 * t);
    pcm.push_back(static_cast<std::int16_t>(left));
    // Any channel count other than 2 writes one sample per frame.
    if (args.options.channels == 2) pcm.push_back(static_cast<std::int16_t>(right));
  }
  return pcm;
}

bool WriteFile(const std::string& path, const void* data, std::size_t size) {
  std::ofstream out(path, std::ios::binary);
  out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
  // True only if the file opened and the whole write went through.
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  Arguments args;
  if (!Parse(argc, argv, args)) {
    std::fprintf(stderr, "usage: mpa encode IN.raw OUT.mp1 --rate HZ --channels 1|2 --bitrate KBPS [--crc]\n"
                         "       mpa tone OUT.raw --rate HZ --channels 1|2 --seconds S [--hertz F]\n");
    // Exit 2 means usage; exit 1 means a failed encode or write.
    return 2;
  }
  if (args.command == "tone") {
    const std::vector<std::int16_t> pcm = Tone(args);
    return WriteFile(args.out, pcm.data(), pcm.size() * sizeof(std::int16_t)) ? 0 : 1;
  }
  std::ifstream in(args.in, std::ios::binary);
  // An input that is missing or unreadable gives no bytes, so no frames and an empty stream, which
  // is reported below.
  const std::vector<char> raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // An odd trailing byte is dropped.
  std::vector<std::int16_t> pcm(raw.size() / 2);
  for (std::size_t i = 0; i < pcm.size(); ++i)
    pcm[i] = static_cast<std::int16_t>(platform::LoadLittleEndianU16(reinterpret_cast<const std::uint8_t*>(raw.data()) + 2 * i));
  const std::vector<std::uint8_t> stream = mpa::EncodeLayerOne(pcm, args.options);
  if (stream.empty()) {
    std::fprintf(stderr, "mpa: no Layer I stream for these options\n");
    return 1;
  }
  return WriteFile(args.out, stream.data(), stream.size()) ? 0 : 1;
}
