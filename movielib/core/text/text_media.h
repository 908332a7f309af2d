// The text medium of a movie: the track's samples, each holding its
// characters with a picture of them and the metrics that place every
// character on that picture, so that the library can show the text,
// highlight ranges of it and search it. The medium keeps the loaded sync
// sample's text and atoms (the highlight state), the image sessions its
// pictures decode through, and the drawing state its task carries between
// passes.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "imaging/grown_buffer.h"
#include "media/media_loaders.h"
#include "media/session_ptr.h"
#include "movie/gdi_objects.h"
#include "movie/media_record.h"
#include "text/text_formats.h"

namespace cincore {

// Set in a text sample's flags once its atoms have been read.
inline constexpr std::uint16_t kTextAtomsRead = 0x8;

struct TextSampleRecord {
  std::uint32_t size = 0;
  std::int32_t syncIndex = 0;          // the sync sample whose text a highlight update shows; 0 none
  std::uint32_t background = 0;        // COLORREF, set when the sample is loaded
  std::uint16_t descriptionIndex = 0;  // 1-based; 0: a blank
  std::uint16_t session = 0;           // 1-based image session of its picture; 0 none yet
  const std::uint8_t* preloaded = nullptr;
};

// A description as the medium keeps it; GetTextBoxAtTime copies it out.
struct TextDescriptionRecord {
  std::uint8_t blue = 0, green = 0, red = 0, spare = 0;
  std::int32_t left = 0, top = 0, right = 0, bottom = 0;       // the default text box
  movielib::imaging::DecompressionSession* session = nullptr;  // from its 'idsc'
  const text::ByteTable* leadBytes = nullptr;
  const text::ByteTable* upperCase = nullptr;
  std::uint16_t sessionNumber = 0;  // 1-based, 0 none
};

// The loaded sample's text, picture, metrics and highlight.
struct TextHighlightState {
  const std::uint8_t* text = nullptr;  // in the medium's text buffer
  std::int32_t textLength = 0;
  std::span<const std::uint8_t> picture;
  std::uint32_t pictureBackground = 0;  // COLORREF
  std::uint32_t highlightColour = 0;    // COLORREF
  bool highlightColourGiven = false;
  std::int32_t highlightStart = 0;
  std::int32_t highlightLength = 0;
  std::uint32_t metricsValue = 0;
  std::int16_t direction = 0;
  std::vector<text::TextLine> lines;
  std::vector<std::int16_t> positions;
  const TextDescriptionRecord* description = nullptr;
  const text::ByteTable* leadBytes = nullptr;
  const text::ByteTable* upperCase = nullptr;
};

// How highlights are painted ("Highlight") and what they paint into
// ("TextRender"), from CVW.INI.
struct TextSettings {
  bool renderImage = true;
  bool renderText = false;
  bool outline = false;
  bool invert = false;
  bool solid = true;
};
TextSettings ReadTextSettings();

inline constexpr std::uint32_t kNoEraseColour = 0x817F7E;

class TextMedia final : public VisualMedia {
 public:
  TextMedia() : VisualMedia(MediaKind::kText) {}
  ~TextMedia() override;

  std::int32_t duration = 0;
  std::vector<SessionPtr> sessions;
  movielib::imaging::DecompressionSession* currentSession = nullptr;
  std::uint16_t currentSessionNumber = 0;
  int scaleClass = 0;
  std::uint32_t dataHandlerRecord = 0;
  std::vector<TextSampleRecord> records;  // one per table row
  std::int32_t lastDrawnSample = 0;
  std::int32_t decodedSample = 0;
  std::uint32_t maxSampleSize = 0;
  std::int64_t loadedOffset = -1;
  std::int64_t loadedHighlightOffset = -1;
  std::vector<std::uint8_t> textBuffer;
  std::vector<std::uint8_t> highlightBuffer;
  movielib::imaging::GrownBuffer imageBuffer;
  movielib::imaging::GrownBuffer rgbBuffer;
  movielib::imaging::GrownBuffer decoderMask;
  std::uint32_t displayableCount = 0;
  SessionPtr rgbSession;
  RECT imageRect{};
  RECT lastDisplayRect{};
  bool erased = false;
  std::int32_t status = 0;
  GdiObject<HRGN> eraseRegion;
  GdiObject<HRGN> scratchRegion;
  std::uint16_t paletteSequence = 0;
  bool clipped = false;
  int prepared = 0;  // the prepared session's output mode; 0: prepare again
  bool eraseNeeded = false;
  std::int16_t width = 0;  // the track's size in whole pixels
  std::int16_t height = 0;
  std::vector<TextDescriptionRecord> descriptions;
  std::vector<text::ByteTable> tables;  // the kept 'dbtb' and 'uptb' tables
  std::vector<std::uint8_t> frameSummary;
  TextHighlightState state;
  std::int32_t foundSample = 0;
  std::int32_t foundOffset = 0;
  std::int32_t foundLength = 0;
  std::vector<std::uint8_t> mask;  // one byte per picture pixel
  std::vector<RECT> lineRects;     // text-render mode: one per line
  std::uint32_t lastEraseColour = kNoEraseColour;
  TextSettings settings;
  struct {
    std::uint32_t colour = 0;
    bool colourGiven = false;
    std::int32_t start = 0;
    std::int32_t length = 0;
  } savedHighlight;
  std::int32_t mediaTimeScale = 0;
  std::uint16_t language = 0;
  std::vector<std::uint8_t> preloadBlock;

  // The medium's operations.
  std::int32_t GetStatus() override { return status; }
  std::int32_t GetDataSize(std::int32_t start, std::int32_t end) override;
  std::int32_t GetTimeScale() override { return mediaTimeScale; }
  std::int16_t GetLanguage() override { return static_cast<std::int16_t>(language); }
  std::int32_t ReadSample(SampleRead& read) override;
  std::int32_t GetSampleDescription(std::int32_t index, BlockHandle handle) override;
  std::int32_t FindText(const char* text, std::int32_t length, std::uint32_t flags, std::int32_t* time,
                        std::int32_t* offset) override;
  void Task() override;
  bool CanDraw() const override { return !sessions.empty(); }

  std::int32_t EntryCount() const { return static_cast<std::int32_t>(samples.size()); }
  // Row i (1-based) and its record.
  SampleEntry& Entry(std::int32_t i) { return samples[static_cast<std::size_t>(i - 1)]; }
  const SampleEntry& Entry(std::int32_t i) const { return samples[static_cast<std::size_t>(i - 1)]; }
  TextSampleRecord& Record(std::int32_t i) { return records[static_cast<std::size_t>(i - 1)]; }
  bool Displayable(std::int32_t i) const { return (Entry(i).flags & kSampleNotDisplayable) == 0; }
  // The sample at a movie time (0 for none).
  std::int32_t SampleAt(std::int32_t t) const;
  // The description record of row i, or null for a blank.
  const TextDescriptionRecord* DescriptionOf(std::int32_t i) const;
};

// The loader (media_loaders.h).
std::int32_t TextMediaLoad(const MoovTrackSource& track, std::unique_ptr<MediaRecord>* medium);

// Queries by movie time.
std::int32_t TextMediaStepSamples(const TextMedia& media, std::int32_t t, std::int32_t n);
std::int32_t TextMediaCountFrames(TextMedia& media, std::int32_t start, std::int32_t duration);
std::int32_t TextMediaGetFrameNumber(const TextMedia& media, std::int32_t t);
// The sample's description record into *box: 1, or 0 when there is none.
std::int32_t TextMediaGetBoxAtTime(const TextMedia& media, std::int32_t t, TextDescriptionRecord* box);
// A copy of the image description of the sample's session, with the track's
// size written into it (the caller frees it), or null.
std::uint8_t* TextMediaGetDescriptionAtTime(TextMedia& media, std::int32_t t);

// Sample loading: makes entry i's sync sample current (1) or fails (0);
// applies entry i's highlight update (1) or fails (0).
std::int32_t LoadTextSample(TextMedia& media, std::int32_t i);
std::int32_t LoadTextHighlightSample(TextMedia& media, std::int32_t i);
// 0 none, 1 the sample's own highlight, 2 the search match.
std::int32_t TextHighlightKind(TextMedia& media, std::int32_t i);
// The session number of a picture description, a new session when no
// session was made of these bytes; 0 when none can be made.
std::uint16_t FindOrAddImageSession(TextMedia& media, std::span<const std::uint8_t> description);

// Display.
std::int32_t TextMediaRenderFrame(TextMedia& media, std::int32_t t, std::uint8_t* buffer, std::size_t bufferSize);
std::int32_t TextMediaGetFrameSize(TextMedia& media, std::int32_t t);

}  // namespace cincore
