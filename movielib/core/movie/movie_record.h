// A movie: its clock, geometry, state and media, owned by the thread that
// opened it. Callers name it by its CinMovie number (live_movies.h); the
// record itself never leaves the library.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "cincore/movie_calls.h"
#include "core/math/matrix.h"
#include "core/math/rect_math.h"
#include "movie/gdi_objects.h"
#include "movie/media_record.h"
#include "win/types.h"

namespace cincore {

struct ClientRecord;

struct MovieRecord {
  MovieRecord();
  ~MovieRecord();
  MovieRecord(const MovieRecord&) = delete;
  MovieRecord& operator=(const MovieRecord&) = delete;

  CinMovie self = 0;    // the number callers hold, once published
  bool loaded = false;  // set last, when the movie is whole: until then it is refused

  // Time.
  std::int32_t duration = 0;
  std::int32_t playStart = 0;
  std::int32_t playEnd = 0;
  std::int32_t timeScale = 600;
  // The clock: 16.16 rate and its factors, and the anchor.
  std::int32_t rate = 0;
  std::int32_t unitsPerMs = 0;
  std::int32_t msPerUnit = 0;
  std::int32_t anchorTime = 0;
  std::uint32_t anchorMs = 0;
  std::int32_t searchWindow = 0;
  bool wholeMovieRange = false;

  // Where and how it draws.
  HWND window = nullptr;
  GdiObject<HBRUSH> backgroundBrush;
  CinMovieDrawProc beforeDraw = nullptr;
  CinMovieDrawProc afterDraw = nullptr;
  std::uintptr_t drawRefCon = 0;
  RECT box{};
  std::array<movielib::core::RectFraction, 16> layout{};
  movielib::core::Matrix matrix{};
  GdiObject<HRGN> updateRegion;
  GdiObject<HRGN> scratchRegion;
  bool backgroundDirty = false;

  // The file.
  std::uint32_t dataHandlerRecord = 0;

  // Owner.
  std::uint32_t ownerThreadId = 0;
  ClientRecord* clientRecord = nullptr;

  // From the movie header.
  std::int32_t preferredRate = 0x10000;
  std::int16_t preferredVolume = 256;
  std::int16_t volume = 256;
  std::int32_t posterTime = 0;
  std::int32_t selectionStart = 0;
  std::int32_t selectionDuration = 0;
  std::uint32_t creationTime = 0;
  std::uint32_t modificationTime = 0;
  void* userData = nullptr;  // the 'udta' list (a global handle), or null

  // State.
  bool active = false;
  bool windowTaskRegistered = false;
  bool prepared = false;
  std::uint16_t visibleMask = 0;
  std::uint32_t playFlags = 0;

  // Media. At most one of each kind but sound, which is a chain in order.
  // textMediaAlt always owns the text medium; textMedia names it too where
  // the reader put it there.
  std::unique_ptr<VisualMedia> video;
  std::unique_ptr<VisualMedia> mpeg;
  std::unique_ptr<VisualMedia> sprite;
  std::unique_ptr<VisualMedia> textMediaAlt;
  VisualMedia* textMedia = nullptr;
  std::unique_ptr<MediaRecord> music;
  std::vector<std::unique_ptr<MediaRecord>> sound;
  std::vector<std::uint8_t> colorTable;  // the movie's own 'ctab', or empty

  // The movie's track numbers, newest first (each a block handle of the
  // owner's table).
  std::vector<CinTrack> trackRefs;

  // The text medium in whichever slot holds it.
  VisualMedia* AnyText() const { return textMedia != nullptr ? textMedia : textMediaAlt.get(); }
};

}  // namespace cincore
