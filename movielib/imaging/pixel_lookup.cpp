#include "imaging/pixel_lookup.h"

namespace movielib::imaging {
namespace {

// The byte functions of the lookups. A 5-5-5 pixel's high byte holds the
// unused bit, five red bits and the top two green bits; its low byte the low
// three green bits and five blue bits.
std::uint16_t F1(unsigned v) {
  return static_cast<std::uint16_t>(((v & 0xE0) << 6) | ((v & 0x80) << 1) | Widen5To8(v & 0x1F));
}
std::uint16_t F2(unsigned v) {
  return static_cast<std::uint16_t>(((v & 0x03) << 14) | ((v & 0x03) << 9) | Widen5To8((v >> 2) & 0x1F));
}
// 5-6-5, the lowest green bit repeating the highest.
std::uint16_t G(unsigned v) { return static_cast<std::uint16_t>(((v & 0xE0) << 1) | (v & 0x1F)); }
std::uint16_t H(unsigned v) { return static_cast<std::uint16_t>(((v & 0x02) << 4) | (v << 9)); }
// Byte-swapped 5-6-5.
std::uint16_t P(unsigned v) { return static_cast<std::uint16_t>(((v & 0x1F) << 8) | ((v & 0xE0) << 9) | (v >> 7)); }
std::uint16_t Q(unsigned v) { return static_cast<std::uint16_t>((((v & 0x02) << 11) | (v & 0x7F)) << 1); }
std::uint16_t S(std::uint16_t x) { return static_cast<std::uint16_t>((x << 8) | (x >> 8)); }

template <typename First, typename Second>
PixelLookup16 Build(First first, Second second) {
  PixelLookup16 lookup{};
  for (unsigned v = 0; v < 256; ++v) {
    lookup[v] = first(v);
    lookup[256 + v] = second(v);
  }
  return lookup;
}

}  // namespace

const PixelLookup16& DefaultPixelLookup() {
  static const PixelLookup16 lookup = Build(F1, F2);
  return lookup;
}

const PixelLookup16* PixelLookupForMode(DisplayMode mode) {
  static const PixelLookup16 bgr = Build(F2, F1);
  static const PixelLookup16 swappedFirst = Build([](unsigned v) { return S(F1(v)); }, F2);
  static const PixelLookup16 swappedSecond = Build([](unsigned v) { return S(F2(v)); }, F1);
  static const PixelLookup16 sixFive = Build(G, H);
  static const PixelLookup16 sixFiveSwapped = Build(P, Q);
  switch (mode) {
    case DisplayMode::kRgb24:
      return &DefaultPixelLookup();
    case DisplayMode::kBgr24:
      return &bgr;
    case DisplayMode::kXrgb32:
    case DisplayMode::kRgbx32:
      return &swappedFirst;
    case DisplayMode::kXbgr32:
    case DisplayMode::kBgrx32:
      return &swappedSecond;
    case DisplayMode::k565:
      return &sixFive;
    case DisplayMode::k565Swapped:
      return &sixFiveSwapped;
    default:
      return nullptr;
  }
}

}  // namespace movielib::imaging
