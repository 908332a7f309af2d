/*
 * Animates up to five specks, each keeping a fractional position, height, heading, climb and
 * speed. Step, paced by the OS clock, runs MoveAndDraw, which moves every active speck and then
 * blends each one's mask into a 16-bit buffer, recording the touched rectangles in the screen and
 * repair lists. Flush shows the screen list in the window, then restores the repair list from the
 * card page and queues it for the next showing.
 */
#include "ambient/everglades.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "display/display.h"
#include "gfx/region/owned_region.h"
#include "os/os_core.h"
#include "pages/page.h"
#include "pages/port_scope.h"
#include "utilities/random_range.h"
#include "window/window.h"

namespace game {
namespace {

// Headings are in radians: x moves by cos and y by sin, so a quarter turn moves toward larger y.
constexpr double kPi = 3.1415926;
constexpr double kTwoPi = 6.2831852;
constexpr double kQuarterTurn = 1.5707963;
constexpr double kThreeQuarterTurn = 4.7123889;

GfxPort* PortOf(TPage* page) { return page != nullptr ? page->GetPort() : nullptr; }

bool IsEmpty(const Rect& r) { return r.right <= r.left || r.bottom <= r.top; }

double Fraction(double v) { return v - std::floor(v); }

// Non-finite angles restart at 0; fmod keeps the sign, so a negative remainder is moved up by 2π,
// and -1 becomes about 5.28.
double Wrapped(double angle) {
  if (!std::isfinite(angle)) return 0;
  angle = std::fmod(angle, kTwoPi);
  return angle < 0 ? angle + kTwoPi : angle;
}

}  // namespace

Everglades::Everglades(const ADisplay& display, std::int16_t kind, std::int16_t count, Draw15 draw15)
    : Everglades(display.GetViewRect(), kind, count, std::move(draw15)) {
  display_ = &display;
  window_ = PortOf(display.GetWindowPage());
  buffer_ = PortOf(display.GetBufferPage());
  card_ = PortOf(display.GetCardPage());
}

// nextDue_ starts at the current time, so the first Step moves the specks at once; they are
// spawned here, before the display constructor fills in the pages.
Everglades::Everglades(const Rect& area, std::int16_t kind, std::int16_t count, Draw15 draw15)
    : nextDue_(osGetTime()),
      area_(area),
      parameters_(&SpriteParametersOf(kind)),
      // The records hold five.
      count_(std::clamp<std::int16_t>(count, 0, kMaxSprites)),
      draw15_(std::move(draw15)) {
  for (std::int16_t i = 0; i < count_; ++i) Spawn();
}

Everglades::~Everglades() = default;

int Everglades::Random() {
  // One 15-bit draw maps one-to-one onto -16384..16383, and since C++ % keeps the dividend's sign,
  // Random() % n lies between -(n-1) and n-1.
  return draw15_ ? RandomRange(-16384, 16383, draw15_) : RandomRange(-16384, 16383);
}

int Everglades::BlinkPeriod() {
  // Random() % p adds -(p-1)..p-1, so for blinkLow 10 and blinkHigh 40 (p = 15) the period is 11
  // to 39 steps.
  const int p = std::max((parameters_->blinkHigh - parameters_->blinkLow) / 2, 1);
  return p + Random() % p + parameters_->blinkLow;
}

void Everglades::Spawn() {
  const auto found = std::find_if(sprites_.begin(), sprites_.end(), [](const Sprite& s) { return !s.active; });
  if (found == sprites_.end()) return;
  Sprite& s = *found;
  const int w = area_.right;
  const int h = area_.bottom;
  s = Sprite{};
  s.active = true;
  s.lit = true;
  const int xRange = std::max((w - 3) / 2, 1);
  const int yRange = std::max((h - 3) / 2, 1);
  int x = Random() % xRange;
  // Negative draws wrap to the right part: for a width of 643, x is 0..319 or 321..639.
  if (x < 0) x += w - 3;
  int y = Random() % yRange;
  if (y < 0) y += h - 3;
  // Raised to at least 100, so a new speck starts below the band where Move steers it back down.
  y = std::max(y, 100);
  s.x = x;
  s.y = y;
  s.z = 15;
  s.fx = x;
  s.fy = y;
  s.fz = 15;
  s.mask = &SpriteMaskOf(parameters_->maskSet, false, false);
  s.blinkCountdown = BlinkPeriod();
  // Random() % 150 + 150 spans 1..299, giving a heading and climb of 0.01 to 2.99 radians; speed
  // likewise spans 0.01 to 0.99.
  s.heading = (Random() % 150 + 150) / 100.0;
  s.climb = (Random() % 150 + 150) / 100.0;
  s.speed = (Random() % 50 + 50) / 100.0;
}

void Everglades::Step() {
  if (card_ == nullptr || buffer_ == nullptr) return;
  const std::uint32_t now = osGetTime();
  // The signed difference keeps the pacing right when the clock wraps: with nextDue_ at 0xFFFFFFF0
  // and now at 0x10 the difference is +0x20, so the step runs.
  if (static_cast<std::int32_t>(now - nextDue_) < 0) return;
  nextDue_ = now + intervalMs_;
  MoveAndDraw(PortPixels::Of(buffer_));
  Flush();
}

void Everglades::MoveAndDraw(const PortPixels& buffer) {
  for (Sprite& sprite : sprites_)
    if (sprite.active) Move(sprite);
  if (!buffer.Valid() || buffer.Depth() != 16) return;
  for (Sprite& sprite : sprites_)
    if (sprite.active) Draw(sprite, buffer);
}

void Everglades::Move(Sprite& s) {
  const SpriteParameters& p = *parameters_;
  const int w = area_.right;
  const int h = area_.bottom;
  s.heading = Wrapped(s.heading);
  s.climb = Wrapped(s.climb);
  s.fx += std::cos(s.heading) * s.speed;
  s.fy += std::sin(s.heading) * s.speed;
  s.x = static_cast<int>(s.fx);
  s.y = static_cast<int>(s.fy);
  s.mask = &SpriteMaskOf(p.maskSet, Fraction(s.fx) >= 0.5, Fraction(s.fy) >= 0.5);
  s.fz += std::cos(s.climb) * s.speed / 2;
  s.z = static_cast<int>(s.fz);
  if (p.shadow && s.speed > p.shadowSpeed) {
    s.shadow = true;
    const double sx = s.fx + std::cos(s.heading + kPi) * p.shadowDistance;
    const double sy = s.fy + std::sin(s.heading + kPi) * p.shadowDistance;
    s.shadowX = static_cast<int>(sx);
    s.shadowY = static_cast<int>(sy);
    s.shadowMask = &SpriteMaskOf(p.maskSet, Fraction(sx) >= 0.5, Fraction(sy) >= 0.5);
  }
  // Heading: wander below the top band; near the top, turn back down.
  if (s.y > 99) {
    const int range = s.z > 15 ? p.turnRange / 2 : p.turnRange;
    s.heading += (Random() % std::max(range, 1)) / 100.0;
  } else {
    const double turn = (Random() % 25 + 25) / 100.0;
    // Both branches turn toward a quarter turn, the heading of growing y, so a speck near the top
    // bends back down.
    if (s.heading < kQuarterTurn || s.heading > kThreeQuarterTurn) {
      s.heading += turn;
    } else {
      s.heading -= turn;
    }
    if (s.y < 1) {
      s.active = false;
      Spawn();
      return;
    }
  }
  // Height: bounce off the ground and off a ceiling that is low near the
  // edges and the bottom.
  if (s.fz < 0) {
    s.fz = 0;
    s.z = 0;
    s.climb += kPi;
  } else {
    // The ceiling is lower near the edges: at x 50 and y 300 in a 640 by 480 area it is min(5, 59,
    // 18, 30) = 5.
    const int ceiling = std::min({s.x / 10, (w - s.x) / 10, (h - s.y) / 10, 30});
    if (s.z > ceiling) {
      s.fz = ceiling;
      s.z = ceiling;
      s.climb += kPi;
    } else {
      s.climb += (Random() % p.turnRange) / 100.0;
    }
  }
  s.speed += (Random() % p.turnRange) / 100.0;
  if (s.speed > p.maximumSpeed - s.fz / 20) s.speed -= (Random() % 25 + 25) / 100.0;
  if (s.speed < p.minimumSpeed - s.fz / 40) s.speed += (Random() % 25 + 25) / 100.0;

  if (s.x <= 0 || s.x > w - 4 || s.y > h - 4) {
    s.active = false;
    Spawn();
    return;
  }
  if (p.blinking && --s.blinkCountdown <= 0) {
    s.lit = !s.lit;
    s.blinkCountdown = BlinkPeriod();
    s.shadow = false;
  }
}

std::uint16_t Everglades::Mix(std::uint16_t colour, std::uint16_t pixel, int w) {
  if (pixel == colour) return pixel;
  // Above 32 the colour replaces the pixel with its top bit cleared; a negative weight is clamped
  // to 0, which leaves the channels as they were.
  if (w > 32) return static_cast<std::uint16_t>(colour & 0x7FFF);
  const int m = std::max(w, 0);
  // Each 5-bit channel becomes p + (c - p)·m/32: colour 31 over pixel 0 at m = 16 gives 15.
  const auto channel = [m](int c, int p) { return (((c - p) * m + p * 32) >> 5) & 31; };
  return static_cast<std::uint16_t>(channel((colour >> 10) & 31, (pixel >> 10) & 31) << 10 |
                                    channel((colour >> 5) & 31, (pixel >> 5) & 31) << 5 |
                                    channel(colour & 31, pixel & 31));
}

bool Everglades::DrawMask(const SpriteMask& mask, int x, int y, std::uint16_t colour, int fade,
                          const PortPixels& buffer) {
  bool hit = false;
  for (int i = 0; i < mask.height; ++i)
    for (int j = 0; j < mask.width; ++j) {
      if (!buffer.Contains(x + j, y + i)) continue;
      std::uint16_t* pixel = buffer.At16(x + j, y + i);
      // 0x4210 is the top bit of each 5-bit channel, so any channel at 16 or more counts as
      // bright.
      if (parameters_->stopsOnBright && (*pixel & 0x4210) != 0) hit = true;
      *pixel = Mix(colour, *pixel, mask.levels[i * mask.width + j] - fade);
    }
  const Rect rect{static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), static_cast<std::int16_t>(x + mask.width),
                  static_cast<std::int16_t>(y + mask.height)};
  AddToList(screen_, rect);
  AddToList(repair_, rect);
  return hit;
}

void Everglades::Draw(Sprite& s, const PortPixels& buffer) {
  const SpriteParameters& p = *parameters_;
  const std::uint16_t colour = s.lit ? p.Colour555() : SpriteParametersOf(0).Colour555();
  // Height fades the speck: the mix weight is the mask level minus z, and the shadow takes
  // shadowFade more off.
  int fade = s.z;
  bool hit = DrawMask(*s.mask, s.x, s.y, colour, fade, buffer);
  if (s.shadow && s.shadowMask != nullptr) {
    fade += p.shadowFade;
    hit = DrawMask(*s.shadowMask, s.shadowX, s.shadowY, colour, fade, buffer) || hit;
    s.shadow = false;
  }
  if (hit) {
    s.shadow = false;
    if (p.blinking) {
      s.lit = false;
      s.blinkCountdown = BlinkPeriod();
    }
    s.heading += (Random() & 1) != 0 ? kQuarterTurn : -kQuarterTurn;
  }
}

void Everglades::AddToList(std::array<Rect, kListSlots>& list, const Rect& rect) {
  for (Rect& slot : list) {
    if (IsEmpty(slot)) {
      slot = rect;
      return;
    }
    Rect common = slot;
    if (rectIntersect(&common, &rect) != 0) {
      slot = Rect{std::min(slot.left, rect.left), std::min(slot.top, rect.top), std::max(slot.right, rect.right),
                  std::max(slot.bottom, rect.bottom)};
      return;
    }
  }
}

void Everglades::Flush() {
  {
    PortScope window(window_);
    const ClipScope keepClip;
    const vorlak::gfx::OwnedRegion shown;
    for (Rect& slot : screen_) {
      if (IsEmpty(slot)) break;
      if (window.Ready()) {
        if (display_ != nullptr) display_->ClipOffMovies(slot, shown.get());
        gfxCopyBits(window_, buffer_, &slot, &slot, kGfxModeCopy);
      }
      // Cleared even when the window is not ready, so those rectangles are dropped rather than
      // shown later.
      slot = Rect{0, 0, 0, 0};
    }
  }
  for (Rect& slot : repair_) {
    if (IsEmpty(slot)) break;
    // The card's pixels erase the specks drawn at the last step, and the rectangle is queued so
    // the window receives the erasure at the next Flush.
    gfxCopyBits(buffer_, card_, &slot, &slot, kGfxModeCopy);
    AddToList(screen_, slot);
    slot = Rect{0, 0, 0, 0};
  }
}

}  // namespace game
