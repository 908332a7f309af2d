// Ambient sprites: a few tinted specks of three or four pixels drifting
// over the card on smoothly turning paths, rising and sinking (fading with
// height), blinking and casting a faint second speck with some kinds, and
// replaced by new ones when they leave the area. They are drawn straight
// into the buffer page; the pixels under them are repaired from the card
// page at the next step, which shows both.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "gfx/gfx.h"
#include "pixels/port_pixels.h"

namespace game {

class ADisplay;

// Up to this many specks fly at once.
inline constexpr std::int16_t kMaxSprites = 5;

struct SpriteMask {
  std::int16_t width;
  std::int16_t height;
  const std::uint8_t* levels;  // row by row, 0 to 32
};

// How a kind of speck flies and looks.
struct SpriteParameters {
  bool blinking;
  bool stopsOnBright;
  int maskSet;  // 0: set A, 1: set B
  bool shadow;
  double maximumSpeed;
  double minimumSpeed;
  int turnRange;  // hundredths of a radian
  double shadowSpeed;
  double shadowDistance;
  int shadowFade;
  std::uint8_t red, green, blue;
  int blinkHigh, blinkLow;
  std::uint16_t Colour555() const;
};

// The two kinds: 1 (blinking, bright specks that turn off bright pixels)
// and 0 (fast dark ones).
const SpriteParameters& SpriteParametersOf(std::int16_t kind);
const SpriteMask& SpriteMaskOf(int maskSet, bool wide, bool tall);

struct Sprite {
  bool active = false;
  bool lit = false;
  int x = 0, y = 0, z = 0;
  const SpriteMask* mask = nullptr;
  int blinkCountdown = 0;
  bool shadow = false;
  const SpriteMask* shadowMask = nullptr;
  int shadowX = 0, shadowY = 0;
  double fx = 0, fy = 0, fz = 0;
  double heading = 0;  // a1
  double climb = 0;    // a2
  double speed = 0;
};

class Everglades {
 public:
  // 15-bit draws (0 to 0x7FFF) for the random numbers; empty: the game's
  // generator.
  using Draw15 = std::function<std::uint32_t()>;

  // kind: 1 or 0 (any non-zero is 1); count specks, at most 5. The area is
  // the display's view; the pages are the display's.
  Everglades(const ADisplay& display, std::int16_t kind, std::int16_t count, Draw15 draw15 = {});
  // Over bare pixels (no pages to copy between): for tools and tests.
  Everglades(const Rect& area, std::int16_t kind, std::int16_t count, Draw15 draw15);
  virtual ~Everglades();
  Everglades(const Everglades&) = delete;
  Everglades& operator=(const Everglades&) = delete;

  // One idle tick: every 66 ms the specks move, are drawn and shown, and
  // the pixels under the last ones are put back.
  void Step();
  // Moves the specks and draws them into the pixels, collecting what to
  // show and repair.
  void MoveAndDraw(const PortPixels& buffer);

  const std::array<Sprite, kMaxSprites>& Sprites() const { return sprites_; }
  std::int16_t Count() const { return count_; }
  static constexpr std::size_t kListSlots = 20;
  const std::array<Rect, kListSlots>& ScreenList() const { return screen_; }
  const std::array<Rect, kListSlots>& RepairList() const { return repair_; }
  // Adds a rectangle to a list: into the first free slot or merged with
  // the first slot it meets, whichever comes first; dropped when neither.
  static void AddToList(std::array<Rect, kListSlots>& list, const Rect& rect);
  // A pixel mixed toward a colour by w 32nds (all of it above 32).
  static std::uint16_t Mix(std::uint16_t colour, std::uint16_t pixel, int w);

 private:
  int Random();
  void Spawn();
  void Move(Sprite& sprite);
  void Draw(Sprite& sprite, const PortPixels& buffer);
  bool DrawMask(const SpriteMask& mask, int x, int y, std::uint16_t colour, int fade, const PortPixels& buffer);
  int BlinkPeriod();
  void Flush();

  std::uint32_t nextDue_;
  std::uint32_t intervalMs_ = 66;
  Rect area_;
  // Null for specks drawn without a display.
  const ADisplay* display_ = nullptr;
  GfxPort* window_ = nullptr;
  GfxPort* buffer_ = nullptr;
  GfxPort* card_ = nullptr;
  std::array<Rect, kListSlots> screen_{};
  std::array<Rect, kListSlots> repair_{};
  const SpriteParameters* parameters_;
  std::array<Sprite, kMaxSprites> sprites_{};
  std::int16_t count_;
  Draw15 draw15_;
};

}  // namespace game
