// Drawing pictures into the card page (or a port of the caller's).
#include "bitmap/card_picture_expansion.h"
#include "display/display.h"
#include "gfx/bitmap/bitmap_format.h"
#include "gfx/region/owned_region.h"
#include "mem/locked_handle.h"
#include "pages/page.h"
#include "os/threads/os_threads.h"
#include "pages/port_scope.h"

namespace game {
namespace {

constexpr ResType kPictureType = ResTypeFromText("tBMP");

enum class Picture { kDrawable, kBlack, kUnusable };

// Makes the picture in the handle drawable in place. Card pictures are
// expanded first and handed to the graphics manager after: its decoding
// puts 16-bit pixels in processor order, which must happen over the
// expanded pixels, not over the command stream. The card decoder's own
// result does not matter: what it produced is drawn.
Picture MakeDrawable(MemHandle picture) {
  const auto* bytes = static_cast<const std::uint8_t*>(memGetPointer(picture));
  const std::int32_t size = memGetHandleSize(picture);
  if (bytes == nullptr || size < static_cast<std::int32_t>(vorlak::gfx::kBitmapHeaderSize)) return Picture::kUnusable;
  const std::uint16_t flags = vorlak::gfx::BitmapLoadU16(bytes + 6);
  if (flags & kCardCompressedFlag) {
    if (flags == kCardBlackPicture) return Picture::kBlack;
    int decoded = 0;
    if (ExpandCardPicture(picture, &decoded) != 0) return Picture::kUnusable;
  }
  return gfxDecodeBitmap(picture) == 0 ? Picture::kDrawable : Picture::kUnusable;
}

// Draws into the port, which is locked and made current for the call;
// the port's clip and the current port are put back after.
void DrawInto(GfxPort* port, MemHandle picture, const Rect& origin, const Rect& clip) {
  PortScope scope(port);
  if (!scope.Ready()) return;
  ClipScope keepClip;
  const Picture kind = MakeDrawable(picture);
  if (kind == Picture::kUnusable) return;
  gfxClipRect(&clip);
  if (kind == Picture::kBlack) {
    GfxColor black;
    black.SetRGB(0);
    gfxFillRect(&clip, black, kGfxModeCopy);
    return;
  }
  const vorlak::mem::LockedHandle data(picture);
  if (data.data() == nullptr) return;
  gfxDrawBitmap(data.data(), origin.left, origin.top, kGfxModeCopy);
}

}  // namespace

void ADisplay::DrawBitmap(std::int16_t bitmapId) { DrawBitmapRect(bitmapId, displayRect_, displayRect_, nullptr); }

void ADisplay::DrawBitmapRect(std::int16_t bitmapId, const Rect& origin, const Rect& clip, GfxPort* port) {
  DrawBitmapResource(resFindById(kPictureType, static_cast<std::uint16_t>(bitmapId), 0), origin, clip, port);
}

void ADisplay::DrawBitmapResource(ResRef ref, const Rect& origin, const Rect& clip, GfxPort* port) {
  if (ref == 0) return;
  const MemHandle picture = resLoad(ref, 1);
  if (picture == 0) return;
  DrawBitmapData(picture, origin, clip, port);
  resRelease(ref, 1);
}

std::int16_t ADisplay::DrawBitmapData(MemHandle picture, const Rect& origin, const Rect& clip, GfxPort* port) {
  const GfxRegion movies = MovieRegion();
  if (movies != 0 && rgnIsEmpty(movies) == 0) {
    Rect shown = origin;
    if (rectIntersect(&shown, &clip) == 0) return 1;
    vorlak::gfx::OwnedRegion uncovered;
    rgnSetRect(uncovered.get(), &shown);
    rgnDiffRgn(uncovered.get(), movies);
    if (rgnIsEmpty(uncovered.get()) == 1) return 1;
  }
  const bool ownLock = port == nullptr;
  if (ownLock) {
    LockUpdate();
    port = cardPage_ != nullptr ? cardPage_->GetPort() : nullptr;
  }
  DrawInto(port, picture, origin, clip);
  // Dirty before the flush this call may run, so that a transition queued
  // before the drawing plays over it.
  rgnUnionRect(dirty_, &clip);
  flushRect_ = clip;
  if (ownLock) UnlockUpdate(0);
  flushRect_ = displayRect_;
  return 1;
}

void ADisplay::MarkDrawn(const Rect& rect) { rgnUnionRect(dirty_, &rect); }

void ADisplay::ScrollBitmapById(std::int16_t bitmapId, const Rect& frame, const Rect& dest, std::int16_t step,
                                std::int16_t first, std::int16_t last, std::int16_t vertical, std::int16_t delayTicks) {
  ScrollBitmap(resFindById(kPictureType, static_cast<std::uint16_t>(bitmapId), 0), frame, dest, step, first, last,
               vertical, delayTicks);
}

void ADisplay::ScrollBitmap(ResRef picture, const Rect& frame, const Rect& dest, std::int16_t step,
                            std::int16_t first, std::int16_t last, std::int16_t vertical, std::int16_t delayTicks) {
  if (picture == 0 || step == 0) return;
  const int frameWidth = frame.right - frame.left;
  const int frameHeight = frame.bottom - frame.top;
  // Ticks are 60ths of a second.
  const std::int32_t delayMs = delayTicks > 0 ? static_cast<std::int32_t>(std::uint32_t(delayTicks) * 1000 / 60) : 0;
  // The strip runs towards its last frame in either direction; a step that
  // moves away from it ends the strip at once rather than never.
  for (int d = first; step > 0 ? d <= last : d >= last; d += step) {
    Rect origin = dest;
    const int shift = (1 - d) * (vertical != 0 ? frameHeight : frameWidth);
    rectOffset(&origin, static_cast<std::int16_t>(vertical != 0 ? 0 : shift), static_cast<std::int16_t>(vertical != 0 ? shift : 0));
    DrawBitmapResource(picture, origin, dest, nullptr);
    osSleep(delayMs);
  }
}

}  // namespace game
