// Presenting windows' frames through the desktop driver.
#include "desktop/present.h"

#include <algorithm>
#include <cstring>
#include <atomic>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

#include "platform/lock_order.h"
#include "desktop/desktop.h"
#include "desktop/desktop_driver.h"
#include "desktop/frame_composer.h"
#include "gdi/dc_access.h"
#include "gdi/gdi_objects.h"
#include "gdi/window_surface.h"
#include "user/windows/child_windows.h"
#include "user/windows/frame_layers.h"
#include "win/kernel.h"

namespace platform::desktop {
namespace {

using platform::user::FrameLayer;

// What one layer's surface was when it was last presented.
struct LayerLook {
  FrameLayer place;
  bool hasSurface = false;
  std::uint64_t changeStamp = 0;
  // Indexed surfaces show through colours that change without a write into
  // the pixels (the system palette).
  std::vector<RGBQUAD> colours;
};

struct Presented {
  bool valid = false;
  int desktopWidth = 0;
  int desktopHeight = 0;
  std::vector<LayerLook> layers;
  // The frame as last composed, kept to compose the next one in.
  FrameComposer frame;
};

// What could change a presented frame, seen at once: while it stays as it
// was when every window had been presented, no frame changed.
struct Moment {
  std::uint64_t pendingStamp = 0;
  std::uint64_t layout = 0;
  std::uint64_t desktopChanges = 0;
  bool operator==(const Moment&) const = default;
};

struct Presenter {
  RankedMutex mutex{LockRank::kPresenter};
  std::unordered_map<HWND, Presented> windows;
  // Raised under the mutex from any thread; read without it.
  std::atomic<std::uint64_t> desktopChanges{0};
  // Only the desktop thread presents, so only it reads and writes this.
  std::optional<Moment> settled;
};

Presenter& ThePresenter() {
  static auto* presenter = new Presenter;
  return *presenter;
}

bool SamePlace(const FrameLayer& a, const FrameLayer& b) {
  return a.window == b.window && a.origin.x == b.origin.x && a.origin.y == b.origin.y &&
         a.visible.left == b.visible.left && a.visible.top == b.visible.top && a.visible.right == b.visible.right &&
         a.visible.bottom == b.visible.bottom;
}

LayerLook LookOf(const FrameLayer& place, const platform::gdi::Surface* surface) {
  LayerLook look{place, surface != nullptr, 0, {}};
  if (surface == nullptr) return look;
  look.changeStamp = surface->changeStamp;
  if (surface->bitsPerPixel <= 8) {
    const auto table = surface->Colours();
    look.colours.assign(table.begin(), table.end());
  }
  return look;
}

// The layer lies as it did and shows the same colours: only its pixels may
// have changed.
bool SameArrangement(const LayerLook& a, const LayerLook& b) {
  return SamePlace(a.place, b.place) && a.hasSurface == b.hasSurface && a.colours.size() == b.colours.size() &&
         (a.colours.empty() ||
          std::memcmp(a.colours.data(), b.colours.data(), a.colours.size() * sizeof(RGBQUAD)) == 0);
}

bool SameLook(const LayerLook& a, const LayerLook& b) {
  return SameArrangement(a, b) && a.changeStamp == b.changeStamp;
}

// The largest rectangle of the source's aspect that fits the target,
// centred.
Placement Letterbox(int sourceWidth, int sourceHeight, int targetWidth, int targetHeight) {
  const long long widthIfFullHeight = static_cast<long long>(sourceWidth) * targetHeight / sourceHeight;
  Placement fitted{0, 0, targetWidth, targetHeight};
  if (widthIfFullHeight <= targetWidth) {
    fitted.width = std::max(static_cast<int>(widthIfFullHeight), 1);
  } else {
    fitted.height = std::max(static_cast<int>(static_cast<long long>(sourceHeight) * targetWidth / sourceWidth), 1);
  }
  fitted.x = (targetWidth - fitted.width) / 2;
  fitted.y = (targetHeight - fitted.height) / 2;
  return fitted;
}

// Whether the window's frame as last presented stays right until something
// changes: presented without failure, and no indexed surface, whose colours
// the system palette changes without any write.
bool Settled(const Presenter& presenter, HWND window) {
  if (!IsShown(window)) return true;
  const auto found = presenter.windows.find(window);
  if (found == presenter.windows.end() || !found->second.valid) return false;
  return std::none_of(found->second.layers.begin(), found->second.layers.end(),
                      [](const LayerLook& look) { return !look.colours.empty(); });
}

}  // namespace

void PresentWindow(HWND window) {
  if (!IsShown(window)) return;
  const DesktopDriver& driver = ActiveDriver();
  int desktopWidth = 0;
  int desktopHeight = 0;
  if (!driver.getSize(window, &desktopWidth, &desktopHeight)) return;
  const std::vector<FrameLayer> layers = platform::user::FrameLayersOf(window);
  if (layers.empty()) return;

  Presenter& presenter = ThePresenter();
  std::lock_guard lock(presenter.mutex);
  Presented& presented = presenter.windows[window];
  {
    auto gdiLock = platform::gdi::LockGdi();
    std::vector<const platform::gdi::Surface*> surfaces;
    std::vector<LayerLook> looks;
    for (const FrameLayer& layer : layers) {
      surfaces.push_back(platform::gdi::WindowSurface(layer.window));
      looks.push_back(LookOf(layer, surfaces.back()));
    }
    if (surfaces.front() == nullptr) return;
    const bool same =
        presented.valid && presented.desktopWidth == desktopWidth && presented.desktopHeight == desktopHeight &&
        std::equal(looks.begin(), looks.end(), presented.layers.begin(), presented.layers.end(), SameLook);
    if (same) return;
    presented.frame.Compose(layers, surfaces, std::equal(looks.begin(), looks.end(), presented.layers.begin(),
                                                         presented.layers.end(), SameArrangement));
    presented.layers = std::move(looks);
  }
  presented.desktopWidth = desktopWidth;
  presented.desktopHeight = desktopHeight;
  const int width = presented.frame.width();
  const int height = presented.frame.height();
  // Rows left as they were are worth telling only when the frame before
  // was drawn.
  const Frame frame{width, height, presented.frame.pixels(), presented.valid ? presented.frame.changedRows() : nullptr};
  // A failed draw is tried again at the next look.
  presented.valid = driver.present(window, frame, Letterbox(width, height, desktopWidth, desktopHeight));
}

void PresentChangedWindows() {
  if (IsDesktopThread()) PresentChangedWindowsOnDesktopThread();
}

void PresentChangedWindowsOnDesktopThread() {
  Presenter& presenter = ThePresenter();
  const Moment now{platform::gdi::PendingChangeStamp(), platform::user::WindowLayoutGeneration(),
                   presenter.desktopChanges.load(std::memory_order_acquire)};
  if (presenter.settled == now) return;
  std::vector<HWND> windows;
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND window, LPARAM param) {
        reinterpret_cast<std::vector<HWND>*>(param)->push_back(window);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&windows));
  {
    // Window handles are not reused: what gone windows showed is dropped.
    std::lock_guard lock(presenter.mutex);
    std::erase_if(presenter.windows, [](const auto& entry) { return !IsWindow(entry.first); });
  }
  for (HWND window : windows) PresentWindow(window);
  // The moment was taken before presenting: a change made since then is
  // seen at the next look.
  std::lock_guard lock(presenter.mutex);
  const bool settled =
      std::all_of(windows.begin(), windows.end(), [&](HWND window) { return Settled(presenter, window); });
  if (settled && presenter.desktopChanges == now.desktopChanges) {
    presenter.settled = now;
  } else {
    presenter.settled.reset();
  }
}

void ForgetPresented(HWND window) {
  Presenter& presenter = ThePresenter();
  std::lock_guard lock(presenter.mutex);
  presenter.windows.erase(window);
  ++presenter.desktopChanges;
}

void DesktopMayHaveChanged() {
  Presenter& presenter = ThePresenter();
  std::lock_guard lock(presenter.mutex);
  ++presenter.desktopChanges;
}

}  // namespace platform::desktop
