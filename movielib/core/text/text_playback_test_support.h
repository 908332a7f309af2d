// Text movies for the text media tests: pictures of text drawn through the
// layer's own text calls (a mono font, so every pixel is the text colour or
// the background), their character metrics measured through the same calls,
// and golden images of highlighted text drawn the same way: the highlight
// filled first, the text drawn over it.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text_samples.h"
#include "video/video_playback_test_support.h"
#include "win/gdi.h"

namespace cincore::test_support {

constexpr int kTextWidth = 100;
constexpr int kTextHeight = 20;
constexpr int kTextX = 3;
constexpr int kTextY = 2;
constexpr COLORREF kTextColour = RGB(0, 0, 0);
constexpr COLORREF kPaperColour = RGB(255, 255, 255);

// How a golden image marks a range: nothing, filled, inverted, or framed.
enum class Golden { kPlain, kFill, kInvert, kFrame };

// A 24-bit memory picture drawn with the layer's calls.
class TextCanvas {
 public:
  TextCanvas(int width = kTextWidth, int height = kTextHeight) : width_(width), height_(height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    dc_ = CreateCompatibleDC(nullptr);
    bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits_, nullptr, 0);
    previous_ = SelectObject(dc_, bitmap_);
    font_ = CreateFontA(16, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    previousFont_ = SelectObject(dc_, font_);
  }
  ~TextCanvas() {
    SelectObject(dc_, previousFont_);
    DeleteObject(font_);
    SelectObject(dc_, previous_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  TextCanvas(const TextCanvas&) = delete;
  TextCanvas& operator=(const TextCanvas&) = delete;

  HDC dc() const { return dc_; }

  void Fill(const RECT& r, COLORREF colour) {
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc_, &r, brush);
    DeleteObject(brush);
  }
  void Text(const std::string& text) {
    SetBkMode(dc_, TRANSPARENT);
    SetTextColor(dc_, kTextColour);
    TextOutA(dc_, kTextX, kTextY, text.data(), static_cast<int>(text.size()));
  }
  // The left edge of each character and the end of the last, and the line.
  moview::TextMetrics Measure(const std::string& text) {
    moview::TextMetrics metrics;
    metrics.background = moview::Colour8(255, 255, 255);
    TEXTMETRICA tm{};
    GetTextMetricsA(dc_, &tm);
    SIZE size{};
    for (std::size_t k = 0; k <= text.size(); ++k) {
      GetTextExtentPoint32A(dc_, text.data(), static_cast<int>(k), &size);
      metrics.positions.push_back(static_cast<std::int16_t>(kTextX + size.cx));
    }
    metrics.lines.push_back({0, static_cast<std::int16_t>(kTextY), static_cast<std::int16_t>(tm.tmHeight),
                             static_cast<std::int16_t>(size.cx)});
    return metrics;
  }
  // Red, green, blue rows, top first: the raw 24-bit picture and the
  // colours a window shows.
  moview::Bytes RgbBytes() const {
    moview::Bytes rgb;
    const int stride = (width_ * 3 + 3) & ~3;
    const auto* bytes = static_cast<const std::uint8_t*>(bits_);
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x) {
        const std::uint8_t* p = bytes + y * stride + x * 3;
        rgb.insert(rgb.end(), {p[2], p[1], p[0]});
      }
    return rgb;
  }
  std::vector<Rgb> Colours() const {
    const moview::Bytes rgb = RgbBytes();
    std::vector<Rgb> colours;
    for (std::size_t i = 0; i + 2 < rgb.size(); i += 3) colours.push_back({rgb[i], rgb[i + 1], rgb[i + 2]});
    return colours;
  }

 private:
  int width_;
  int height_;
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ previous_ = nullptr;
  HFONT font_ = nullptr;
  HGDIOBJ previousFont_ = nullptr;
  void* bits_ = nullptr;
};

// The golden picture: the text on paper, the characters first .. first +
// count - 1 marked as `how` says in `colour`.
inline std::vector<Rgb> GoldenText(const std::string& text, Golden how = Golden::kPlain, int first = 0, int count = 0,
                                   COLORREF colour = 0) {
  TextCanvas canvas;
  canvas.Fill(RECT{0, 0, kTextWidth, kTextHeight}, kPaperColour);
  const moview::TextMetrics metrics = canvas.Measure(text);
  const moview::TextLine& line = metrics.lines[0];
  const LONG endX = first + count >= static_cast<int>(text.size())
                        ? metrics.positions[0] + line.width
                        : metrics.positions[static_cast<std::size_t>(first + count)];
  const RECT range{metrics.positions[static_cast<std::size_t>(first)], line.top, endX, line.top + line.height};
  if (how == Golden::kFill) canvas.Fill(range, colour);
  if (how == Golden::kFrame) {
    canvas.Fill(RECT{range.left, range.top, range.right, range.top + 1}, colour);
    canvas.Fill(RECT{range.left, range.bottom - 1, range.right, range.bottom}, colour);
    canvas.Fill(RECT{range.left, range.top, range.left + 1, range.bottom}, colour);
    canvas.Fill(RECT{range.right, range.top, range.right + 1, range.bottom}, colour);
  }
  canvas.Text(text);
  if (how == Golden::kInvert)
    PatBlt(canvas.dc(), range.left, range.top, range.right - range.left, range.bottom - range.top, DSTINVERT);
  return canvas.Colours();
}

// A text sample with its picture and metrics.
inline moview::TextSampleChoices PictureSample(const std::string& text) {
  TextCanvas canvas;
  canvas.Fill(RECT{0, 0, kTextWidth, kTextHeight}, kPaperColour);
  canvas.Text(text);
  moview::TextSampleChoices sample;
  sample.text = text;
  sample.metrics = canvas.Measure(text);
  sample.pictureDescription = moview::ImageDescription("raw ", kTextWidth, kTextHeight, 24);
  sample.pictureData = canvas.RgbBytes();
  return sample;
}

// A text track of the samples, each `duration` units of 600 a second.
inline moview::Track TextTrack(const std::vector<moview::TextSampleChoices>& samples, std::uint32_t duration = 600,
                               const moview::TextDescriptionChoices* description = nullptr) {
  moview::Track track;
  track.kind = "text";
  track.width = kTextWidth << 16;
  track.height = kTextHeight << 16;
  moview::TextDescriptionChoices standard;
  standard.box = {0, 0, static_cast<std::int16_t>(kTextHeight), static_cast<std::int16_t>(kTextWidth)};
  track.descriptions.push_back(moview::TextDescription(description != nullptr ? *description : standard));
  for (const moview::TextSampleChoices& choices : samples) {
    moview::Sample sample;
    sample.data = moview::TextSample(choices);
    sample.duration = duration;
    sample.sync = choices.text != "\x01update";  // see HighlightUpdate
    if (!sample.sync)
      sample.data = moview::TextSample([&] {
        moview::TextSampleChoices update = choices;
        update.text.clear();
        return update;
      }());
    track.samples.push_back(std::move(sample));
  }
  return track;
}

// A sample that only updates the highlight of the sync sample before it.
inline moview::TextSampleChoices HighlightUpdate(std::uint32_t start, std::uint32_t end) {
  moview::TextSampleChoices update;
  update.text = "\x01update";
  update.highlight = std::make_pair(start, end);
  return update;
}

inline moview::Bytes TextMovie(const std::vector<moview::TextSampleChoices>& samples, std::uint32_t duration = 600,
                               const moview::TextDescriptionChoices* description = nullptr) {
  moview::Movie movie;
  movie.tracks.push_back(TextTrack(samples, duration, description));
  return moview::WriteMovieAtomFile(movie);
}

}  // namespace cincore::test_support
