#include "sdl/sdl_cursors.h"

#include <SDL.h>

#include <optional>
#include <unordered_map>
#include <vector>

namespace platform::sdl {
namespace {

struct Scale {
  int shownWidth = 1;
  int screenWidth = 1;
  int shownHeight = 1;
  int screenHeight = 1;
  bool operator==(const Scale&) const = default;
};

struct Cursors {
  // Made on the desktop thread at the scale below; null where SDL could not
  // make one (the dummy driver has no system cursors), which shows the
  // default pointer.
  std::unordered_map<std::uint64_t, SDL_Cursor*> made;
  std::uint64_t shownKey = 0;
  Scale scale;
  // The drawn shape showing, as given and as made, to make it again at
  // another scale.
  std::optional<desktop::CursorShape> shownShape;
  std::optional<desktop::CursorShape> shownMade;
};

Cursors& TheCursors() {
  static auto* cursors = new Cursors;
  return *cursors;
}

SDL_SystemCursor SystemCursorFor(int id) {
  switch (id) {
    case 32513:
      return SDL_SYSTEM_CURSOR_IBEAM;
    case 32514:
      return SDL_SYSTEM_CURSOR_WAIT;
    case 32515:
      return SDL_SYSTEM_CURSOR_CROSSHAIR;
    case 32642:
      return SDL_SYSTEM_CURSOR_SIZENWSE;
    case 32643:
      return SDL_SYSTEM_CURSOR_SIZENESW;
    case 32644:
      return SDL_SYSTEM_CURSOR_SIZEWE;
    case 32645:
      return SDL_SYSTEM_CURSOR_SIZENS;
    case 32646:
      return SDL_SYSTEM_CURSOR_SIZEALL;
    case 32648:
      return SDL_SYSTEM_CURSOR_NO;
    case 32649:
      return SDL_SYSTEM_CURSOR_HAND;
    case 32650:
      return SDL_SYSTEM_CURSOR_WAITARROW;
    default:
      return SDL_SYSTEM_CURSOR_ARROW;
  }
}

bool PlaneBit(const std::vector<std::uint8_t>& plane, int rowBytes, int x, int y) {
  return (plane[static_cast<std::size_t>(y) * rowBytes + x / 8] >> (7 - x % 8)) & 1;
}

// SDL's data and mask bits from the AND and XOR planes: AND 0 draws the
// XOR colour (0 black, 1 white), AND 1 keeps the screen (XOR 1 inverts it).
SDL_Cursor* MakeDrawnCursor(const desktop::CursorShape& shape) {
  const int sdlWidth = (shape.width + 7) / 8 * 8;
  const int sdlRowBytes = sdlWidth / 8;
  std::vector<Uint8> data(static_cast<std::size_t>(sdlRowBytes) * shape.height);
  std::vector<Uint8> mask(data.size());
  for (int y = 0; y < shape.height; ++y) {
    for (int x = 0; x < shape.width; ++x) {
      const bool andBit = PlaneBit(shape.andPlane, shape.RowBytes(), x, y);
      const bool xorBit = PlaneBit(shape.xorPlane, shape.RowBytes(), x, y);
      const std::size_t at = static_cast<std::size_t>(y) * sdlRowBytes + x / 8;
      const Uint8 bit = static_cast<Uint8>(0x80 >> (x % 8));
      if (andBit == xorBit) data[at] |= bit;
      if (!andBit) mask[at] |= bit;
    }
  }
  return SDL_CreateCursor(data.data(), mask.data(), sdlWidth, shape.height, shape.hotX, shape.hotY);
}

desktop::CursorShape AtScale(const desktop::CursorShape& shape, const Scale& scale) {
  return desktop::ScaleCursorShape(shape, scale.shownWidth, scale.screenWidth, scale.shownHeight, scale.screenHeight);
}

SDL_Cursor* MakeCursor(const desktop::CursorShape& shape) {
  if (shape.systemId != 0) return SDL_CreateSystemCursor(SystemCursorFor(shape.systemId));
  return MakeDrawnCursor(shape);
}

void FreeMade(Cursors& cursors) {
  for (auto& [key, cursor] : cursors.made) {
    if (cursor != nullptr) SDL_FreeCursor(cursor);
  }
  cursors.made.clear();
}

}  // namespace

void ShowPointer(std::uint64_t key, const desktop::CursorShape* shape, bool visible) {
  Cursors& cursors = TheCursors();
  if (visible && shape == nullptr) {
    SDL_SetCursor(SDL_GetDefaultCursor());
  } else if (visible) {
    auto found = cursors.made.find(key);
    if (found == cursors.made.end())
      found = cursors.made.emplace(key, MakeCursor(AtScale(*shape, cursors.scale))).first;
    SDL_SetCursor(found->second != nullptr ? found->second : SDL_GetDefaultCursor());
  }
  SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
  cursors.shownKey = shape != nullptr ? key : 0;
  cursors.shownShape.reset();
  cursors.shownMade.reset();
  if (shape != nullptr) cursors.shownShape = *shape;
  if (shape != nullptr && visible && shape->systemId == 0) cursors.shownMade = AtScale(*shape, cursors.scale);
}

void ScalePointers(int shownWidth, int screenWidth, int shownHeight, int screenHeight) {
  Cursors& cursors = TheCursors();
  const Scale scale{shownWidth, screenWidth, shownHeight, screenHeight};
  if (shownWidth <= 0 || screenWidth <= 0 || shownHeight <= 0 || screenHeight <= 0 || scale == cursors.scale) return;
  cursors.scale = scale;
  // Every cursor made is of the old scale: SDL lets go of the one showing
  // before they are freed, and the one showing is made again.
  SDL_SetCursor(SDL_GetDefaultCursor());
  FreeMade(cursors);
  const std::uint64_t key = cursors.shownKey;
  if (key == 0) return;
  if (!cursors.shownShape) {
    cursors.shownKey = 0;
    return;
  }
  const desktop::CursorShape shape = *cursors.shownShape;
  const bool visible = SDL_ShowCursor(SDL_QUERY) == SDL_ENABLE;
  ShowPointer(key, &shape, visible);
}

const desktop::CursorShape* ShownDrawnPointer() {
  const Cursors& cursors = TheCursors();
  return cursors.shownMade ? &*cursors.shownMade : nullptr;
}

void ForgetPointer(std::uint64_t key) {
  Cursors& cursors = TheCursors();
  // SDL must not be left showing a cursor about to be freed.
  if (cursors.shownKey == key) {
    SDL_SetCursor(SDL_GetDefaultCursor());
    cursors.shownKey = 0;
    cursors.shownShape.reset();
    cursors.shownMade.reset();
  }
  auto found = cursors.made.find(key);
  if (found == cursors.made.end()) return;
  if (found->second != nullptr) SDL_FreeCursor(found->second);
  cursors.made.erase(found);
}

}  // namespace platform::sdl
