// ATextOverlay: lines of debugging text in the frame's strip under the card
// view, and the card's hotspots framed on screen with where a click leads.
// Text goes into the buffer page first and is then copied to the screen, so
// a line replaces what the strip showed there. Made for as long as it is
// needed (the stack's debug display, the console's line) and deleted after.
#pragma once

#include <cstdint>
#include <string>

#include "gfx/gfx.h"

namespace game {

class ACluster;

inline constexpr std::int16_t kOverlayLineHeight = 9;
inline constexpr std::int16_t kOverlayTop = 392;
// Pen rows of the three lines, top to bottom.
inline constexpr std::int16_t kOverlayTextY = 399;
inline constexpr std::int16_t kOverlayCardY = 408;
inline constexpr std::int16_t kOverlayInfoY = 417;

// 0x00RRGGBB of the overlay's colours.
inline constexpr std::uint32_t kOverlayGreen = 0x32FF64;
inline constexpr std::uint32_t kOverlayRed = 0xFF4B4B;

GfxColor OverlayColor(std::uint32_t rgb);

class ATextOverlay {
 public:
  // lines rows of text from the strip's top in the buffer page, shown
  // firstLine rows further down on the screen. Without a display (or its
  // pages) the overlay draws nothing.
  ATextOverlay(ACluster& cluster, std::int16_t lines, std::int16_t firstLine);
  ~ATextOverlay();
  ATextOverlay(const ATextOverlay&) = delete;
  ATextOverlay& operator=(const ATextOverlay&) = delete;

  // The stack, card, global card id, mouse point and hotspots under it.
  void DrawCardInfo();
  // The processor's type and whether it has MMX.
  void DrawProcessorInfo();
  // The codes of the movies playing, from 1 up to the first code without a
  // slot.
  void DrawMovieInfo();
  // Clears the overlay and writes the text in the colour.
  void DrawTextLine(const char* text, GfxColor color);
  // Frames every hotspot of the card straight on screen, green when
  // enabled, red when not, labelled with where its click goes.
  void DrawHotspotBoxes();

  // The texts of the lines, as drawn (what tests read).
  static std::string CardInfoText(ACluster& cluster);
  static std::string MovieInfoText();
  static std::string ProcessorInfoText(std::uint16_t processorType, bool mmx);

 private:
  void DrawAt(std::int16_t y, const std::string& text);
  void CopyToWindow();

  ACluster& cluster_;
  Rect source_{};
  Rect destination_{};
  GfxPort* window_ = nullptr;
  GfxPort* buffer_ = nullptr;
  GfxFont* font_ = nullptr;
  GfxFont* previousFont_ = nullptr;
  GfxColor previousColor_;
};

}  // namespace game
