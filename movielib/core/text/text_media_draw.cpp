// Showing the text track: the sample at the movie's time is loaded, its
// picture decoded through its image session, the highlighted range painted
// into a 24-bit copy of it when a highlight applies, the part of the
// track's rectangle the picture does not cover erased with the sample's
// background colour, and the picture drawn. Also renders a sample's frame
// into a caller's buffer.
#include <algorithm>
#include <cstring>

#include "colour_translation.h"
#include "imaging/blit_paths.h"
#include "imaging/display_mode.h"
#include "imaging/palette_tracking.h"
#include "imaging/text_rows.h"
#include "movie/movie_record.h"
#include "movie/validation.h"
#include "text/text_highlight.h"
#include "text/text_media.h"
#include "time/movie_clock.h"
#include "time/sample_index.h"
#include "win/gdi.h"
#include "win/user.h"

namespace cincore {
namespace {

namespace img = movielib::imaging;
// Returned for a pixel depth that cannot be converted, and recorded for samples that are not
// displayable.
constexpr std::int32_t kBadDepth = -2041;

// A context on the movie's window, its origin at a rectangle's corner and
// its clip inside it.
class RectContext {
 public:
  // With the viewport origin at the rectangle's corner, drawing at (0,0) lands on its top-left,
  // and the clip is cut to its size. kind_ stays ERROR when GetDC fails, so Hidden reports nothing
  // to draw.
  RectContext(HWND window, const RECT& rect) : window_(window), dc_(GetDC(window)), rect_(rect) {
    if (dc_ == nullptr) return;
    SetViewportOrgEx(dc_, rect.left, rect.top, nullptr);
    IntersectClipRect(dc_, 0, 0, rect.right - rect.left, rect.bottom - rect.top);
    kind_ = GetClipBox(dc_, &box_);
  }
  // Copying is deleted so the context is released exactly once.
  ~RectContext() {
    if (dc_ != nullptr) ReleaseDC(window_, dc_);
  }
  RectContext(const RectContext&) = delete;
  RectContext& operator=(const RectContext&) = delete;

  HDC dc() const { return dc_; }
  bool Hidden() const { return kind_ == NULLREGION || kind_ == ERROR; }
  // True when the visible part is not the whole rectangle in one piece: either a complex region or
  // a box smaller than the rectangle. DrawTextSample prepares the session again whenever this
  // changes.
  bool Clipped() const {
    return kind_ != SIMPLEREGION || box_.right - box_.left != rect_.right - rect_.left ||
           box_.bottom - box_.top != rect_.bottom - rect_.top;
  }

 private:
  HWND window_;
  HDC dc_;
  RECT rect_;
  int kind_ = ERROR;
  RECT box_{};
};

bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

std::int32_t SyncOf(TextMedia& media, std::int32_t s) {
  // A sync sample is its own sync; any other sample points to its sync through its record, which
  // may hold 0.
  return (media.Entry(s).flags & kSampleSync) != 0 ? s : media.Record(s).syncIndex;
}

// The image session of sample s's sync sample, made current.
img::DecompressionSession* SelectSession(TextMedia& media, std::int32_t s, bool* changed) {
  *changed = false;
  const std::int32_t sync = SyncOf(media, s);
  img::DecompressionSession* session = nullptr;
  std::uint16_t number = 0;
  // A missing sync, or a session number outside 1..sessions.size(), gives no session.
  if (sync >= 1) {
    number = media.Record(sync).session;
    if (number >= 1 && number <= media.sessions.size()) session = media.sessions[number - 1].get();
  }
  // On a switch, the old session's codec is closed before the new session becomes current, and
  // changed tells the caller that prepared drawing state is stale.
  if (session != media.currentSession) {
    img::CloseSessionCodec(media.currentSession);
    media.currentSession = session;
    media.currentSessionNumber = session != nullptr ? number : 0;
    *changed = true;
  }
  return session;
}

std::int32_t Scale(std::int32_t value, std::int32_t size, std::int32_t whole) {
  // Maps a track coordinate onto a display size, rounding to nearest. For example, value 30, size
  // 200 and whole 320 give (6000 + 160) / 320 = 19. A whole of 0 or less gives 0.
  return whole > 0 ? static_cast<std::int32_t>((std::int64_t{value} * size + whole / 2) / whole) : 0;
}

void ComputeEraseRegions(TextMedia& media, const TextDescriptionRecord* description) {
  const RECT display = media.displayRect;
  // With no description or no track size, the picture takes the whole display and the erase region
  // is made empty.
  if (description == nullptr || media.width <= 0 || media.height <= 0) {
    media.imageRect = display;
    SetRectRgn(media.eraseRegion.get(), 0, 0, 0, 0);
    return;
  }
  const std::int32_t w = display.right - display.left;
  const std::int32_t h = display.bottom - display.top;
  // imageRect is the description's text box scaled from track pixels into the display rectangle.
  media.imageRect = RECT{display.left + Scale(description->left, w, media.width),
                         display.top + Scale(description->top, h, media.height),
                         display.left + Scale(description->right, w, media.width),
                         display.top + Scale(description->bottom, h, media.height)};
  SetRectRgn(media.eraseRegion.get(), display.left, display.top, display.right, display.bottom);
  SetRectRgn(media.scratchRegion.get(), media.imageRect.left, media.imageRect.top, media.imageRect.right,
             media.imageRect.bottom);
  // eraseRegion becomes the display rectangle minus the picture's rectangle.
  CombineRgn(media.eraseRegion.get(), media.eraseRegion.get(), media.scratchRegion.get(), RGN_DIFF);
  // The region is stored relative to the display's corner, and Erase shifts a copy of it back when
  // it draws.
  OffsetRgn(media.eraseRegion.get(), -display.left, -display.top);
}

// Fills the erase region (the display rectangle outside the picture) with
// the colour, through the region as the clip.
void Erase(TextMedia& media, HDC dc, std::uint32_t colour) {
  HBRUSH brush = CreateSolidBrush(colour);
  // A brush that cannot be made leaves the area unerased.
  if (brush == nullptr) return;
  // SaveDC and RestoreDC undo the clip selection once the fill is done.
  const int saved = SaveDC(dc);
  // The clip region is in device coordinates: the region moves with the
  // context's origin.
  HRGN clip = CreateRectRgn(0, 0, 0, 0);
  // A copy is moved and selected, so the stored region keeps its display-relative origin.
  if (clip != nullptr && CombineRgn(clip, media.eraseRegion.get(), nullptr, RGN_COPY) != ERROR) {
    OffsetRgn(clip, media.displayRect.left, media.displayRect.top);
    SelectClipRgn(dc, clip);
    // The fill covers the whole display in the context's coordinates; the clip keeps it outside
    // the picture.
    const RECT area{0, 0, media.displayRect.right - media.displayRect.left,
                    media.displayRect.bottom - media.displayRect.top};
    FillRect(dc, &area, brush);
  }
  // SelectClipRgn keeps its own copy of the region, so the temporary can be deleted here.
  if (clip != nullptr) DeleteObject(clip);
  RestoreDC(dc, saved);
  DeleteObject(brush);
}

// Decides whether Task draws sample s, and marks what the draw must redo: prepared 0 prepares the
// session again, eraseNeeded repaints the surround, and lastDrawnSample 0 forces a fresh draw even
// of the same sample. A sample with no description or no sync always asks for a draw.
bool TextMediaNeedsRedraw(TextMedia& media, std::int32_t s, std::uint16_t palette) {
  if (s < 1 || s > media.EntryCount() || media.DescriptionOf(s) == nullptr || SyncOf(media, s) < 1) return true;
  bool changed = false;
  SelectSession(media, s, &changed);
  // A new session needs a new preparation, and its description may place the picture differently.
  if (changed) {
    media.prepared = 0;
    media.eraseNeeded = true;
    ComputeEraseRegions(media, media.DescriptionOf(s));
    return true;
  }
  // A moved or resized display recomputes the geometry, then falls through so the later checks
  // still run.
  if (!SameRect(media.displayRect, media.lastDisplayRect)) {
    media.lastDisplayRect = media.displayRect;
    ComputeEraseRegions(media, media.DescriptionOf(s));
    media.lastDrawnSample = 0;
    media.eraseNeeded = true;
  }
  if (palette != media.paletteSequence) {
    media.prepared = 0;
    media.eraseNeeded = true;
    return true;
  }
  if (media.currentSession != nullptr) {
    const std::int32_t w = media.imageRect.right - media.imageRect.left;
    const std::int32_t h = media.imageRect.bottom - media.imageRect.top;
    const std::int32_t iw = media.currentSession->width();
    const std::int32_t ih = media.currentSession->height();
    // Comparing the display size with the decoded size picks a scale class; a 160x120 picture in a
    // 320x240 rectangle is kScaleDouble. A change of class needs a new preparation.
    int scale = img::kScaleOther;
    if (w == iw && h == ih) scale = img::kScaleSame;
    else if (w == 2 * iw && h == 2 * ih) scale = img::kScaleDouble;
    else if (2 * w == iw && 2 * h == ih) scale = img::kScaleHalf;
    if (scale != media.scaleClass) {
      media.scaleClass = scale;
      media.prepared = 0;
      media.eraseNeeded = true;
      return true;
    }
  }
  if (media.redraw) {
    media.lastDrawnSample = 0;
    media.eraseNeeded = true;
    return true;
  }
  // With an unchanged background, only a different sample needs drawing.
  if (media.lastEraseColour == media.Record(s).background) return media.lastDrawnSample != s;
  // Another background colour: the space around the picture changes too.
  media.eraseNeeded = true;
  return true;
}

// The colour table a picture's indexed pixels refer to, as a translation
// to red, green, blue bytes.
std::uint8_t* RgbTranslation(const img::DecompressionSession& session, int depth) {
  constexpr std::size_t kClutIdOffset = 84;
  // The stored description bytes are copied from the offset onward, so the edits below leave the
  // session's own bytes unchanged.
  std::vector<std::uint8_t> table(session.stored.begin() + kClutIdOffset, session.stored.end());
  if (table.size() > 10) {
    table[0] = table[1] = 0;
  } else if (table.size() >= 2 && table[0] == 0 && table[1] == 0) {
    table[0] = table[1] = 0xFF;
  }
  (void)depth;
  // The translation maps the decoder's native depth to 24-bit output. The caller disposes of it.
  return MakeColorTranslation(session.native.depth, static_cast<int>(img::DisplayMode::kRgb24), table);
}

// Fills rgbBuffer with the decoded imageBuffer at 3 bytes per pixel in red, green, blue order,
// choosing the conversion by the session's image depth.
std::int32_t ConvertToRgb(TextMedia& media, const img::DecompressionSession& session) {
  const int width = session.width();
  const int height = session.height();
  const std::size_t pixels = static_cast<std::size_t>(width) * height;
  if (!media.rgbBuffer.Grow(pixels * 3 + 16)) return kCoreErrNoMemory;
  const std::uint8_t* source = media.imageBuffer.data();
  std::uint8_t* rgb = media.rgbBuffer.data();
  const auto w = static_cast<std::uint16_t>(width);
  const auto h = static_cast<std::uint16_t>(height);
  const int depth = img::SessionImageDepth(&session);
  switch (depth) {
    case 1:
      img::ConvertRows1To24(source, rgb, w, h);
      return 0;
    case 2:
    case 4:
    case 8: {
      std::uint8_t* translation = RgbTranslation(session, depth);
      if (translation == nullptr) return kBadDepth;
      // The translation is read as 256 four-byte entries, one for each possible pixel index.
      const std::span<const std::uint32_t> lookup(reinterpret_cast<const std::uint32_t*>(translation), 256);
      if (depth == 8) img::ConvertRows8To24(source, rgb, w, h, lookup);
      else if (depth == 4) img::ConvertRows4To24(source, rgb, w, h, lookup);
      else img::ConvertRows2To24(source, rgb, w, h, lookup);
      DisposeColorTranslation(translation);
      return 0;
    }
    case 16:
      // 5-5-5 pixels in the machine's order, as the codec leaves a plain
      // image.
      for (std::size_t i = 0; i < pixels; ++i) {
        std::uint16_t pixel = 0;
        std::memcpy(&pixel, source + 2 * i, 2);
        const unsigned v = pixel;
        // Stretches 5 bits to 8 by repeating the top bits in the low ones: 31 becomes 255 and 16
        // becomes 132.
        auto widen = [](unsigned c) { return static_cast<std::uint8_t>((c << 3) | (c >> 2)); };
        // Red comes from bits 10 to 14, green from 5 to 9 and blue from 0 to 4.
        rgb[3 * i] = widen((v >> 10) & 31);
        rgb[3 * i + 1] = widen((v >> 5) & 31);
        rgb[3 * i + 2] = widen(v & 31);
      }
      return 0;
    case 24:
      std::memcpy(rgb, source, pixels * 3);
      return 0;
    case 32:
      img::ConvertRows32To24(source, rgb, w, h);
      return 0;
    default:
      return kBadDepth;
  }
}

// The decoded picture in 24 bits with sample s's highlight painted in.
std::int32_t ConvertAndHighlightTextImage(TextMedia& media, std::int32_t s, const img::DecompressionSession& session) {
  // Conversion happens before the highlight kind is looked up, so an unhighlighted sample still
  // leaves a 24-bit copy for TextMediaRenderFrame.
  if (const std::int32_t error = ConvertToRgb(media, session); error != 0) return error;
  const std::int32_t kind = TextHighlightKind(media, s);
  if (kind == 0) return 0;
  const TextHighlightState& state = media.state;
  // Kind 2 highlights the search match instead of the sample's own range.
  const std::int32_t start = kind == 2 ? media.foundOffset : state.highlightStart;
  const std::int32_t count = kind == 2 ? media.foundLength : state.highlightLength;
  text::HighlightLayout layout{state.lines, state.positions, state.direction};
  // The box comes from the description, so positions are measured from the text box's corner.
  if (state.description != nullptr) {
    layout.boxLeft = state.description->left;
    layout.boxTop = state.description->top;
    layout.boxRight = state.description->right;
    layout.boxBottom = state.description->bottom;
  }
  // Rendering text instead of the picture only collects the rectangles:
  // there is no mask to paint the picture through.
  if (!media.settings.renderImage) {
    text::BuildHighlightRects(layout, start, count, &media.lineRects);
    return 0;
  }
  // With no paint style enabled, the picture stays unhighlighted.
  if (!media.settings.solid && !media.settings.invert && !media.settings.outline) return 0;
  const std::size_t pixels = static_cast<std::size_t>(session.width()) * session.height();
  try {
    // The mask starts at the cleared value, which PaintHighlight ignores. An allocation failure
    // draws the picture without a highlight instead of failing.
    media.mask.assign(pixels, text::kMaskClearValue);
  } catch (const std::bad_alloc&) {
    media.mask = {};
    return 0;
  }
  // When several settings are on, solid wins over invert and invert wins over outline.
  const text::HighlightPaint paint = media.settings.solid    ? text::HighlightPaint::kSolid
                                     : media.settings.invert ? text::HighlightPaint::kInvert
                                                             : text::HighlightPaint::kOutline;
  // Metrics that cannot place the range leave the picture unpainted, yet the call still succeeds.
  if (text::BuildHighlightMask(layout, start, count, paint, media.mask.data(), session.width(), session.height()) == 0)
    return 0;
  const std::uint32_t colour =
      state.highlightColourGiven ? state.highlightColour : static_cast<std::uint32_t>(GetSysColor(COLOR_HIGHLIGHT));
  text::PaintHighlight(media.rgbBuffer.data(), media.mask.data(), pixels, state.pictureBackground, colour);
  return 0;
}

std::int32_t DecodeTextImage(TextMedia& media, img::DecompressionSession& session) {
  // The buffer grows to the session's plain output size, at least 1 byte, before the loaded
  // picture is decoded into it.
  if (!media.imageBuffer.Grow(std::max<std::size_t>(session.plainBufferSize, 1))) return kCoreErrNoMemory;
  const std::span<const std::uint8_t> picture = media.state.picture;
  return img::DecompressFrameToBuffer(&session, picture.data(), static_cast<std::uint32_t>(picture.size()),
                                      media.imageBuffer.data());
}

std::int32_t PreparePlain(img::DecompressionSession& session) {
  return img::PrepareDecompressionSession(&session, true, img::kScaleSame, true, true);
}

// The decoded picture drawn: through the 24-bit session with its highlight,
// or as it is.
std::int32_t DrawDecoded(TextMedia& media, std::int32_t s, img::DecompressionSession& session, bool highlighted,
                         HDC dc) {
  const int w = media.imageRect.right - media.imageRect.left;
  const int h = media.imageRect.bottom - media.imageRect.top;
  // Either way the picture is stretched to imageRect's size.
  if (!highlighted) return img::DrawDecompressedFrame(&session, dc, media.imageBuffer.data(), w, h);
  if (const std::int32_t error = ConvertAndHighlightTextImage(media, s, session); error != 0) return error;
  img::DecompressionSession& rgb = *media.rgbSession;
  // The shared 24-bit session takes this picture's dimensions before it draws the converted
  // buffer.
  rgb.native.width = static_cast<std::int16_t>(session.width());
  rgb.native.height = static_cast<std::int16_t>(session.height());
  return img::DrawDecompressedFrame(&rgb, dc, media.rgbBuffer.data(), w, h);
}

CinMovieDrawProc DrawProc(bool before, const MovieRecord& movie) { return before ? movie.beforeDraw : movie.afterDraw; }

void FillWithMovieBrush(MovieRecord& movie, HDC dc, const RECT& rect) {
  // The area starts at (0,0) because the context's origin sits at the rectangle's corner. A movie
  // with no brush gets white.
  const RECT area{0, 0, rect.right - rect.left, rect.bottom - rect.top};
  HBRUSH brush = movie.backgroundBrush.get() != nullptr ? movie.backgroundBrush.get()
                                                        : static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  FillRect(dc, &area, brush);
}

std::int32_t DrawBlank(TextMedia& media, std::int32_t s) {
  MovieRecord& movie = *media.movie;
  // s counts as drawn even when nothing is painted, so TextMediaNeedsRedraw stops asking for it.
  media.lastDrawnSample = s;
  // An area already erased is left alone unless a redraw was requested.
  if (media.erased && !media.redraw) return 0;
  RectContext context(movie.window, media.displayRect);
  if (context.dc() == nullptr) return kCoreErrNoMemory;
  if (context.Hidden()) return 0;
  // Clearing the colour makes the next picture always erase its surround.
  media.lastEraseColour = kNoEraseColour;
  // When the next row is an end marker, the area is filled without the before-draw callback and is
  // not marked erased.
  if (s + 1 <= media.EntryCount() && (media.Entry(s + 1).flags & kSampleEnd) != 0) {
    FillWithMovieBrush(movie, context.dc(), media.displayRect);
    return 0;
  }
  // erased tells DrawTextSample to call the after-draw callback before it draws the next picture.
  media.erased = true;
  if (CinMovieDrawProc before = DrawProc(true, movie)) {
    // SaveDC and RestoreDC keep the callback's changes off the context.
    const int saved = SaveDC(context.dc());
    before(movie.self, context.dc(), movie.drawRefCon);
    RestoreDC(context.dc(), saved);
  } else {
    FillWithMovieBrush(movie, context.dc(), media.displayRect);
  }
  return 0;
}

// Draws sample s into imageRect. It prepares the session when needed, runs the after-draw callback
// following a blank, erases the surround, and then decodes and draws only when s differs from the
// last drawn sample or a redraw is requested.
std::int32_t DrawTextSample(TextMedia& media, std::int32_t s) {
  MovieRecord& movie = *media.movie;
  if (movie.window == nullptr) return kCoreErrNoWindow;
  // End markers draw nothing.
  if ((media.Entry(s).flags & kSampleEnd) != 0) return 0;
  if (media.DescriptionOf(s) == nullptr || media.currentSession == nullptr || media.state.picture.empty())
    return DrawBlank(media, s);
  img::DecompressionSession& session = *media.currentSession;
  RectContext context(movie.window, media.imageRect);
  if (context.dc() == nullptr) return kCoreErrNoMemory;
  if (context.Hidden()) return 0;
  const bool clipped = context.Clipped();
  // A change between clipped and unclipped drawing prepares the session again.
  if (clipped != media.clipped) media.prepared = 0;
  media.clipped = clipped;
  const bool highlighted = TextHighlightKind(media, s) != 0;
  if (media.prepared == 0) {
    // A new preparation makes the decoded picture and the drawn sample stale.
    media.decodedSample = media.lastDrawnSample = 0;
    if (const std::int32_t error = PreparePlain(session); error != 0) return error;
    media.prepared = session.outputMode;
  }
  // Following a blank, the after-draw callback runs once, and the picture and its surround are
  // redrawn in full.
  if (media.erased) {
    media.erased = false;
    if (CinMovieDrawProc after = DrawProc(false, movie)) {
      RectContext display(movie.window, media.displayRect);
      if (display.dc() != nullptr) {
        const int saved = SaveDC(display.dc());
        after(movie.self, display.dc(), movie.drawRefCon);
        RestoreDC(display.dc(), saved);
      }
    }
    media.lastDrawnSample = 0;
    media.eraseNeeded = true;
  }
  if (media.eraseNeeded) {
    RectContext display(movie.window, media.displayRect);
    if (display.dc() != nullptr) {
      Erase(media, display.dc(), media.Record(s).background);
      // The colour is kept so TextMediaNeedsRedraw can detect a different background later.
      media.lastEraseColour = media.Record(s).background;
    }
  }
  if (media.lastDrawnSample == s && !media.redraw) return 0;
  if (media.decodedSample != s) {
    // decodedSample is cleared first, so a failed decode is never taken for a good one.
    media.decodedSample = 0;
    if (const std::int32_t error = DecodeTextImage(media, session); error != 0) return error;
    media.decodedSample = s;
  }
  if (const std::int32_t error = DrawDecoded(media, s, session, highlighted, context.dc()); error != 0) return error;
  media.lastDrawnSample = s;
  return 0;
}

}  // namespace

// Each pass finds the sample at the movie's current time, loads its text and highlight, and draws
// only when TextMediaNeedsRedraw asks for it. redraw, eraseNeeded and the palette sequence are
// reset only on passes that get past the play-range check.
void TextMedia::Task() {
  if (movie == nullptr || !img::CanDrawNow()) return;
  MovieRecord& m = *movie;
  const std::int32_t t = GetMovieTimeNow(m);
  const std::int32_t s = SampleIndexAtTime(samples, currentSample, m.searchWindow, t);
  if (s != currentSample) {
    // Leaving the sample of a search match drops the match, so the next sample is not highlighted
    // with it.
    if (foundSample != 0 && foundSample == currentSample) foundSample = 0;
    currentSample = s;
  }
  const std::uint16_t palette = img::UpdatePaletteTranslation();
  // Returning here keeps the old palette sequence, so a later pass still sees the palette change.
  if (s == 0 || t < m.playStart || (t >= m.playEnd && m.duration > m.playEnd)) return;
  LoadTextSample(*this, s);
  LoadTextHighlightSample(*this, s);
  if (TextMediaNeedsRedraw(*this, s, palette)) {
    status = DrawTextSample(*this, s);
    if (status != 0) {
      // After a failure the next draw prepares the session again.
      prepared = 0;
      RecordMovieError(m, status);
    }
  }
  redraw = false;
  eraseNeeded = false;
  paletteSequence = palette;
}

// Renders the sample at t into the caller's buffer as width*height*3 red, green, blue bytes with
// its highlight painted in. It returns 1 on success, 0 on failure or a short buffer, and -1 for an
// undisplayable sample. The last table row is never rendered.
std::int32_t TextMediaRenderFrame(TextMedia& media, std::int32_t t, std::uint8_t* buffer, std::size_t bufferSize) {
  const std::int32_t s = media.SampleAt(t);
  if (s < 1 || s >= media.EntryCount()) return 0;
  if (!media.Displayable(s)) {
    if (media.movie != nullptr) RecordMovieError(*media.movie, kBadDepth);
    return -1;
  }
  // imageBuffer is about to be overwritten, so the next Task draw must decode again.
  media.decodedSample = media.lastDrawnSample = 0;
  if (LoadTextSample(media, s) != 1 || LoadTextHighlightSample(media, s) != 1) {
    media.status = kCoreErrSampleRead;
    if (media.movie != nullptr) RecordMovieError(*media.movie, media.status);
    return 0;
  }
  bool changed = false;
  img::DecompressionSession* session = SelectSession(media, s, &changed);
  // This preparation is for plain rendering only; the next draw prepares again.
  media.prepared = 0;
  if (session == nullptr || media.Entry(s).offset == 0 || media.state.picture.empty()) return 0;
  std::int32_t error = PreparePlain(*session);
  if (error == 0) error = DecodeTextImage(media, *session);
  if (error == 0) error = ConvertAndHighlightTextImage(media, s, *session);
  if (error != 0) {
    media.status = error;
    if (media.movie != nullptr) RecordMovieError(*media.movie, error);
    return 0;
  }
  const std::size_t bytes = static_cast<std::size_t>(session->width()) * session->height() * 3;
  // The buffer is checked only after the work, so a short buffer returns 0 with rgbBuffer already
  // filled.
  if (buffer == nullptr || bufferSize < bytes) return 0;
  std::memcpy(buffer, media.rgbBuffer.data(), bytes);
  return 1;
}

// Gives the bytes a render needs: width*height*3 plus the 16 spare bytes ConvertToRgb grows by. A
// 320x240 picture gives 230416. A blank gives 0 and errors give -1.
std::int32_t TextMediaGetFrameSize(TextMedia& media, std::int32_t t) {
  const std::int32_t s = media.SampleAt(t);
  if (s < 1 || s >= media.EntryCount()) return -1;
  if (!media.Displayable(s)) {
    if (media.movie != nullptr) RecordMovieError(*media.movie, kBadDepth);
    return -1;
  }
  if (media.DescriptionOf(s) == nullptr) return 0;
  if (LoadTextSample(media, s) != 1) {
    media.status = kCoreErrSampleRead;
    return -1;
  }
  bool changed = false;
  img::DecompressionSession* session = SelectSession(media, s, &changed);
  media.prepared = 0;
  if (session == nullptr) return -1;
  const std::int32_t error = PreparePlain(*session);
  // Only sessions prepared for plain output are sized.
  if (error != 0 || session->outputMode != img::kOutputPlain) {
    if (media.movie != nullptr) RecordMovieError(*media.movie, error != 0 ? error : kBadDepth);
    return -1;
  }
  const std::int64_t size = std::int64_t{session->width()} * session->height() * 3 + 16;
  // A size beyond INT32_MAX gives -1.
  return size <= INT32_MAX ? static_cast<std::int32_t>(size) : -1;
}

}  // namespace cincore
