// Presenting backing surfaces in their desktop windows.
#include "backend/present.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <span>
#include <unordered_map>
#include <vector>

#include "backend/present_desktop.h"
#include "backend/sdl_video.h"
#include "gdi/dc_access.h"
#include "gdi/gdi_objects.h"
#include "gdi/window_surface.h"
#include "platform/testing/desktop.h"
#include "user/child_windows.h"
#include "win/kernel.h"

namespace platform::backend {
namespace {

using platform::testing::PresentedFrame;

// What a window's surface held when it was last presented, so that an
// unchanged window is not drawn again.
struct SurfaceContents {
  // A width of 0 means no surface was stored for the layer. PresentWindow relies on this for a
  // window that had lost its surface.
  int width = 0;
  int height = 0;
  int bitsPerPixel = 0;
  // Rows packed back to back, each PackedRowBytes long.
  std::vector<std::uint8_t> raw;
  // Filled only for formats of 8 bits or fewer.
  std::vector<RGBQUAD> colours;

};

// One window's share of a top-level window's frame: where its client area
// lies in the frame and the part of it that shows there.
struct Layer {
  HWND window = nullptr;
  POINT origin{};
  RECT visible{};
};

// Compares window, origin and shown rectangle field by field; a moved or newly clipped child
// counts as changed even when its pixels are the same.
bool SamePlace(const Layer& a, const Layer& b) {
  return a.window == b.window && a.origin.x == b.origin.x && a.origin.y == b.origin.y &&
         a.visible.left == b.visible.left && a.visible.top == b.visible.top && a.visible.right == b.visible.right &&
         a.visible.bottom == b.visible.bottom;
}

struct PresentedLayer {
  Layer place;
  SurfaceContents contents;
};

// Everything a top-level window's last present depended on. A desktopId of 0 never equals a live
// window's id here, so it forces the next present to redraw.
struct Presented {
  Uint32 desktopId = 0;
  int desktopWidth = 0;
  int desktopHeight = 0;
  std::vector<PresentedLayer> layers;
  // The desktop surface as read back after the last successful draw, bars included.
  PresentedFrame frame;
};

// windows is keyed by top-level window and read and written only under mutex.
struct Presenter {
  std::mutex mutex;
  std::unordered_map<HWND, Presented> windows;
};

Presenter& ThePresenter() {
  // Created once and never deleted, so it is not destroyed at program exit.
  static auto* presenter = new Presenter;
  return *presenter;
}

// ContentsOf and SameContents both use this byte count per row, so the stored copy and the
// comparison cover the same bytes.
std::size_t PackedRowBytes(const platform::gdi::Surface& surface) {
  return static_cast<std::size_t>(platform::gdi::RowBytes(surface.width, surface.bitsPerPixel, 1));
}

bool SameColours(std::span<const RGBQUAD> a, const std::vector<RGBQUAD>& b) {
  // memcmp is skipped on empty tables, so it never gets the data pointer of an empty vector.
  return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(RGBQUAD)) == 0);
}

// Compared in place: the message loop asks this at every look.
bool SameContents(const platform::gdi::Surface& surface, const SurfaceContents& contents) {
  if (surface.width != contents.width || surface.height != contents.height ||
      surface.bitsPerPixel != contents.bitsPerPixel) {
    return false;
  }
  // A palette change alters what indexed pixels look like even when their bytes stay the same.
  if (surface.bitsPerPixel <= 8 && !SameColours(surface.Colours(), contents.colours)) return false;
  const std::size_t rowBytes = PackedRowBytes(surface);
  for (int y = 0; y < surface.height; ++y) {
    // Each surface row is reached through Row(y) and compared over PackedRowBytes bytes against
    // its slot in the packed copy.
    if (std::memcmp(contents.raw.data() + rowBytes * static_cast<std::size_t>(y), surface.Row(y), rowBytes) != 0) {
      return false;
    }
  }
  return true;
}

SurfaceContents ContentsOf(const platform::gdi::Surface& surface) {
  SurfaceContents contents;
  contents.width = surface.width;
  contents.height = surface.height;
  contents.bitsPerPixel = surface.bitsPerPixel;
  const std::size_t rowBytes = PackedRowBytes(surface);
  contents.raw.resize(rowBytes * static_cast<std::size_t>(surface.height));
  for (int y = 0; y < surface.height; ++y) {
    std::memcpy(contents.raw.data() + rowBytes * static_cast<std::size_t>(y), surface.Row(y), rowBytes);
  }
  if (surface.bitsPerPixel <= 8) {
    const auto table = surface.Colours();
    contents.colours.assign(table.begin(), table.end());
  }
  return contents;
}

std::uint32_t ToXrgb(COLORREF colour) {
  // RGB(128, 64, 32) becomes 0x00804020.
  return (std::uint32_t{GetRValue(colour)} << 16) | (std::uint32_t{GetGValue(colour)} << 8) | GetBValue(colour);
}

// The window and its visible descendants, bottom first: a parent before
// its children, a lower sibling (with all its children) before a higher
// one. Each child shows only inside its parent's shown part.
void CollectLayers(HWND window, POINT origin, RECT visible, std::vector<Layer>& out) {
  out.push_back(Layer{window, origin, visible});
  const std::vector<platform::user::ChildPlacement> children = platform::user::VisibleChildrenOf(window);
  // Walked from the back, so the first listed child is collected last and painted over its
  // siblings.
  for (auto child = children.rbegin(); child != children.rend(); ++child) {
    const RECT placed{origin.x + child->rect.left, origin.y + child->rect.top, origin.x + child->rect.right,
                      origin.y + child->rect.bottom};
    // With origin (0, 0), a visible area of 0..320 by 0..200 and a child at (300, 10, 340, 30),
    // the child shows only over (300, 10, 320, 30). A child clipped away entirely is skipped along
    // with its descendants.
    const RECT shown = platform::gdi::IntersectRects(placed, visible);
    if (!platform::gdi::IsEmptyRect(shown)) CollectLayers(child->window, POINT{placed.left, placed.top}, shown, out);
  }
}

// The layer's shown part as 0x00RRGGBB values into the frame; indexed
// formats go through a table of their colours, the others through their
// channel masks.
void PaintLayer(const platform::gdi::Surface& surface, const Layer& layer, std::vector<std::uint32_t>& frame,
                int frameWidth, int frameHeight) {
  const RECT own{layer.origin.x, layer.origin.y, layer.origin.x + surface.width, layer.origin.y + surface.height};
  // The layers were listed before the GDI lock was taken: a window resized
  // since then has a frame smaller than the places they were given.
  const RECT frameArea{0, 0, frameWidth, frameHeight};
  // The painted area is the shown part, cut to the surface's own extent and to the frame.
  const RECT area = platform::gdi::IntersectRects(platform::gdi::IntersectRects(layer.visible, own), frameArea);
  if (platform::gdi::IsEmptyRect(area)) return;
  std::vector<std::uint32_t> lookup;
  if (surface.bitsPerPixel <= 8) {
    // An 8-bit surface gets 256 entries, built once rather than converting every pixel. The mask
    // at the store keeps any raw value inside the table.
    lookup.resize(std::size_t{1} << surface.bitsPerPixel);
    for (std::uint32_t raw = 0; raw < lookup.size(); ++raw) lookup[raw] = ToXrgb(surface.RawToRgb(raw));
  }
  for (LONG y = area.top; y < area.bottom; ++y) {
    std::uint32_t* out = frame.data() + static_cast<std::size_t>(y) * frameWidth;
    for (LONG x = area.left; x < area.right; ++x) {
      const std::uint32_t raw = surface.Get(x - layer.origin.x, y - layer.origin.y);
      out[x] = lookup.empty() ? ToXrgb(surface.RawToRgb(raw)) : lookup[raw & (lookup.size() - 1)];
    }
  }
}

// The largest rectangle of the source's aspect that fits the target,
// centred.
SDL_Rect Letterbox(int sourceWidth, int sourceHeight, int targetWidth, int targetHeight) {
  // 320 x 200 into 640 x 300 gives 320 * 300 / 200 = 480, which fits, so the picture is 480 x 300
  // at x = 80. Into 640 x 480 it would be 768, too wide, so the height becomes 200 * 640 / 320 =
  // 400 at y = 40. Draw only calls this with a positive source size.
  const long long widthIfFullHeight = static_cast<long long>(sourceWidth) * targetHeight / sourceHeight;
  SDL_Rect fitted{0, 0, targetWidth, targetHeight};
  if (widthIfFullHeight <= targetWidth) {
    // The max keeps at least one pixel when the source is far wider or taller than the target.
    fitted.w = std::max(static_cast<int>(widthIfFullHeight), 1);
  } else {
    fitted.h = std::max(static_cast<int>(static_cast<long long>(sourceHeight) * targetWidth / sourceWidth), 1);
  }
  fitted.x = (targetWidth - fitted.w) / 2;
  fitted.y = (targetHeight - fitted.h) / 2;
  return fitted;
}

struct SurfaceDeleter {
  void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// What the desktop surface now holds, read back as 0x00RRGGBB.
PresentedFrame ReadBack(SDL_Surface* shown) {
  PresentedFrame frame;
  frame.width = shown->w;
  frame.height = shown->h;
  frame.pixels.resize(static_cast<std::size_t>(shown->w) * shown->h);
  // The surface is locked only when SDL says it must be, and only around the pixel access.
  if (SDL_MUSTLOCK(shown)) SDL_LockSurface(shown);
  SDL_ConvertPixels(shown->w, shown->h, shown->format->format, shown->pixels, shown->pitch, SDL_PIXELFORMAT_RGB888,
                    frame.pixels.data(), shown->w * 4);
  if (SDL_MUSTLOCK(shown)) SDL_UnlockSurface(shown);
  return frame;
}

// Draws the pixels into the desktop window; false when SDL could not.
bool Draw(SDL_Window* desktopWindow, std::vector<std::uint32_t>& pixels, int width, int height,
          PresentedFrame* shownFrame) {
  SDL_Surface* target = SDL_GetWindowSurface(desktopWindow);
  if (target == nullptr || width <= 0 || height <= 0) return false;
  SurfacePtr source(SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), width, height, 32, width * 4,
                                                       SDL_PIXELFORMAT_RGB888));
  if (!source) return false;
  // Blackening the whole surface first leaves the letterbox bars black around the placed picture.
  SDL_FillRect(target, nullptr, SDL_MapRGB(target->format, 0, 0, 0));
  SDL_Rect placed = Letterbox(width, height, target->w, target->h);
  // A one-to-one placement takes a plain blit; any other size is scaled.
  const bool sameSize = placed.w == width && placed.h == height;
  const int drawn = sameSize ? SDL_BlitSurface(source.get(), nullptr, target, &placed)
                             : SDL_BlitScaled(source.get(), nullptr, target, &placed);
  if (drawn != 0) return false;
  SDL_UpdateWindowSurface(desktopWindow);
  *shownFrame = ReadBack(target);
  return true;
}

}  // namespace

// Layers are listed before any lock is taken. Under the presenter lock and then the GDI lock, the
// places and pixels are compared with the last present, and a frame is built and remembered only
// when something differs. The SDL draw happens after the GDI lock is released.
void PresentWindow(HWND window) {
  SDL_Window* desktopWindow = DesktopWindowOf(window);
  if (desktopWindow == nullptr) return;
  int desktopWidth = 0;
  int desktopHeight = 0;
  SDL_GetWindowSize(desktopWindow, &desktopWidth, &desktopHeight);
  const Uint32 desktopId = SDL_GetWindowID(desktopWindow);

  RECT client{};
  if (!GetClientRect(window, &client)) return;
  std::vector<Layer> layers;
  CollectLayers(window, POINT{0, 0}, client, layers);

  Presenter& presenter = ThePresenter();
  std::lock_guard lock(presenter.mutex);
  // A first look creates an entry with no layers. CollectLayers always lists at least the window
  // itself, so the size check below fails and the window is drawn.
  Presented& presented = presenter.windows[window];
  std::vector<std::uint32_t> pixels;
  int width = 0;
  int height = 0;
  {
    auto gdiLock = platform::gdi::LockGdi();
    std::vector<const platform::gdi::Surface*> surfaces;
    for (const Layer& layer : layers) surfaces.push_back(platform::gdi::WindowSurface(layer.window));
    // Without a top-level surface nothing is drawn and the stored record stays as it was.
    if (surfaces.front() == nullptr) return;
    bool same = presented.desktopId == desktopId && presented.desktopWidth == desktopWidth &&
                presented.desktopHeight == desktopHeight && presented.layers.size() == layers.size();
    for (std::size_t i = 0; same && i < layers.size(); ++i) {
      const PresentedLayer& before = presented.layers[i];
      same = SamePlace(before.place, layers[i]) &&
             (surfaces[i] == nullptr ? before.contents.width == 0 : SameContents(*surfaces[i], before.contents));
    }
    if (same) return;
    // The frame takes the top-level surface's size, so child layers outside it are cut off by
    // PaintLayer.
    width = surfaces.front()->width;
    height = surfaces.front()->height;
    pixels.assign(static_cast<std::size_t>(width) * height, 0);
    presented.layers.clear();
    for (std::size_t i = 0; i < layers.size(); ++i) {
      // Each layer's place is stored even when its surface is gone; the empty contents then mark
      // it as having had none.
      PresentedLayer& layer = presented.layers.emplace_back(PresentedLayer{layers[i], {}});
      if (surfaces[i] == nullptr) continue;  // gone since it was listed
      PaintLayer(*surfaces[i], layers[i], pixels, width, height);
      layer.contents = ContentsOf(*surfaces[i]);
    }
  }
  presented.desktopId = desktopId;
  presented.desktopWidth = desktopWidth;
  presented.desktopHeight = desktopHeight;
  // A failed draw is tried again at the next look.
  if (!Draw(desktopWindow, pixels, width, height, &presented.frame)) presented.desktopId = 0;
}

void PresentChangedWindows() {
  if (!IsVideoThread()) return;
  std::vector<HWND> windows;
  // The callback fills the vector through the LPARAM it is given.
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND window, LPARAM param) {
        reinterpret_cast<std::vector<HWND>*>(param)->push_back(window);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&windows));
  {
    // Window handles are not reused: what gone windows showed is dropped.
    Presenter& presenter = ThePresenter();
    std::lock_guard lock(presenter.mutex);
    // Dead entries are pruned before presenting, so the map holds no records for destroyed
    // windows.
    std::erase_if(presenter.windows, [](const auto& entry) { return !IsWindow(entry.first); });
  }
  for (HWND window : windows) PresentWindow(window);
}

void ForgetPresentedFrame(SDL_Window* desktopWindow) {
  if (desktopWindow == nullptr) return;
  const Uint32 desktopId = SDL_GetWindowID(desktopWindow);
  Presenter& presenter = ThePresenter();
  std::lock_guard lock(presenter.mutex);
  for (auto& [window, presented] : presenter.windows) {
    // Zeroing the id makes the next PresentWindow comparison fail for every layer window shown in
    // that desktop window.
    if (presented.desktopId == desktopId) presented.desktopId = 0;
  }
}

}  // namespace platform::backend

namespace platform::testing {

bool LastPresentedFrame(HWND__* window, PresentedFrame* out) {
  auto& presenter = platform::backend::ThePresenter();
  std::lock_guard lock(presenter.mutex);
  auto found = presenter.windows.find(window);
  // A width of 0 means the window has an entry but no draw has succeeded yet.
  if (found == presenter.windows.end() || found->second.frame.width == 0 || out == nullptr) return false;
  *out = found->second.frame;
  return true;
}

}  // namespace platform::testing
