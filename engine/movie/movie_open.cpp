// Making an engine movie object from a movie in an archive or a file, and
// disposing of it.
#include <cstring>
#include <new>

#include "file/file.h"
#include "movie/movie_layer.h"
#include "movie_state.h"
#include "res/res.h"
#include "win/kernel.h"

namespace {

using namespace vorlak::movie;

// The first "LOOP" item of the movie's user data: whether the movie loops,
// and whether as a palindrome.
void ReadLoopItem(Movi* movi) {
  // Asks the core for the movie's user data list; with no list the loop flags keep their zeroed
  // values from the new Movi.
  CinUserDataOfMovieArgs data{movi->movie, nullptr};
  Core(kCoreGetMovieUserData, &data);
  if (data.list == nullptr) return;
  // A 16-byte zero-filled moveable block receives the copied item; if it cannot be allocated the
  // movie opens without loop flags.
  HGLOBAL item = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 16);
  if (item == nullptr) return;
  std::uint32_t size = 0;
  // Copies the first "LOOP" item (index 1) into the block and reports its size through `size`.
  CinCopyUserDataArgs copy{data.list, item, CIN_FOUR_CC('L', 'O', 'O', 'P'), 1, 0, &size};
  Core(kCoreCopyUserDataItem, &copy);
  // Success is judged by the core's pending error, which is read and cleared here, so an absent
  // item leaves no stale error behind. The item's presence alone turns looping on; a nonzero first
  // byte also makes the loop a palindrome.
  if (Core(kCoreGetAndClearError, nullptr) == 0) {
    movi->loop = 1;
    if (size > 0) {
      const auto* bytes = static_cast<const std::uint8_t*>(GlobalLock(item));
      if (bytes != nullptr && bytes[0] != 0) movi->palindrome = 1;
      GlobalUnlock(item);
    }
  }
  GlobalFree(item);
}

// Whether the video's codec is "QkBk", which manages its palette itself.
bool VideoCodecIsQkBk(const Movi* movi) {
  // Creates an empty block for the core to fill with the video description; if the block cannot be
  // made, the codec counts as not "QkBk".
  CinNewBlockArgs make{0};
  const BlockHandle block = static_cast<BlockHandle>(Core(kCoreNewBlockHandle, &make));
  if (block == 0) return false;
  bool qkbk = false;
  CinVideoDescriptionArgs describe{movi->movie, block};
  // The block is locked and read only when the description call succeeds; the codec code sits at
  // byte offset 4, so at least 8 bytes are required.
  if (Core(kCoreGetMovieVideoDescription, &describe) == 0) {
    CinBlockArgs lock{block};
    Core(kCoreLockBlockHandle, &lock);
    CinBlockPointerArgs pointer{block, nullptr};
    Core(kCoreGetBlockHandlePointer, &pointer);
    CinBlockArgs sizeOf{block};
    const std::int32_t size = Core(kCoreGetBlockHandleSize, &sizeOf);
    if (pointer.pointer != nullptr && size >= 8) {
      qkbk = std::memcmp(static_cast<const char*>(pointer.pointer) + 4, "QkBk", 4) == 0;
    }
    Core(kCoreUnlockBlockHandle, &lock);
  }
  // The block is disposed on every path once it exists, whether or not the description was read.
  CinBlockArgs dispose{block};
  Core(kCoreDisposeBlockHandle, &dispose);
  return qkbk;
}

// What the movie has and how it plays, read once at open.
void ReadMovieFacts(Movi* movi) {
  // Marks the movie inactive before its facts are read.
  CinMovieActiveArgs inactive{movi->movie, 0};
  Core(kCoreSetMovieActive, &inactive);
  CinRect rect{};
  CinMovieRectArgs getRect{movi->movie, &rect};
  Core(kCoreGetMovieRect, &getRect);
  // The natural size is the width and height of the movie's rectangle, for example 32 by 24 for
  // the test movies.
  movi->naturalWidth = static_cast<std::int16_t>(rect.right - rect.left);
  movi->naturalHeight = static_cast<std::int16_t>(rect.bottom - rect.top);
  CinMovieArgs of{movi->movie};
  // The time scale is stored before `durationMs` is derived from the same Movi.
  movi->timeScale = static_cast<std::uint32_t>(Core(kCoreGetMovieTimeScale, &of));
  movi->duration = static_cast<std::uint32_t>(Core(kCoreGetMovieDuration, &of));
  movi->durationMs = UnitsToMs(movi, movi->duration);
  movi->rate = Core(kCoreGetMoviePreferredRate, &of);
  // The preferred volume is cut to 16 bits, and a negative value is raised to 0.
  const std::int32_t volume = static_cast<std::int16_t>(Core(kCoreGetMoviePreferredVolume, &of));
  movi->volume = static_cast<std::int16_t>(volume < 0 ? 0 : volume);
  // Palette sync is taken from the layer's setting at open and is not re-read later.
  movi->paletteSync = Layer().paletteSync ? 1 : 0;

  const struct {
    FourCharCode type;
    std::uint8_t bit;
  } kinds[] = {{CIN_MEDIA_MUSIC, kTrackMusic},
               {CIN_MEDIA_MPEG, kTrackMpeg},
               {CIN_MEDIA_TEXT, kTrackText},
               {CIN_MEDIA_SOUND, kTrackSound},
               {CIN_MEDIA_VIDEO, kTrackVideo}};
  // For each media kind, the first track of that type is looked up; every kind found sets its bit
  // in `tracks`, and only the video track's handle is kept.
  for (const auto& kind : kinds) {
    CinFindTrackArgs find{movi->movie, 1, kind.type, CIN_TRACK_BY_TYPE};
    const auto track = static_cast<CinTrack>(Core(kCoreFindMovieTrackOfType, &find));
    if (track == 0) continue;
    movi->tracks |= kind.bit;
    if (kind.bit == kTrackVideo) movi->videoTrack = track;
  }
  ReadLoopItem(movi);
  // The codec check runs only when a video track was found.
  if (movi->videoTrack != 0 && VideoCodecIsQkBk(movi)) movi->codec |= kCodecQkBk;
}

// The movie at `offset` of an open engine file; the file is the caller's
// until the MOVI is made, then the MOVI's.
Movi* MakeMovi(FileHandle* file, std::uint32_t offset, std::uint16_t options) {
  // The nothrow new gives a value-initialised Movi, so all flags and handles start at zero; a
  // failed allocation is answered as `kMovieErrNoMemory`.
  auto* movi = new (std::nothrow) Movi{};
  if (movi == nullptr) {
    Answer(kMovieErrNoMemory);
    return nullptr;
  }
  movi->options = options;
  // The OS handle is borrowed and returned at once; only its value is handed to the core.
  void* handle = fileBorrowOSHandle(file);
  fileReturnOSHandle(file);
  MovieLock lock;
  CinNewMovieFromHandleArgs args{&movi->movie, handle, offset, 0};
  const std::int32_t result = Core(kCoreNewMovieFromFileHandle, &args);
  // On failure the Movi is deleted but the file stays the caller's, so OpenAt closes it. A bad
  // movie maps to `kMovieErrBadMovie`, -2004 maps to `kMovieErrNotMovie`, and any other failure
  // maps to `kMovieErrLibraryFailed`.
  if (result != 0 || movi->movie == 0) {
    delete movi;
    Answer(result == kCoreErrBadMovie ? kMovieErrBadMovie
           : result == -2004          ? kMovieErrNotMovie
                                      : kMovieErrLibraryFailed);
    return nullptr;
  }
  ReadMovieFacts(movi);
  // The file passes to the Movi only on success, and the tag is set last, once the object is
  // complete; movieDispose clears the tag again before deleting.
  movi->file = file;
  movi->tag = kMoviTag;
  Answer(0);
  return movi;
}

Movi* OpenAt(const FileSpec& spec, std::uint16_t mode, std::uint32_t offset, std::uint16_t options) {
  // Before the layer is initialised, for instance after movieTerm, every open is refused with
  // `kMovieErrLibraryMissing`.
  if (!Layer().initialized) {
    Answer(kMovieErrLibraryMissing);
    return nullptr;
  }
  FileHandle* file = fileOpen(spec, mode);
  if (file == nullptr) {
    Answer(fileGetError());
    return nullptr;
  }
  Movi* movi = MakeMovi(file, offset, options);
  if (movi == nullptr) {
    // MakeMovi's error is saved before the file is closed and answered again, so the caller sees
    // that error whatever closing does.
    const MovieErr error = movieGetError();
    fileClose(file, 1);
    Answer(error);
  }
  return movi;
}

}  // namespace

Movi* movieOpenResource(ResRef ref, std::uint16_t options) {
  FileHandle* archiveFile = nullptr;
  std::uint32_t offset = 0;
  std::uint32_t size = 0;
  // Finds the archive file and the offset of the resource inside it; errors from the resource or
  // file layer are passed through as they are.
  if (const ResErr error = resGetFileLocation(ref, &archiveFile, &offset, &size); error != 0) {
    Answer(error);
    return nullptr;
  }
  FileSpec spec;
  if (const FileErr error = fileGetSpec(archiveFile, &spec); error != 0) {
    Answer(error);
    return nullptr;
  }
  // The archive is reopened by its spec with shared read, so the movie gets its own handle
  // starting at the resource's offset.
  return OpenAt(spec, kFileModeRead | kFileModeShareRead, offset, options);
}

Movi* movieOpenFile(const FileSpec& spec, std::uint16_t options) {
  // A plain file is opened read-only with the movie starting at offset 0.
  return OpenAt(spec, kFileModeRead, 0, options);
}

MovieErr movieDispose(Movi* movie) {
  // Disposal is refused while attached, and the movie stays usable; the controller is closed
  // before the movie, and the file is closed under the same lock.
  if (!IsMovi(movie)) return Answer(kMovieErrNotMovi);
  if (movie->attached != 0) return Answer(kMovieErrAttached);
  {
    MovieLock lock;
    if (movie->controller != 0) {
      CinControllerArgs close{movie->controller};
      Core(kCoreCloseMovieController, &close);
    }
    CinMovieArgs dispose{movie->movie};
    Core(kCoreDisposeMovie, &dispose);
    if (movie->file != nullptr) fileClose(movie->file, 1);
  }
  movie->tag = 0;
  delete movie;
  return Answer(0);
}
