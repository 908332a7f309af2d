#include "bitmap/card_picture_expansion.h"

#include <algorithm>
#include <cstring>

#include "bitmap/card_bitmap_decoder.h"
#include "common/big_endian.h"
#include "gfx/bitmap/bitmap_format.h"
#include "mem/locked_handle.h"

namespace game {
namespace {

constexpr std::size_t kFlagsOffset = 6;

}  // namespace

std::optional<CardPictureLayout> ReadCardPictureLayout(std::span<const std::uint8_t> record) {
  vorlak::BigEndianReader in(record);
  in.Skip(2);
  const std::uint16_t height = in.U16();
  const std::int16_t rowBytes = in.I16();
  const std::uint16_t flags = in.U16();
  if (in.Failed()) return std::nullopt;
  CardPictureLayout layout;
  if (flags & vorlak::gfx::kBitmapHasColorTable) {
    // The block's length counts its own length field.
    layout.tableLength = in.U16();
    if (in.Failed() || layout.tableLength < 2) return std::nullopt;
    in.Skip(layout.tableLength - 2);
  }
  layout.workingSize = in.U32();
  if (in.Failed()) return std::nullopt;
  // Rows run downwards or upwards by the magnitude of the row step.
  const std::size_t rowLength = static_cast<std::size_t>(rowBytes < 0 ? -rowBytes : rowBytes);
  layout.pixelBytes = rowLength * height;
  if (layout.workingSize > CardPictureLayout::kMaxBytes || layout.pixelBytes > CardPictureLayout::kMaxBytes)
    return std::nullopt;
  layout.streamLength = record.size() - layout.StreamOffset();
  return layout;
}

int ExpandCardPictureBlock(std::span<std::uint8_t> block, const CardPictureLayout& layout) {
  if (block.size() < layout.BlockSize()) return 0;
  block = block.first(layout.BlockSize());
  // The compression bit goes first: the flags word is the previous unit of
  // the first commands when there is no colour table.
  block[kFlagsOffset] = static_cast<std::uint8_t>(block[kFlagsOffset] & ~(kCardCompressedFlag >> 8));
  const std::size_t streamAt = block.size() - layout.streamLength;
  std::memmove(&block[streamAt], &block[layout.StreamOffset()], layout.streamLength);
  std::fill(block.begin() + static_cast<std::ptrdiff_t>(layout.OutputOffset()),
            block.begin() + static_cast<std::ptrdiff_t>(streamAt), std::uint8_t{0});
  return DecodeCardBitmap(block, streamAt, layout.OutputOffset(), layout.OutputOffset() + layout.pixelBytes);
}

GfxErr ExpandCardPicture(MemHandle handle, int* decoded) {
  *decoded = 0;
  const std::int32_t size = memGetHandleSize(handle);
  if (size < 0) return memGetError();
  const auto* stored = static_cast<const std::uint8_t*>(memGetPointer(handle));
  if (stored == nullptr) return memGetError();
  const std::optional<CardPictureLayout> layout = ReadCardPictureLayout({stored, static_cast<std::size_t>(size)});
  if (!layout || (vorlak::gfx::BitmapLoadU16(stored + kFlagsOffset) & kCardCompressedFlag) == 0) return kGfxErrBadBitmap;
  if (memResizeHandle(handle, static_cast<std::uint32_t>(layout->BlockSize())) != 0) return memGetError();
  {
    vorlak::mem::LockedHandle block(handle);
    if (block.data() == nullptr) return memGetError();
    *decoded = ExpandCardPictureBlock({block.data(), layout->BlockSize()}, *layout);
  }
  // Shrinking never fails for want of memory; a failure leaves the larger
  // block, which holds the same picture.
  memResizeHandle(handle, static_cast<std::uint32_t>(layout->ExpandedSize()));
  return 0;
}

}  // namespace game
