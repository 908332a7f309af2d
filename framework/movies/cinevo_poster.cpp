// The movie item's poster: at the movie's start and at its end, the item
// draws the picture the movie keeps for that moment in its user data.
#include <cstring>

#include "mem/locked_handle.h"
#include "mem/mem.h"
#include "movie/movie_binding.h"
#include "movies/cinevo.h"
#include "support/report_error.h"
#include "win/kernel.h"

namespace {

constexpr const char* kPlace = "TCinevo::Draw";
constexpr std::size_t kFirstBlockBytes = 128;

std::int32_t CoreCall(std::int16_t selector, void* args) { return MovieCoreCall(selector, args); }

// The library's movable block, freed on leaving.
class GlobalBlock {
 public:
  // Allocated movable and zero-filled, so its bytes are read only through GlobalLock. The
  // destructor frees it only when the allocation succeeded.
  explicit GlobalBlock(std::size_t bytes) : block_(GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes)) {}
  ~GlobalBlock() {
    if (block_ != nullptr) GlobalFree(block_);
  }
  GlobalBlock(const GlobalBlock&) = delete;
  GlobalBlock& operator=(const GlobalBlock&) = delete;
  HGLOBAL Get() const { return block_; }

 private:
  HGLOBAL block_;
};

// An engine memory handle, disposed on leaving.
class EngineBlock {
 public:
  // The destructor frees the handle only when memAllocHandle gave a non-zero one, which covers
  // every early return of DrawPoster.
  explicit EngineBlock(std::uint32_t bytes) : handle_(memAllocHandle(bytes)) {}
  ~EngineBlock() {
    if (handle_ != 0) memFreeHandle(handle_);
  }
  EngineBlock(const EngineBlock&) = delete;
  EngineBlock& operator=(const EngineBlock&) = delete;
  MemHandle Get() const { return handle_; }

 private:
  MemHandle handle_;
};

}  // namespace

std::int16_t TCinevo::Draw(GfxPort* port, const Rect* rect) {
  if (TWindowItem::Draw(port, rect) != 0) return 1;
  if (movie_ == 0 || controller_ == 0) return 0;
  CinMovieArgs of{movie_};
  // Poster 1 is drawn at time 0 and poster 2 at exactly the movie's duration. Any other time draws
  // nothing, and the answer is 0 either way.
  const std::int32_t now = CoreCall(kCoreGetMovieCurrentTime, &of);
  if (now == 0) DrawPoster(1);
  else if (now == CoreCall(kCoreGetMovieDuration, &of)) DrawPoster(2);
  return 0;
}

// Copies the poster item of that index from the movie's user data into a movable block, then
// copies size bytes of it into an engine handle. It decodes that handle in place and draws it at
// x_, y_. Each failure returns early, and both blocks are freed on the way out.
void TCinevo::DrawPoster(std::int32_t index) {
  CinUserDataOfMovieArgs data{movie_, nullptr};
  CoreCall(kCoreGetMovieUserData, &data);
  if (data.list == nullptr) return;
  GlobalBlock item(kFirstBlockBytes);
  if (item.Get() == nullptr) return;
  std::uint32_t size = 0;
  CinCopyUserDataArgs copy{data.list, item.Get(), kCinevoPosterType, index, 0, &size};
  // A non-zero answer or an empty item means there is no poster for that index.
  if (CoreCall(kCoreCopyUserDataItem, &copy) != 0 || size == 0) return;
  EngineBlock bitmap(size);
  if (bitmap.Get() == 0) {
    ReportError(kPlace, memGetError(), 0, "memAllocHandle failure");
    return;
  }
  {
    const void* from = GlobalLock(item.Get());
    vorlak::mem::LockedHandle to(bitmap.Get());
    if (from != nullptr && to.data() != nullptr) std::memcpy(to.data(), from, size);
    GlobalUnlock(item.Get());
    if (from == nullptr || to.data() == nullptr) return;
  }
  if (const GfxErr error = gfxDecodeBitmap(bitmap.Get()); error != 0) {
    ReportError(kPlace, error, 0, "gfxDecodeBitmap failure");
    return;
  }
  const vorlak::mem::LockedHandle pixels(bitmap.Get());
  if (pixels.data() == nullptr) return;
  if (const GfxErr error =
          gfxDrawBitmap(pixels.data(), static_cast<std::int16_t>(x_), static_cast<std::int16_t>(y_), kGfxModeCopy);
      error != 0) {
    ReportError(kPlace, error, 0, "gfxDrawBitmap failure");
  }
}
