// moview: writes test movies with moving test pictures and tones.
//   moview moov|avi|mpeg|sprite OUT [--frames N] [--size WxH] [--fps N] [--no-video]
//          [--sound HZ] [--channels 1|2] [--bits 8|16] [--ima4] [--palette] [--title TEXT]
//          [--depth 1|2|4|8|16|24|32|34|36|40]
//          [--moov-first] [--leading BYTES] [--no-index]
// moov: a movie-atom file ('mdat' first unless --moov-first) with a raw
// video track (of --depth bits a pixel), a sound track ('raw ' 8-bit,
// 'twos' 16-bit big-endian, or 'ima4' with --ima4) and user data; avi: an AVI file with DIB
// frames and PCM sound; mpeg: an MPEG-1 system stream whose payload does
// not decode, or, with --video-es and --audio-es (either or both), one
// around an encoder's MPEG-1 video and audio streams, which decodes;
// sprite: a movie-atom file with a sprite track of 160 x 120
// (three sprites moved, re-layered, hidden and given other images by
// override samples), --frames key samples of eight samples each, 100 ms a
// sample. --leading puts that many bytes before the movie (chunk and
// index offsets count them). --no-index writes an AVI without its index.
//   moview pictures OUT [--frames N] [--size WxH]
// pictures: the smooth test pictures as raw 24-bit RGB rows, picture
// after picture, for a lossy encoder to encode.
// Exit codes: 0 written; 2 bad arguments or the file cannot be written.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "mpeg_elementary_mux.h"
#include "sample_movies.h"
#include "sprite_samples.h"

namespace {

struct BadInput {
  std::string message;
};

std::uint32_t Number(const std::string& text, std::uint32_t min, std::uint32_t max) {
  char* end = nullptr;
  const unsigned long long value = std::strtoull(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || value < min || value > max) throw BadInput{"bad number: " + text};
  return static_cast<std::uint32_t>(value);
}

int Usage() {
  std::fprintf(stderr,
               "usage: moview moov|avi|mpeg|sprite OUT [--frames N] [--size WxH] [--fps N] [--no-video]\n"
               "              [--sound HZ] [--channels 1|2] [--bits 8|16] [--ima4] [--palette] [--title TEXT]\n"
               "              [--depth 1|2|4|8|16|24|32|34|36|40]\n"
               "              [--moov-first] [--leading BYTES] [--no-index]\n"
               "              [--video-es FILE] [--audio-es FILE]\n"
               "       moview pictures OUT [--frames N] [--size WxH]\n");
  return 2;
}

moview::Bytes ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw BadInput{"cannot read " + path};
  return moview::Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

int Write(const std::string& kind, int argc, char** argv) {
  moview::SampleChoices choices;
  bool moovFirst = false;
  bool noIndex = false;
  std::uint32_t leading = 0;
  std::string videoStream, audioStream;
  for (int i = 3; i < argc; ++i) {
    const std::string option = argv[i];
    if (option == "--no-video") { choices.video = false; continue; }
    if (option == "--palette") { choices.palette = true; continue; }
    if (option == "--ima4") { choices.ima4 = true; continue; }
    if (option == "--moov-first") { moovFirst = true; continue; }
    if (option == "--no-index") { noIndex = true; continue; }
    if (i + 1 >= argc) throw BadInput{"missing value for " + option};
    const std::string value = argv[++i];
    if (option == "--frames") choices.frames = Number(value, 1, 100000);
    else if (option == "--fps") choices.framesPerSecond = static_cast<std::uint16_t>(Number(value, 1, 600));
    else if (option == "--sound") choices.soundRate = Number(value, 1, 65535);
    else if (option == "--channels") choices.channels = static_cast<std::uint16_t>(Number(value, 1, 2));
    else if (option == "--bits") {
      choices.bits = static_cast<std::uint16_t>(Number(value, 8, 16));
      if (choices.bits != 8 && choices.bits != 16) throw BadInput{"--bits must be 8 or 16"};
    } else if (option == "--title") choices.title = value;
    else if (option == "--depth") {
      choices.depth = static_cast<std::uint16_t>(Number(value, 1, 40));
      const std::uint16_t d = choices.depth;
      if (d != 1 && d != 2 && d != 4 && d != 8 && d != 16 && d != 24 && d != 32 && d != 34 && d != 36 && d != 40)
        throw BadInput{"--depth must be 1, 2, 4, 8, 16, 24, 32, 34, 36 or 40"};
    }
    else if (option == "--leading") leading = Number(value, 0, 1 << 20);
    else if (option == "--video-es") videoStream = value;
    else if (option == "--audio-es") audioStream = value;
    else if (option == "--size") {
      const std::size_t x = value.find('x');
      if (x == std::string::npos) throw BadInput{"--size must be WxH"};
      choices.width = static_cast<std::uint16_t>(Number(value.substr(0, x), 1, 4095));
      choices.height = static_cast<std::uint16_t>(Number(value.substr(x + 1), 1, 4095));
    } else {
      throw BadInput{"unknown option " + option};
    }
  }
  if (!choices.video && choices.soundRate == 0) throw BadInput{"a movie needs video or sound"};

  const moview::Bytes prefix(leading, 0xEE);
  moview::Bytes file;
  if (kind == "sprite") {
    moview::Movie movie = moview::SampleSpriteMovie(std::min<std::uint32_t>(choices.frames, 100));
    movie.leading = prefix;
    file = moview::WriteMovieAtomFile(movie);
  } else if (kind == "moov") {
    moview::Movie movie = moview::SampleMovie(choices);
    movie.movieAtomFirst = moovFirst;
    movie.leading = prefix;
    file = moview::WriteMovieAtomFile(movie);
  } else if (kind == "avi") {
    moview::AviMovie movie = moview::SampleAvi(choices);
    movie.leading = prefix;
    movie.writeIndex = !noIndex;
    movie.hasIndexFlag = !noIndex;
    file = moview::WriteAviFile(movie);
  } else if (kind == "pictures") {
    for (std::uint32_t n = 0; n < choices.frames; ++n) {
      const moview::Bytes picture = moview::SmoothTestPicture(choices.width, choices.height, n);
      file.insert(file.end(), picture.begin(), picture.end());
    }
  } else if (!videoStream.empty() || !audioStream.empty()) {
    const moview::Bytes video = videoStream.empty() ? moview::Bytes{} : ReadWhole(videoStream);
    const moview::Bytes audio = audioStream.empty() ? moview::Bytes{} : ReadWhole(audioStream);
    moview::ElementaryStreams streams;
    streams.video = video;
    streams.audio = audio;
    const std::optional<moview::Bytes> stream = moview::MuxMpegSystemStream(streams);
    if (!stream) throw BadInput{"the elementary streams are not MPEG-1 video and audio"};
    file = prefix;
    file.insert(file.end(), stream->begin(), stream->end());
  } else {
    file = prefix;
    const moview::Bytes stream = moview::WriteMpegSystemStream(moview::SampleMpeg(choices));
    file.insert(file.end(), stream.begin(), stream.end());
  }
  std::ofstream out(argv[2], std::ios::binary);
  out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  if (!out) throw BadInput{std::string("cannot write ") + argv[2]};
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return Usage();
  const std::string kind = argv[1];
  if (kind != "moov" && kind != "avi" && kind != "mpeg" && kind != "sprite" && kind != "pictures") return Usage();
  try {
    return Write(kind, argc, argv);
  } catch (const BadInput& bad) {
    std::fprintf(stderr, "moview: %s\n", bad.message.c_str());
    return 2;
  }
}
