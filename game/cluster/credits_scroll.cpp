#include "cluster/credits_scroll.h"

#include "cluster/credits.h"
#include "cluster/picture_show.h"
#include "display/display.h"
#include "os/os.h"
#include "pages/page.h"
#include "window/window.h"

namespace game {
namespace {

constexpr std::int16_t kColumnHeight = kCreditsColumn.bottom - kCreditsColumn.top;

void LoadDone(int, ResRef, std::uintptr_t*) {}

// The current port, put back when the scope ends.
class CurrentPortScope {
 public:
  CurrentPortScope() : port_(gfxGetPort()) {}
  ~CurrentPortScope() { gfxSetPort(port_); }
  CurrentPortScope(const CurrentPortScope&) = delete;
  CurrentPortScope& operator=(const CurrentPortScope&) = delete;

 private:
  GfxPort* port_;
};

Rect Row(std::int16_t y) { return Rect{kCreditsColumn.left, y, kCreditsColumn.right, static_cast<std::int16_t>(y + 1)}; }

}  // namespace

// A step whose copies took no measurable time still waits out its 28 ms:
// on a fast machine a step that only yielded would race the strip past.
std::uint32_t CreditsStepWait(std::uint32_t tookMs) { return tookMs < kCreditsStepMs ? kCreditsStepMs - tookMs : 0; }

std::int16_t ScrollCredits(ADisplay& display, CreditsPictures& pictures) {
  TPage* cardPage = display.GetCardPage();
  TPage* bufferPage = display.GetBufferPage();
  TWindow* windowPage = display.GetWindowPage();
  if (cardPage == nullptr || bufferPage == nullptr || windowPage == nullptr) return 1;
  GfxPort* card = cardPage->GetPort();
  GfxPort* buffer = bufferPage->GetPort();
  GfxPort* window = windowPage->GetPort();
  const CurrentPortScope keepPort;

  ResRef current = pictures.Find(kCreditsFirstStrip);
  if (current == 0) return 1;
  resLoadAsync(current, LoadDone, 0);
  bool currentIsBackground = false;
  const Rect bottom = Row(kCreditsColumn.bottom - 1);
  for (std::uint16_t next = kCreditsFirstStrip + 1; next <= kCreditsLastStrip + 2; ++next) {
    resServiceRequests(-1);
    // The background lies under the whole view: its own middle scrolls in.
    display.DrawBitmapResource(current, currentIsBackground ? kViewRect : kCreditsColumn, kCreditsColumn, card);
    if (next <= kCreditsLastStrip) {
      current = pictures.Find(next);
      if (current == 0) return 1;
      resLoadAsync(current, LoadDone, 0);
    } else {
      current = pictures.Background();
      currentIsBackground = true;
    }
    for (std::int16_t row = 0; row < kColumnHeight; ++row) {
      const std::uint32_t start = osGetTime();
      gfxSetPort(buffer);
      gfxScrollRect(&kCreditsColumn, 0, -1, 0);
      const Rect source = Row(static_cast<std::int16_t>(kCreditsColumn.top + row));
      gfxCopyBits(buffer, card, &bottom, &source, kGfxModeCopy);
      gfxCopyBits(window, buffer, &kCreditsColumn, &kCreditsColumn, kGfxModeCopy);
      if (pictures.ShouldStop()) return 1;
      osSleep(static_cast<std::int32_t>(CreditsStepWait(osGetTime() - start)));
    }
  }
  return 0;
}

}  // namespace game
