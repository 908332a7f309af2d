/*
 * Builds a copy of a movie's picture at a time, as a packed DIB or as a bitmap with its palette,
 * or of the cleaned text of its text samples over a time range, and hands it out. CopyMovieData
 * checks the movie, track, range and flags in a fixed order, makes the data into a Made holder,
 * then puts it on the clipboard the caller has open or copies its bytes into a given or new block
 * handle. Made frees whatever it still holds when it goes, so each path that hands something over
 * first sets that member to null. CollectMovieText walks the range sample by sample through the
 * media's clock and writes the joined text into a moveable global block.
 */
#include "movie/copy_movie_data.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "block_selectors.h"
#include "block_table.h"
#include "client_records.h"
#include "core/math/locked_global.h"
#include "movie/movie_record.h"
#include "movie/movie_selector_routines.h"
#include "movie/validation.h"
#include "picture/picture_at_time.h"
#include "picture/picture_conversions.h"
#include "picture/picture_objects.h"
#include "picture/picture_routines.h"
#include "platform/byte_fields.h"
#include "time/movie_clock.h"
#include "win/gdi.h"
#include "win/user.h"

namespace cincore {
namespace {

using movielib::core::LockedGlobal;
using movielib::core::OwnedGlobal;

// The three formats the switch in CopyMovieData accepts; any other gives kCoreErrNoDataHandler.
constexpr FourCharCode kDib = CIN_FOUR_CC('D', 'I', 'B', ' ');
constexpr FourCharCode kBitmap = CIN_FOUR_CC('B', 'M', 'P', ' ');
constexpr FourCharCode kText = CIN_FOUR_CC('T', 'E', 'X', 'T');
// Starting size for the text global, for new block handles and for the sample block; each is
// resized afterwards as the data needs.
constexpr std::uint32_t kFirstBlockBytes = 256;

// Control characters become blanks (but for line ends) and the typographic
// dashes and quotes of the movies' character set plain ones.
void Clean(std::string& text) {
  for (char& ch : text) {
    // The byte is read unsigned so the values above 127 compare as written; a tab becomes a blank
    // while CR and LF stay.
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x20 && c != '\r' && c != '\n') ch = ' ';
    else if (c == 208 || c == 209) ch = '-';
    else if (c == 210 || c == 211) ch = '"';
    else if (c == 212 || c == 213) ch = '\'';
  }
}

// What a copy made: a global block (a DIB or text) and GDI objects (a
// bitmap and its palette), freed unless handed over.
struct Made {
  // Holds either a DIB or a text global; blockFormat says which clipboard format it is. When it is
  // null, bitmap and palette are the result.
  HGLOBAL block = nullptr;
  HBITMAP bitmap = nullptr;
  HPALETTE palette = nullptr;
  UINT blockFormat = 0;
  // Frees only what is still set; each hand-over nulls its member first, so nothing is freed twice
  // or freed after the receiver owns it.
  ~Made() {
    if (block != nullptr) GlobalFree(block);
    if (bitmap != nullptr) DeleteObject(bitmap);
    if (palette != nullptr) DeleteObject(palette);
  }
  // The bytes a block handle receives.
  std::vector<std::uint8_t> Bytes() const {
    if (block != nullptr) {
      LockedGlobal locked(block);
      const auto* p = static_cast<const std::uint8_t*>(locked.Address());
      std::size_t size = locked.Size();
      // Text goes up to and including its terminating 0.
      if (blockFormat == CF_TEXT && p != nullptr) size = std::min(size, std::strlen(reinterpret_cast<const char*>(p)) + 1);
      return p != nullptr ? std::vector<std::uint8_t>(p, p + size) : std::vector<std::uint8_t>{};
    }
    // Without a block, the bytes are the two handle values themselves, bitmap then palette,
    // pointer-sized each (16 bytes on a 64-bit build); a null palette is stored as zeros.
    std::vector<std::uint8_t> handles(2 * sizeof(void*), 0);
    std::memcpy(handles.data(), &bitmap, sizeof(void*));
    std::memcpy(handles.data() + sizeof(void*), &palette, sizeof(void*));
    return handles;
  }
};

// The movie's picture at the time, disposed with this.
struct PictureAt {
  CinPicture picture;
  PictureAt(CinMovie movie, std::int32_t time) : picture(MakePictureAtTime(movie, time, 0)) {}
  ~PictureAt() {
    if (picture != 0) DisposePictureBlock(picture);
  }
};

std::int32_t MakeDib(CinMovie movie, std::int32_t time, Made& made) {
  PictureAt at(movie, time);
  // A missing picture is reported as kCoreErrNoMemory.
  if (at.picture == 0) return kCoreErrNoMemory;
  std::int32_t error = 0;
  made.block = MakePackedDIBFromPicture(at.picture, &error);
  made.blockFormat = CF_DIB;
  // The conversion's own error when it set one, else kCoreErrNoMemory.
  return made.block != nullptr ? 0 : (error != 0 ? error : kCoreErrNoMemory);
}

// A bitmap of the movie window's format the size of the picture, the
// picture drawn into it, and the picture's palette.
std::int32_t MakeBitmap(const MovieRecord& record, CinMovie movie, std::int32_t time, Made& made) {
  PictureAt at(movie, time);
  const PictureObject* object = at.picture != 0 ? FindPictureObject(at.picture) : nullptr;
  if (object == nullptr) return kCoreErrNoMemory;
  const movielib::imaging::PictureRect& frame = object->Head().header.frame;
  const int width = static_cast<int>(frame.Width());
  const int height = static_cast<int>(frame.Height());
  // An empty or inverted frame cannot give a bitmap and is refused before any DC is made.
  if (width <= 0 || height <= 0) return kCoreErrNoMemory;
  // The window DC serves only as the pattern for the memory DC and the bitmap, and is released as
  // soon as both are attempted.
  HDC windowDc = GetDC(record.window);
  if (windowDc == nullptr) return kCoreErrNoMemory;
  HDC memory = CreateCompatibleDC(windowDc);
  // The bitmap is attempted only when the memory DC exists; on failure the memory DC is deleted
  // below.
  made.bitmap = memory != nullptr ? CreateCompatibleBitmap(windowDc, width, height) : nullptr;
  ReleaseDC(record.window, windowDc);
  if (made.bitmap == nullptr) {
    if (memory != nullptr) DeleteDC(memory);
    return kCoreErrNoMemory;
  }
  // The previous object is selected back before DeleteDC so the bitmap leaves the DC unselected
  // and can be handed on.
  HGDIOBJ previous = SelectObject(memory, made.bitmap);
  const CinPictureRect rect{0, 0, width, height};
  CinDrawPictureArgs draw{memory, at.picture, &rect};
  DrawPictureToDCRoutine(&draw);
  SelectObject(memory, previous);
  DeleteDC(memory);
  // The palette may be null; ToClipboard then skips CF_PALETTE and Bytes stores zeros for it.
  made.palette = GetPicturePalette(at.picture);
  return 0;
}

std::int32_t MakeText(CinMovie movie, CinTrack track, std::int32_t time, std::int32_t duration, Made& made) {
  // Zero-filled so the block reads as empty text until CollectMovieText writes into it, growing it
  // as needed.
  made.block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, kFirstBlockBytes);
  made.blockFormat = CF_TEXT;
  if (made.block == nullptr) return kCoreErrNoMemory;
  return CollectMovieText(movie, track, made.block, time, duration);
}

// The bytes into a block handle, resized to them: 0, or the table's error
// (-108 without one).
std::int32_t CopyInto(BlockTable& table, BlockHandle handle, const std::vector<std::uint8_t>& bytes) {
  // The size is checked after SetSize because the resize can fail without a table error and leave
  // another size.
  table.SetSize(handle, static_cast<std::uint32_t>(bytes.size()));
  if (table.error() == 0 && table.Size(handle) == bytes.size()) {
    table.Lock(handle);
    void* address = table.Pointer(handle);
    if (address != nullptr && !bytes.empty()) std::memcpy(address, bytes.data(), bytes.size());
    table.Unlock(handle);
    // An empty byte vector counts as done even when the pointer is null.
    if (address != nullptr || bytes.empty()) return 0;
  }
  return table.error() != 0 ? table.error() : kCoreErrNoMemory;
}

// Hands what was made to the clipboard the caller has open.
std::int32_t ToClipboard(Made& made) {
  if (made.block != nullptr) {
    // On success the clipboard owns the block, so it is cleared here and Made will not free it; on
    // failure Made still frees it.
    if (SetClipboardData(made.blockFormat, made.block) == nullptr) return kCoreErrNoMemory;
    made.block = nullptr;
    return 0;
  }
  // The bitmap goes first and the palette only if there is one; a failed palette leaves the bitmap
  // already with the clipboard.
  if (SetClipboardData(CF_BITMAP, made.bitmap) == nullptr) return kCoreErrNoMemory;
  made.bitmap = nullptr;
  if (made.palette != nullptr) {
    if (SetClipboardData(CF_PALETTE, made.palette) == nullptr) return kCoreErrNoMemory;
    made.palette = nullptr;
  }
  return 0;
}

std::int32_t CopyMovieData(CinCopyMovieDataArgs& a) {
  MovieRecord* movie = ValidateMovie(a.movie);
  if (movie == nullptr) return RecordCallerError(kCoreErrBadMovie);
  if (a.track != 0) {
    const ValidTrack track = ValidateTrackRef(a.track);
    if (!track || track.movie != movie) return RecordCallerError(kCoreErrBadTrack);
  }
  // Flags 1 asks for a new block handle; flags above 1 are refused later, after the range checks.
  const bool create = a.flags == 1;
  if (create) {
    if (a.created == nullptr) return RecordError(kCoreErrParameter);
    *a.created = 0;
  } else if (a.handle != 0) {
    // An empty block left by a failed block call reports that failure.
    BlockTable* table = OwnBlockTable(GetClientRecord());
    const std::int32_t pending = table != nullptr ? table->error() : 0;
    // A given handle that is empty while the table holds an error gets that error back,
    // unrecorded.
    if (pending != 0 && table->Size(a.handle) == 0) return pending;
  }
  // A time equal to the movie's duration is accepted.
  if (a.time < 0 || a.time > movie->duration) return RecordMovieError(*movie, kCoreErrTimeOutside);
  // A duration of 1 is accepted anywhere in [0, duration]; longer ranges must end by the movie's
  // end, summed in 64 bits. With duration D, time D-1 and length 5 give D+4 > D and are refused.
  if (a.duration < 1 || (a.duration >= 2 && std::int64_t{a.time} + a.duration > movie->duration))
    return RecordMovieError(*movie, kCoreErrBadDuration);
  if (a.flags > 1 || a.reserved != 0) return RecordError(kCoreErrParameter);

  Made made;
  std::int32_t error = 0;
  switch (a.format) {
    case kDib:
      error = MakeDib(a.movie, a.time, made);
      break;
    case kBitmap:
      error = MakeBitmap(*movie, a.movie, a.time, made);
      break;
    case kText:
      // A given track must be a text track; with none, CollectMovieText finds the movie's first
      // text track.
      if (a.track != 0 && ValidateTrackRef(a.track).kind != MediaKind::kText) return RecordCallerError(kCoreErrBadTrack);
      error = MakeText(a.movie, a.track, a.time, a.duration, made);
      break;
    default:
      return RecordError(kCoreErrNoDataHandler);
  }
  // The error is narrowed to 16 bits for RecordError.
  if (error != 0) return RecordError(static_cast<std::int16_t>(error));

  // Neither a handle nor the create flag: the result goes to the clipboard.
  if (!create && a.handle == 0) return RecordError(static_cast<std::int16_t>(ToClipboard(made)));
  BlockTable* table = OwnTable();
  if (table == nullptr) return RecordError(kCoreErrNoMemory);
  BlockHandle target = a.handle;
  if (create) {
    // The new block is made only after the data, so a failed make leaves no block behind.
    target = table->New(kFirstBlockBytes);
    if (target == 0) return RecordError(static_cast<std::int16_t>(table->error() != 0 ? table->error() : kCoreErrNoMemory));
  }
  // For a bitmap this writes the two handle values.
  error = CopyInto(*table, target, made.Bytes());
  if (error != 0) {
    // A new block is disposed on failure, leaving *a.created at 0; a given handle stays with the
    // caller.
    if (create) table->Dispose(target);
    return RecordError(static_cast<std::int16_t>(error));
  }
  if (create) *a.created = target;
  // The bitmap and palette now belong to the caller, whose block names them.
  made.bitmap = nullptr;
  made.palette = nullptr;
  return 0;
}

}  // namespace

std::int32_t CollectMovieText(CinMovie number, CinTrack track, HGLOBAL text, std::int32_t start,
                              std::int32_t duration) {
  MovieRecord* movie = ValidateMovie(number);
  if (movie == nullptr) return kCoreErrBadMovie;
  if (start < 0 || duration < 1) {
    // A negative start or a duration below 1 takes the current movie time for one unit.
    start = GetMovieTimeNow(*movie);
    duration = 1;
  }
  if (text == nullptr) return kCoreErrParameter;
  if (track == 0) {
    // Looks up the movie's first 'text' track when the caller named none.
    CinFindTrackArgs find{number, 1, CIN_FOUR_CC('t', 'e', 'x', 't'), 1};
    track = static_cast<CinTrack>(FindMovieTrackOfTypeRoutine(&find));
  }
  const ValidTrack valid = track != 0 ? ValidateTrackRef(track) : ValidTrack{};
  if (!valid || valid.kind != MediaKind::kText) return kCoreErrBadTrack;
  CinTrackArgs trackArgs{track};
  const auto media = static_cast<CinMedia>(GetTrackMediaRoutine(&trackArgs));
  CinMediaArgs mediaArgs{media};
  const std::int32_t mediaScale = GetMediaTimeScaleRoutine(&mediaArgs);
  // Both scales divide or scale in the loop, so neither may be 0.
  if (movie->timeScale == 0 || mediaScale == 0) return kCoreErrParameter;
  BlockTable* table = OwnTable();
  if (table == nullptr) return kCoreErrNoMemory;
  // One scratch block is reused for every sample read and disposed after the loop.
  const BlockHandle samples = table->New(kFirstBlockBytes);
  if (samples == 0) return table->error() != 0 ? table->error() : kCoreErrNoMemory;

  std::string gathered;
  // The end is taken in 64 bits so start + duration cannot overflow.
  const std::int64_t end = std::int64_t{start} + duration;
  for (std::int64_t t = start; t < end;) {
    CinScaleTimeArgs scale{static_cast<std::int32_t>(t), track};
    const std::int32_t mediaTime = ScaleTimeToMediaRoutine(&scale);
    // -1 means no media time maps to t; the walk steps on by one unit.
    if (mediaTime == -1) {
      ++t;
      continue;
    }
    std::int32_t size = 0, sampleTime = 0, sampleDuration = 0;
    CinReadSampleArgs read{media, samples, 0, &size, mediaTime, &sampleTime, &sampleDuration, 0, nullptr, 1,
                           nullptr, nullptr};
    // A failed read ends the walk; the text gathered so far is still written and the result is 0.
    if (ReadMediaSampleRoutine(&read) != 0) break;
    // A sample holds a 2-byte big-endian length, then its text; 2 bytes or fewer hold no text. The
    // length is capped at size - 2: size 7 with a length field of 9 takes 5 bytes.
    if (size > 2) {
      table->Lock(samples);
      const auto* p = static_cast<const std::uint8_t*>(table->Pointer(samples));
      if (p != nullptr) {
        const std::size_t length =
            std::min<std::size_t>(platform::LoadBigEndianU16(p), static_cast<std::size_t>(size) - 2);
        gathered.append(reinterpret_cast<const char*>(p + 2), length);
        gathered += "\r\n";
      }
      table->Unlock(samples);
    }
    // The sample's end is brought back from the media scale to the movie's: a sample at 0 lasting
    // 100 in media scale 600, movie scale 600, gives 100. The max with t + 1 makes the walk always
    // move forward.
    const std::int64_t next = (std::int64_t{sampleTime} + sampleDuration) * movie->timeScale / mediaScale;
    t = std::max(next, t + 1);
  }
  table->Dispose(samples);
  Clean(gathered);

  // The block grows to hold the text and its 0; one that cannot keeps what fits.
  std::size_t room = GlobalSize(text);
  // The block grows to the text plus its 0; if the realloc fails, room keeps the old size and the
  // text is cut to room - 1 bytes plus its 0.
  if (room < gathered.size() + 1 && GlobalReAlloc(text, gathered.size() + 1, GMEM_MOVEABLE) != nullptr)
    room = GlobalSize(text);
  LockedGlobal locked(text);
  // A block that cannot be locked or has no room gets nothing, and the call still returns 0.
  if (!locked || room == 0) return 0;
  const std::size_t kept = std::min(gathered.size(), room - 1);
  std::memcpy(locked.Address(), gathered.data(), kept);
  static_cast<char*>(locked.Address())[kept] = '\0';
  return 0;
}

std::int32_t CopyMovieDataRoutine(void* args) {
  auto* a = static_cast<CinCopyMovieDataArgs*>(args);
  // Null arguments are recorded as a parameter error.
  if (a == nullptr) return RecordError(kCoreErrParameter);
  return CopyMovieData(*a);
}

}  // namespace cincore
