/*
 * Draws one frame of an SFXE record by stepping a reader through the frame's commands. An
 * end-of-row command moves drawing down one row, and the other commands either copy a run of card
 * pixels or set single pixels from displaced card positions. Both drawers need 16-bit pixels on
 * both pages. Both stop when the row reaches the bottom or the reader runs out. The wave draws at
 * the record's own rectangle, while the ripple places a rectangle of the record's size around a
 * centre and returns that area.
 */
#include "water/water_frames.h"

#include <algorithm>

namespace game {
namespace {

bool Usable(const PortPixels& buffer, const PortPixels& card) {
  return buffer.Valid() && card.Valid() && buffer.Depth() == 16 && card.Depth() == 16;
}

}  // namespace

void DrawWaveFrame(const SfxeRecord& record, std::uint16_t frame, const PortPixels& buffer, const PortPixels& card) {
  if (!Usable(buffer, card) || frame >= record.FrameCount()) return;
  const Rect& rect = record.GetRect();
  int y = rect.top;
  SfxeRecord::Reader reader = record.Frame(frame);
  SfxeCommand command;
  while (y < rect.bottom && reader.Next(&command)) {
    if (command.code == kSfxeEndOfRow) {
      ++y;
      continue;
    }
    if (command.code != kSfxeCopyRun) continue;
    int from = command.sourceX;
    int to = command.destinationX;
    // The run start moves right by the larger overshoot past either page's left edge, and both
    // ends move together so source and destination stay paired. For example, buffer left 0, to =
    // -3, card left 0 and from = 5 give skip 3, so the run starts at to 0, from 8.
    const int skip = std::max({0, buffer.Bounds().left - to, card.Bounds().left - from});
    from += skip;
    to += skip;
    const int length =
        std::min({command.length - skip, buffer.Bounds().right - to, card.Bounds().right - from});
    if (length > 0 && buffer.Contains(to, y) && card.Contains(from, command.sourceRow))
      std::copy_n(card.At16(from, command.sourceRow), length, buffer.At16(to, y));
  }
}

Rect DrawRippleFrame(const SfxeRecord& record, std::uint16_t frame, Point centre, const Rect& bounds,
                     const PortPixels& buffer, const PortPixels& card) {
  const int width = record.GetRect().right - record.GetRect().left;
  const int height = record.GetRect().bottom - record.GetRect().top;
  const int left = centre.x - width / 2;
  const int top = centre.y - height / 2;
  // The area is computed before any check, so callers get it even when nothing is drawn.
  const Rect area{static_cast<std::int16_t>(std::max<int>(left, bounds.left)),
                  static_cast<std::int16_t>(std::max<int>(top, bounds.top)),
                  static_cast<std::int16_t>(std::clamp<int>(left + width, bounds.left, bounds.right)),
                  static_cast<std::int16_t>(std::clamp<int>(top + height, bounds.top, bounds.bottom))};
  if (!Usable(buffer, card) || frame >= record.FrameCount() || bounds.right <= bounds.left ||
      bounds.bottom <= bounds.top)
    return area;
  const int bottom = std::min(top + height, static_cast<int>(bounds.bottom));
  int row = top;
  SfxeRecord::Reader reader = record.Frame(frame);
  SfxeCommand command;
  while (row < bottom && reader.Next(&command)) {
    if (command.code == kSfxeEndOfRow) {
      ++row;
      continue;
    }
    // Rows above the bounds still consume their commands, so the row count stays in step with the
    // stream.
    if (command.code != kSfxeDisplacementRun || row < bounds.top) continue;
    for (std::size_t k = 0; k < command.count; ++k) {
      const int column = left + command.x + static_cast<int>(k);
      if (column < bounds.left || column >= bounds.right) continue;
      const SfxeDisplacement point = command.Point(k);
      const int sx = std::clamp(left + point.sx, static_cast<int>(bounds.left), bounds.right - 1);
      const int sy = std::clamp(top + point.sy, static_cast<int>(bounds.top), bounds.bottom - 1);
      if (buffer.Contains(column, row) && card.Contains(sx, sy)) *buffer.At16(column, row) = *card.At16(sx, sy);
    }
  }
  return area;
}

}  // namespace game
