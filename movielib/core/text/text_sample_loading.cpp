// Making a text sample current: the sync sample's text, picture and
// metrics (LoadTextSample), a highlight update's range and colour
// (LoadTextHighlightSample), and the image session its picture decodes
// through.
#include <cstring>

#include "datahandler/data_handler_layer.h"
#include "text/text_media.h"
#include "time/sample_index.h"

namespace cincore {
namespace {

namespace img = movielib::imaging;

// The sample's bytes into the buffer: from its preloaded copy, else read.
bool TakeSampleBytes(TextMedia& media, std::int32_t i, std::vector<std::uint8_t>& buffer) {
  const TextSampleRecord& record = media.Record(i);
  // The buffer is never grown: a sample larger than it fails the load.
  if (record.size > buffer.size()) return false;
  // A preloaded copy is used as is; only samples without one are read through the data handler at
  // their entry's offset.
  if (record.preloaded != nullptr) {
    std::memcpy(buffer.data(), record.preloaded, record.size);
    return true;
  }
  return ReadMovieData(media.dataHandlerRecord, buffer.data(), media.Entry(i).offset, record.size);
}

// Drops everything derived from a loaded sample and resets both loaded offsets, so the next load
// does not take an earlier sample as current.
void ClearState(TextMedia& media) {
  media.state = TextHighlightState{};
  media.loadedOffset = -1;
  media.loadedHighlightOffset = -1;
}

// The range is replaced only when the atoms carry one, so an update without a range keeps the
// previous one; the colour and its given flag are always overwritten.
void TakeHighlight(TextHighlightState& state, const text::SampleAtoms& atoms) {
  if (atoms.hasHighlight) {
    state.highlightStart = atoms.highlightStart;
    state.highlightLength = atoms.highlightLength;
  }
  state.highlightColourGiven = atoms.hasHighlightColour;
  state.highlightColour = atoms.highlightColour;
}

}  // namespace

std::int32_t TextMedia::SampleAt(std::int32_t t) const { return SampleIndexAtTime(samples, 0, 0, t); }

// Both numbers are 1-based: sample i's record names a description, 1 for the first; 0 or a number
// past the list gives nullptr.
const TextDescriptionRecord* TextMedia::DescriptionOf(std::int32_t i) const {
  if (i < 1 || i > EntryCount()) return nullptr;
  const std::uint16_t index = records[static_cast<std::size_t>(i - 1)].descriptionIndex;
  if (index == 0 || index > descriptions.size()) return nullptr;
  return &descriptions[index - 1];
}

// Returns a 1-based session number, reusing the first session that matches; 0 means none, so the
// list stops at 0xFFFF to keep every number within 16 bits and apart from 0.
std::uint16_t FindOrAddImageSession(TextMedia& media, std::span<const std::uint8_t> description) {
  for (std::size_t s = 0; s < media.sessions.size(); ++s)
    if (img::SessionMatchesDescription(media.sessions[s].get(), description)) return static_cast<std::uint16_t>(s + 1);
  if (media.sessions.size() >= 0xFFFF) return 0;
  SessionPtr session(img::NewDecompressionSession(description));
  if (!session) return 0;
  media.sessions.push_back(std::move(session));
  return static_cast<std::uint16_t>(media.sessions.size());
}

// Returns 1 when the state is current or nothing needs showing, 0 on a bad index, description or
// read. A non-sync sample is shown from its sync sample: at most one hop, only to an earlier
// index, so chained or looping references fail.
std::int32_t LoadTextSample(TextMedia& media, std::int32_t i) {
  if (i < 1 || i > media.EntryCount()) return 0;
  for (int hops = 0;; ++hops) {
    const SampleEntry& entry = media.Entry(i);
    const bool sync = (entry.flags & kSampleSync) != 0;
    if (!media.Displayable(i) && !sync) return 1;
    if (media.DescriptionOf(i) == nullptr) {
      ClearState(media);
      return 0;
    }
    if (sync) break;
    const std::int32_t syncIndex = media.Record(i).syncIndex;
    if (syncIndex < 1 || syncIndex >= i || hops > 0) {
      ClearState(media);
      return 0;
    }
    i = syncIndex;
  }
  SampleEntry& entry = media.Entry(i);
  TextSampleRecord& record = media.Record(i);
  // Same bytes already parsed: the state still holds them.
  if (entry.offset == media.loadedOffset && (entry.flags & kTextAtomsRead) != 0) return 1;

  ClearState(media);
  if (!TakeSampleBytes(media, i, media.textBuffer)) return 0;
  const std::span<std::uint8_t> bytes(media.textBuffer.data(), record.size);
  text::SampleLayout layout;
  if (!text::ReadSampleLayout(bytes, &layout)) return 0;
  TextHighlightState& state = media.state;
  // The text starts after the sample's first two bytes and points into textBuffer, which stays
  // untouched until the next load.
  state.text = bytes.data() + 2;
  state.textLength = layout.textLength;
  // The description's tables go with the text, with or without a picture:
  // a search of a track without pictures honours them too.
  const TextDescriptionRecord& description = *media.DescriptionOf(i);
  state.description = &description;
  state.leadBytes = description.leadBytes;
  state.upperCase = description.upperCase;
  if (layout.atomsAt == bytes.size()) {
    media.loadedOffset = entry.offset;
    entry.flags |= kTextAtomsRead;
    return 1;
  }
  text::SampleAtoms atoms;
  if (!text::ReadSampleAtoms(bytes.subspan(layout.atomsAt), layout.textLength, false, &atoms)) {
    state = TextHighlightState{};
    return 0;
  }
  if (!atoms.hasPictureData || (!atoms.hasPictureDescription && description.session == nullptr)) {
    entry.flags |= kTextAtomsRead;
    return 1;
  }
  // Red goes in the low byte: red 0x12, green 0x34, blue 0x56 give 0x563412.
  record.background =
      std::uint32_t{description.red} | std::uint32_t{description.green} << 8 | std::uint32_t{description.blue} << 16;
  // The picture's session is chosen once per sample, on its first full read: the sample's own
  // description first, else the track description's session number; later loads reuse
  // record.session.
  if ((entry.flags & kTextAtomsRead) == 0) {
    std::uint16_t session = 0;
    if (atoms.hasPictureDescription) session = FindOrAddImageSession(media, atoms.pictureDescription);
    if (session == 0) session = description.sessionNumber;
    record.session = session;
    entry.flags |= kTextAtomsRead;
    if (session == 0) return 1;
  }
  state.picture = atoms.pictureData;
  state.pictureBackground = atoms.pictureBackground;
  state.metricsValue = atoms.metricsValue;
  state.direction = atoms.direction;
  state.lines = std::move(atoms.lines);
  state.positions = std::move(atoms.positions);
  TakeHighlight(state, atoms);
  // Kept so that a later sync sample in LoadTextHighlightSample can restore this sample's
  // highlight.
  media.savedHighlight = {state.highlightColour, state.highlightColourGiven, state.highlightStart,
                          state.highlightLength};
  media.loadedOffset = entry.offset;
  return 1;
}

// Changes only the highlight fields of the state LoadTextSample built. Non-sync samples are parsed
// into highlightBuffer, so state.text, which points into textBuffer, stays valid.
std::int32_t LoadTextHighlightSample(TextMedia& media, std::int32_t i) {
  if (i < 1 || i > media.EntryCount()) return 0;
  const SampleEntry& entry = media.Entry(i);
  TextHighlightState& state = media.state;
  if ((entry.flags & kSampleSync) != 0) {
    state.highlightColour = media.savedHighlight.colour;
    state.highlightColourGiven = media.savedHighlight.colourGiven;
    state.highlightStart = media.savedHighlight.start;
    state.highlightLength = media.savedHighlight.length;
    // With the offset forgotten, the next non-sync update is parsed again rather than taken as
    // current.
    media.loadedHighlightOffset = -1;
    return 1;
  }
  if (!media.Displayable(i)) {
    media.loadedHighlightOffset = -1;
    return 1;
  }
  const TextDescriptionRecord* description = media.DescriptionOf(i);
  if (description == nullptr) {
    media.loadedHighlightOffset = -1;
    return 0;
  }
  if (entry.offset == media.loadedHighlightOffset) return 1;
  TextSampleRecord& record = media.Record(i);
  if (!TakeSampleBytes(media, i, media.highlightBuffer)) return 0;
  const std::span<std::uint8_t> bytes(media.highlightBuffer.data(), record.size);
  text::SampleLayout layout;
  if (!text::ReadSampleLayout(bytes, &layout)) return 0;
  record.background =
      std::uint32_t{description->red} | std::uint32_t{description->green} << 8 | std::uint32_t{description->blue} << 16;
  if (layout.atomsAt == bytes.size()) {
    media.loadedHighlightOffset = entry.offset;
    return 1;
  }
  text::SampleAtoms atoms;
  if (!text::ReadSampleAtoms(bytes.subspan(layout.atomsAt), layout.textLength, true, &atoms)) return 0;
  TakeHighlight(state, atoms);
  media.loadedHighlightOffset = entry.offset;
  return 1;
}

// Gives 2 for foundSample, checked before any load; 1 when sample i loads with a picture and a
// highlight length of at least 1; else 0. The last entry index is refused, and the load changes
// media.state.
std::int32_t TextHighlightKind(TextMedia& media, std::int32_t i) {
  if (i < 1 || i > media.EntryCount() - 1) return 0;
  if (i == media.foundSample) return 2;
  if (LoadTextSample(media, i) == 1 && !media.state.picture.empty() && media.state.highlightLength >= 1) return 1;
  return 0;
}

}  // namespace cincore
