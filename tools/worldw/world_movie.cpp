/*
 * Turns a movie description into the bytes of a movie file. Pictures in 5-5-5 pixels are widened
 * to 24 bits and laid out either as 'raw ' rows or as DIB rows; an optional sine tone is made as
 * long as the shown frames. Movie-atom files get a video track and an optional sound track whose
 * chunk offsets depend on where the file lies. AVI files repeat each picture once per shown frame,
 * and MPEG streams are passed through unchanged. The public helpers compute the same frames,
 * durations and samples that the writers store.
 */
#include "world_movie.h"

#include <algorithm>

#include "avi_writer.h"
#include "movie_atom_writer.h"
#include "sine_tone.h"
#include "platform/byte_fields.h"

namespace worldw {
namespace {

struct Rgb {
  std::uint8_t red, green, blue;
};

// 5-5-5 channels widened to 8 bits the usual way (the top bits repeated).
Rgb Widen(std::uint16_t pixel) {
  // Five bits to eight by repeating the top bits: 31 gives 248 | 7 = 255, 16 gives 128 | 4 = 132,
  // and 0 stays 0.
  const auto widen = [](unsigned five) { return static_cast<std::uint8_t>(five << 3 | five >> 2); };
  // Red is bits 10 to 14, green 5 to 9 and blue 0 to 4; bit 15 is ignored.
  return {widen(pixel >> 10 & 0x1F), widen(pixel >> 5 & 0x1F), widen(pixel & 0x1F)};
}

// Rows top first, red, green, blue, unpadded: a 'raw ' frame of depth 24.
Bytes RawFrame(const Picture16& picture) {
  Bytes out;
  out.reserve(picture.pixels.size() * 3);
  for (std::uint16_t pixel : picture.pixels) {
    const Rgb rgb = Widen(pixel);
    out.insert(out.end(), {rgb.red, rgb.green, rgb.blue});
  }
  return out;
}

// Rows bottom first, blue, green, red, each padded to 4 bytes: a DIB.
Bytes DibFrame(const Picture16& picture) {
  const std::uint32_t rowBytes = moview::DibRowBytes(picture.width, 24);
  // Zero-filled, so the padding at the end of each row stays 0; for example, a 5-pixel row holds
  // 15 bytes padded to 16.
  Bytes out(std::size_t{rowBytes} * picture.height, 0);
  for (std::uint32_t y = 0; y < picture.height; ++y) {
    // Picture row y is stored at row height-1-y, so the top row comes last.
    std::uint8_t* row = &out[std::size_t{picture.height - 1 - y} * rowBytes];
    for (std::uint32_t x = 0; x < picture.width; ++x) {
      const Rgb rgb = Widen(picture.pixels[std::size_t{y} * picture.width + x]);
      row[3 * x] = rgb.blue;
      row[3 * x + 1] = rgb.green;
      row[3 * x + 2] = rgb.red;
    }
  }
  return out;
}

Bytes SamplesBytes(const std::vector<std::int16_t>& samples, bool bigEndian) {
  Bytes out;
  out.reserve(samples.size() * 2);
  for (std::int16_t sample : samples) {
    // The sample is cast to uint16 only to keep its bit pattern, then stored as two bytes in the
    // chosen order.
    platform::AppendField(out, static_cast<std::uint16_t>(sample), 2,
                          bigEndian ? platform::ByteOrder::kBig : platform::ByteOrder::kLittle);
  }
  return out;
}

Bytes MovieAtomFile(const MovieSpec& movie, std::uint32_t offsetInFile) {
  moview::Movie out;
  out.timeScale = kMovieTimeScale;
  out.duration = MovieDuration(movie);
  moview::Track video;
  video.kind = "vide";
  video.id = 1;
  // Track sizes are 16.16 fixed-point values, so 40 becomes 0x280000.
  video.width = movie.width << 16;
  video.height = movie.height << 16;
  // One media unit per frame: a picture shown for n frames is one sample n
  // units long.
  video.timeScale = movie.framesPerSecond;
  video.descriptions.push_back(moview::ImageDescription("raw ", movie.width, movie.height, 24, "world movie"));
  // Each picture is one sample whose duration is its count in units of 1/framesPerSecond s.
  for (const MovieFrame& frame : movie.frames) video.samples.push_back({StoredFrame(frame.picture, movie.form), frame.count, true, 1});
  // A single edit whose length is the movie's duration in 1/600 s.
  video.edits = std::vector<moview::Edit>{{MovieDuration(movie), 0, 0x10000}};
  out.tracks.push_back(std::move(video));
  if (movie.tone) {
    moview::Track sound;
    sound.kind = "soun";
    sound.id = 2;
    sound.timeScale = movie.tone->rate;
    sound.descriptions.push_back(moview::SoundDescription("twos", 1, 16, movie.tone->rate));
    // Half a second of sound per chunk, interleaved with the frames.
    sound.sound = moview::SoundSamples{StoredSound(movie), 2,
                                       std::max<std::uint32_t>(movie.tone->rate / 2u, 1)};
    out.tracks.push_back(std::move(sound));
  }
  // The offset is passed on so the chunk offsets point into the archive file at the resource's
  // place.
  return moview::WriteMovieAtomFile(out, offsetInFile);
}

Bytes AviFile(const MovieSpec& movie) {
  moview::AviMovie out;
  moview::AviVideo video;
  video.width = movie.width;
  video.height = movie.height;
  video.bitCount = 24;
  // Integer division: 15 fps gives 66666 microseconds.
  video.microsecondsPerFrame = 1000000u / movie.framesPerSecond;
  for (const MovieFrame& frame : movie.frames) {
    const Bytes dib = StoredFrame(frame.picture, movie.form);
    // AVI stores every shown frame, so a picture with count 4 adds four copies of the same DIB.
    for (std::uint16_t n = 0; n < frame.count; ++n) video.frames.push_back(dib);
  }
  out.video = std::move(video);
  if (movie.tone) out.sound = moview::AviSound{movie.tone->rate, 1, 16, StoredSound(movie), 0};
  // Index offsets counted from the 'movi' list: the file reads the same
  // wherever it lies.
  return moview::WriteAviFile(out);
}

}  // namespace

std::uint32_t ShownFrames(const MovieSpec& movie) {
  std::uint32_t frames = 0;
  // Counts 3, 1 and 2 give 6 shown frames.
  for (const MovieFrame& frame : movie.frames) frames += frame.count;
  return frames;
}

std::uint32_t MovieDuration(const MovieSpec& movie) {
  // Multiplied before dividing; 6 frames at 10 fps give 6 * 600 / 10 = 360, and a fraction is
  // truncated (1 frame at 7 fps gives 85).
  return ShownFrames(movie) * kMovieTimeScale / movie.framesPerSecond;
}

Bytes StoredFrame(const Picture16& picture, MovieForm form) {
  // Every form other than kAvi gets the 'raw ' layout.
  return form == MovieForm::kAvi ? DibFrame(picture) : RawFrame(picture);
}

Bytes StoredSound(const MovieSpec& movie) {
  if (!movie.tone) return {};
  const MovieTone& tone = *movie.tone;
  // Samples = shown frames * rate / fps in 64 bits, e.g. 6 frames at 8000 Hz and 10 fps give 4800
  // samples.
  const std::vector<std::int16_t> samples =
      SineTone(tone.hertz, tone.rate, std::uint64_t{ShownFrames(movie)} * tone.rate / movie.framesPerSecond, tone.volume);
  // Only movie-atom files get big-endian samples; AVI gets little-endian.
  return SamplesBytes(samples, movie.form == MovieForm::kMovieAtoms);
}

Bytes EncodeWorldMovie(const MovieSpec& movie, std::uint32_t offsetInFile) {
  switch (movie.form) {
    case MovieForm::kAvi: return AviFile(movie);
    // The offset plays no part for MPEG, so the placed data equals the data at 0.
    case MovieForm::kMpeg: return movie.stream;  // reads the same wherever it lies
    case MovieForm::kMovieAtoms: break;
  }
  // kMovieAtoms breaks out of the switch to here.
  return MovieAtomFile(movie, offsetInFile);
}

}  // namespace worldw
