// The emulated screen on the real display, through one SDL window.
#include "sdl/sdl_screen.h"

#include <strings.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/trace.h"
#include "desktop/desktop.h"
#include "desktop/frame_record.h"
#include "desktop/screen_fit.h"
#include "gdi/display.h"
#include "sdl/sdl_cursors.h"
#include "sdl/sdl_lost_display.h"
#include "sdl/sdl_palette_output.h"

namespace platform::sdl {
namespace {

using desktop::Frame;
using desktop::Placement;

// One layer window's frame as last presented.
struct Layer {
  HWND window = nullptr;
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;  // 0x00RRGGBB, top row first
};

struct Screen {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  // In the renderer's place on a display whose pixels SDL draws in no
  // format of.
  std::unique_ptr<PaletteOutput> palette;
  int width = 0;  // the emulated screen the texture holds
  int height = 0;
  // In a window: the emulated screen's size the window was last made for.
  SIZE windowFor{0, 0};
  std::vector<Layer> layers;  // bottom first
  std::vector<std::uint32_t> canvas;
};

Screen& TheScreen() {
  static auto* screen = new Screen;
  return *screen;
}

Layer* LayerOf(HWND window) {
  auto& layers = TheScreen().layers;
  const auto found =
      std::find_if(layers.begin(), layers.end(), [window](const Layer& l) { return l.window == window; });
  return found != layers.end() ? &*found : nullptr;
}

SIZE EmulatedScreenSize() {
  const platform::gdi::DisplayMode mode = platform::gdi::ReadDisplayMode();
  return SIZE{std::max(mode.width, 1), std::max(mode.height, 1)};
}

void Close(Screen& screen) {
  screen.palette.reset();
  if (screen.texture != nullptr) SDL_DestroyTexture(screen.texture);
  if (screen.renderer != nullptr) SDL_DestroyRenderer(screen.renderer);
  if (screen.window != nullptr) SDL_DestroyWindow(screen.window);
  screen.texture = nullptr;
  screen.renderer = nullptr;
  screen.window = nullptr;
  screen.width = screen.height = 0;
  screen.windowFor = SIZE{0, 0};
}

// The screen will not open on this display: the user hears why, once, for
// nothing of the program can be seen.
void SayScreenCannotBeShown() {
  static bool said = false;
  if (std::exchange(said, true)) return;
  const char* display = std::getenv("DISPLAY");
  std::fprintf(stderr, "%s: the screen cannot be shown on the display %s: %s\n", program_invocation_short_name,
               display != nullptr ? display : "", SDL_GetError());
}

bool Open(Screen& screen, const char* title) {
  const SIZE size = EmulatedScreenSize();
  const bool windowed = WindowedBySetting();
  const Uint32 flags =
      SDL_WINDOW_SHOWN | (windowed ? SDL_WINDOW_RESIZABLE : SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_BORDERLESS);
  // Full screen, the window is made as large as the display from the start:
  // a desktop without a window manager shows it at the size it was made.
  SDL_Rect place{SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.cx, size.cy};
  if (!windowed && SDL_GetDisplayBounds(0, &place) != 0) {
    place = SDL_Rect{SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.cx, size.cy};
  }
  screen.window = SDL_CreateWindow(title, place.x, place.y, place.w, place.h, flags);
  if (screen.window == nullptr) {
    SayScreenCannotBeShown();
    return false;
  }
  screen.windowFor = size;
  // The click that brings the screen's window to the front reaches the
  // program as any click does; SDL would drop it.
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  // Frames follow the display's refresh where the renderer can wait for it.
  SDL_SetHint(SDL_HINT_RENDER_VSYNC, "1");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  screen.renderer = SDL_CreateRenderer(screen.window, -1, 0);
  if (screen.renderer == nullptr) screen.renderer = SDL_CreateRenderer(screen.window, -1, SDL_RENDERER_SOFTWARE);
  if (screen.renderer == nullptr) {
    // An 8-bit X display: SDL makes the window, but draws in no format of
    // it. The layer draws it, on the display's own visual.
    if (const std::optional<std::string> visual = PaletteOutput::OwnVisualOf(screen.window)) {
      SDL_DestroyWindow(screen.window);
      SDL_SetHint(SDL_HINT_VIDEO_X11_WINDOW_VISUALID, visual->c_str());
      screen.window = SDL_CreateWindow(title, place.x, place.y, place.w, place.h, flags);
      SDL_SetHint(SDL_HINT_VIDEO_X11_WINDOW_VISUALID, "");
      if (screen.window != nullptr) screen.palette = PaletteOutput::Attach(screen.window);
    }
    if (screen.palette == nullptr) {
      SayScreenCannotBeShown();
      Close(screen);
      return false;
    }
    VELMOR_TRACE_AT(trace::kDesktop, "screen %ld x %ld %s drawn in the display's own colours",
                    static_cast<long>(size.cx), static_cast<long>(size.cy), windowed ? "in a window" : "full screen");
    return true;
  }
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(screen.renderer, &info);
  VELMOR_TRACE_AT(trace::kDesktop, "screen %ld x %ld %s through the %s renderer", static_cast<long>(size.cx),
                  static_cast<long>(size.cy), windowed ? "in a window" : "full screen", info.name);
  return true;
}

// Whether a window of the screen takes the emulated screen's new size, as a
// monitor shows a mode the program asks for. Not when the program only goes
// to the background and comes back: going, it gives the desktop back the
// display's own mode (a window of that size would cover the window the
// player went to), and coming back it asks again for the screen the window
// was made for, which the player may have resized and moved since.
bool WindowTakesScreenSize(const Screen& screen, SIZE size) {
  if (size.cx == screen.windowFor.cx && size.cy == screen.windowFor.cy) return false;
  // The display's own mode as the emulated display offers it.
  int width = 0;
  int height = 0;
  int bits = 0;
  if (!desktop::RealDisplayMode(&width, &height, &bits)) return true;
  return size.cx != width || size.cy != height;
}

// The texture and canvas follow the emulated screen's size; a window of
// the screen follows it as WindowTakesScreenSize says.
bool FitToEmulatedScreen(Screen& screen) {
  const SIZE size = EmulatedScreenSize();
  const bool fitted = screen.texture != nullptr || screen.palette != nullptr;
  if (fitted && screen.width == size.cx && screen.height == size.cy) return true;
  if (screen.palette == nullptr) {
    if (screen.texture != nullptr) SDL_DestroyTexture(screen.texture);
    screen.texture =
        SDL_CreateTexture(screen.renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, size.cx, size.cy);
    if (screen.texture == nullptr) return false;
  }
  if (WindowedBySetting() && WindowTakesScreenSize(screen, size)) {
    SDL_SetWindowSize(screen.window, size.cx, size.cy);
    screen.windowFor = size;
  }
  screen.width = size.cx;
  screen.height = size.cy;
  screen.canvas.assign(static_cast<std::size_t>(size.cx) * size.cy, 0);
  return true;
}

void Compose(Screen& screen) {
  std::fill(screen.canvas.begin(), screen.canvas.end(), 0u);
  for (const Layer& layer : screen.layers) {
    RECT rect{};
    if (!GetWindowRect(layer.window, &rect)) continue;
    const int left = std::max<int>(rect.left, 0);
    const int right = std::min<int>(rect.left + layer.width, screen.width);
    if (left >= right) continue;
    for (int y = std::max<int>(rect.top, 0); y < std::min<int>(rect.top + layer.height, screen.height); ++y) {
      const std::uint32_t* from = layer.pixels.data() + static_cast<std::size_t>(y - rect.top) * layer.width;
      std::memcpy(screen.canvas.data() + static_cast<std::size_t>(y) * screen.width + left, from + (left - rect.left),
                  static_cast<std::size_t>(right - left) * 4);
    }
  }
}

// What the desktop window shows now, for a test that asked: the same
// picture for every window on the screen.
void RecordShown(Screen& screen, int width, int height) {
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
  if (SDL_RenderReadPixels(screen.renderer, nullptr, SDL_PIXELFORMAT_RGB888, pixels.data(), width * 4) != 0) return;
  for (const Layer& layer : screen.layers) desktop::RecordFrame(layer.window, width, height, pixels);
}

// The canvas drawn by the layer itself, on a display SDL draws in no
// format of.
bool DrawInDisplaysOwnColours(Screen& screen) {
  int windowWidth = 0;
  int windowHeight = 0;
  SDL_GetWindowSize(screen.window, &windowWidth, &windowHeight);
  const Placement placed = desktop::FitScreen(screen.width, screen.height, windowWidth, windowHeight);
  ScalePointers(placed.width, screen.width, placed.height, screen.height);
  const bool recording = desktop::RecordingRequested();
  std::vector<std::uint32_t> shown;
  if (!screen.palette->Draw(screen.canvas.data(), screen.width, screen.height, placed, windowWidth, windowHeight,
                            recording ? &shown : nullptr)) {
    return false;
  }
  if (recording) {
    for (const Layer& layer : screen.layers) desktop::RecordFrame(layer.window, windowWidth, windowHeight, shown);
  }
  return true;
}

bool Draw() {
  Screen& screen = TheScreen();
  if ((screen.renderer == nullptr && screen.palette == nullptr) || !FitToEmulatedScreen(screen)) return false;
  Compose(screen);
  if (screen.palette != nullptr) return DrawInDisplaysOwnColours(screen);
  if (SDL_UpdateTexture(screen.texture, nullptr, screen.canvas.data(), screen.width * 4) != 0) return false;
  int outputWidth = 0;
  int outputHeight = 0;
  if (SDL_GetRendererOutputSize(screen.renderer, &outputWidth, &outputHeight) != 0) return false;
  const Placement placed = desktop::FitScreen(screen.width, screen.height, outputWidth, outputHeight);
  ScalePointers(placed.width, screen.width, placed.height, screen.height);
  SDL_SetRenderDrawColor(screen.renderer, 0, 0, 0, 255);
  SDL_RenderClear(screen.renderer);
  const SDL_Rect to{placed.x, placed.y, placed.width, placed.height};
  if (SDL_RenderCopy(screen.renderer, screen.texture, nullptr, &to) != 0) return false;
  if (desktop::RecordingRequested()) RecordShown(screen, outputWidth, outputHeight);
  SDL_RenderPresent(screen.renderer);
  return true;
}

// The screen's size as the windows now lie on it. A display mode changed
// since the last draw (the program switched back to its own as it came to
// the front) is taken on at once, a window of the screen resized with it,
// so that the pointer maps onto the screen the next draw shows.
SIZE CurrentScreenSize(Screen& screen) {
  if ((screen.renderer != nullptr || screen.palette != nullptr) && FitToEmulatedScreen(screen))
    return SIZE{screen.width, screen.height};
  return EmulatedScreenSize();
}

// Where the screen lies in the SDL window, in the window's own (pointer)
// coordinates.
Placement PlacementInWindow(const Screen& screen, SIZE size) {
  int windowWidth = 0;
  int windowHeight = 0;
  SDL_GetWindowSize(screen.window, &windowWidth, &windowHeight);
  return desktop::FitScreen(size.cx, size.cy, windowWidth, windowHeight);
}

}  // namespace

bool WindowedBySetting() {
  const char* value = std::getenv("VELMOR_WINDOWED");
  return value != nullptr &&
         (std::strcmp(value, "1") == 0 || strcasecmp(value, "yes") == 0 || strcasecmp(value, "true") == 0);
}

void KeepToTheNamedDisplay() {
  // The user's own choice stands.
  if (const char* chosen = std::getenv("SDL_VIDEODRIVER"); chosen != nullptr && chosen[0] != '\0') return;
  std::string drivers;
  if (desktop::NamedDisplay("DISPLAY") != nullptr) drivers = "x11";
  if (desktop::NamedDisplay("WAYLAND_DISPLAY") != nullptr) drivers += drivers.empty() ? "wayland" : ",wayland";
  // Over SDL_VIDEODRIVER set empty, which SDL would take for its own.
  if (!drivers.empty()) SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, drivers.c_str(), SDL_HINT_OVERRIDE);
}

std::optional<RealDisplay> RealDisplayMode() {
  static const std::optional<RealDisplay> display = []() -> std::optional<RealDisplay> {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    KeepToTheNamedDisplay();
    WatchForLostDisplay();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      const char* named = desktop::NamedDisplay("DISPLAY");
      if (named == nullptr) named = desktop::NamedDisplay("WAYLAND_DISPLAY");
      std::fprintf(stderr, "%s: the display %s cannot be reached: %s\n", program_invocation_short_name,
                   named != nullptr ? named : "", SDL_GetError());
      return std::nullopt;
    }
    WatchForLostDisplay();
    SDL_DisplayMode mode{};
    const bool known = SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.w > 0 && mode.h > 0;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (!known) return std::nullopt;
    return RealDisplay{mode.w, mode.h, static_cast<int>(SDL_BITSPERPIXEL(mode.format))};
  }();
  return display;
}

bool ShowOnScreen(HWND window, const char* title, int width, int height) {
  Screen& screen = TheScreen();
  if (screen.window == nullptr && !Open(screen, title)) return false;
  std::erase_if(screen.layers, [window](const Layer& layer) { return layer.window == window; });
  Layer layer{window, width, height, std::vector<std::uint32_t>(static_cast<std::size_t>(width) * height, 0u)};
  screen.layers.push_back(std::move(layer));
  if (screen.layers.size() == 1) SDL_SetWindowTitle(screen.window, title);
  Draw();
  return true;
}

void HideFromScreen(HWND window) {
  Screen& screen = TheScreen();
  if (LayerOf(window) == nullptr) return;
  std::erase_if(screen.layers, [window](const Layer& layer) { return layer.window == window; });
  if (screen.layers.empty()) {
    Close(screen);
    return;
  }
  Draw();
}

void RetitleOnScreen(HWND window, const char* title) {
  Screen& screen = TheScreen();
  if (!screen.layers.empty() && screen.layers.front().window == window) SDL_SetWindowTitle(screen.window, title);
}

void ResizeOnScreen(HWND window, int width, int height) {
  Layer* layer = LayerOf(window);
  if (layer == nullptr) return;
  layer->width = width;
  layer->height = height;
  layer->pixels.assign(static_cast<std::size_t>(width) * height, 0u);
}

bool SizeOnScreen(HWND window, int* width, int* height) {
  const Layer* layer = LayerOf(window);
  if (layer == nullptr) return false;
  *width = layer->width;
  *height = layer->height;
  return true;
}

bool PresentOnScreen(HWND window, const Frame& frame) {
  Layer* layer = LayerOf(window);
  if (layer == nullptr || frame.width <= 0 || frame.height <= 0 || frame.pixels == nullptr) return false;
  const bool sameSize = layer->width == frame.width && layer->height == frame.height;
  if (!sameSize) {
    layer->width = frame.width;
    layer->height = frame.height;
    layer->pixels.assign(frame.pixels, frame.pixels + static_cast<std::size_t>(frame.width) * frame.height);
  } else {
    for (int y = 0; y < frame.height; ++y) {
      if (frame.changedRows != nullptr && frame.changedRows[y] == 0) continue;
      const std::size_t row = static_cast<std::size_t>(y) * frame.width;
      std::memcpy(layer->pixels.data() + row, frame.pixels + row, static_cast<std::size_t>(frame.width) * 4);
    }
  }
  return Draw();
}

void RedrawScreen() { Draw(); }

SDL_Window* ScreenWindowOf(HWND window) { return LayerOf(window) != nullptr ? TheScreen().window : nullptr; }

bool IsScreenWindow(Uint32 desktopId) {
  const Screen& screen = TheScreen();
  return screen.window != nullptr && SDL_GetWindowID(screen.window) == desktopId;
}

HWND MainScreenWindow() {
  const Screen& screen = TheScreen();
  return screen.layers.empty() ? nullptr : screen.layers.front().window;
}

HWND WindowUnderPointer(int x, int y, POINT* client) {
  Screen& screen = TheScreen();
  if (screen.window == nullptr || screen.layers.empty()) return nullptr;
  const SIZE size = CurrentScreenSize(screen);
  const POINT point = desktop::DisplayToScreen(PlacementInWindow(screen, size), size.cx, size.cy, x, y);
  // The topmost window there; off every window, the main one, which passes
  // it on to a window holding the capture.
  HWND target = screen.layers.front().window;
  for (auto layer = screen.layers.rbegin(); layer != screen.layers.rend(); ++layer) {
    RECT rect{};
    if (GetWindowRect(layer->window, &rect) && point.x >= rect.left && point.y >= rect.top && point.x < rect.right &&
        point.y < rect.bottom) {
      target = layer->window;
      break;
    }
  }
  POINT origin{0, 0};
  ClientToScreen(target, &origin);
  *client = POINT{point.x - origin.x, point.y - origin.y};
  return target;
}

void WarpPointerOnScreen(HWND window, int x, int y) {
  Screen& screen = TheScreen();
  RECT rect{};
  if (LayerOf(window) == nullptr || !GetWindowRect(window, &rect)) return;
  const SIZE size = CurrentScreenSize(screen);
  const Placement placed = PlacementInWindow(screen, size);
  // The middle of the display pixels that show that screen pixel.
  const auto shown = [](int point, int origin, int extent, int screenSize) {
    return origin + static_cast<int>((2LL * point + 1) * extent / (2LL * screenSize));
  };
  SDL_WarpMouseInWindow(screen.window, shown(rect.left + x, placed.x, placed.width, size.cx),
                        shown(rect.top + y, placed.y, placed.height, size.cy));
}

}  // namespace platform::sdl
