/*
 * Runs a dome stack's slider lock: named dome commands are tried before VelmorStack's shared ones.
 * The slider pictures live in an offscreen port whose top half holds the sliders and bottom half
 * the bare track; a drag copies from it onto the card page. The positions live in the combination
 * variable, which a drag writes once on release before the OpenDome and ResetSliders hotspots are
 * updated. OpenSliderCard loads the pictures and resets the sliders, and a slider press runs it
 * first if it has not run yet.
 */
#include "fmd_stack.h"

#include <strings.h>

#include "cluster/cluster.h"
#include "cluster/cluster_movies.h"
#include "display/display.h"
#include "names/name_compare.h"
#include "os/threads/os_threads.h"
#include "pages/page.h"
#include "parser/script_waits.h"
#include "report/game_report.h"
#include "res/res.h"
#include "script/commands.h"
#include "script/script_services.h"
#include "stack_utilities.h"
#include "state/state_mgr.h"

namespace game {
namespace {

// The port is two 220 by 69 halves, stacked to 138 rows.
constexpr std::int16_t kPortWidth = 220;
constexpr std::int16_t kPortHalfHeight = 69;
constexpr std::int16_t kPortDepth = 16;
constexpr std::int16_t kGrabCursor = 2004;
constexpr std::int16_t kOverSliderCursor = 2003;

ADisplay* Display() { return ACluster::Get() != nullptr ? ACluster::Get()->GetDisplay() : nullptr; }

bool Matches(const char* name, const char* command) { return command != nullptr && CompareNames(name, command) == 0; }

}  // namespace

FMDStack::FMDStack(ScriptServices& services, const DomeStackSetup& setup)
    : VelmorStack(services, setup.name, setup.number),
      setup_(setup),
      combination_(services.State().Variables(), setup.combinationVariable) {
  // Failure is only reported; sliderPort_ stays null, so nothing is drawn into it or copied from
  // it.
  CreateSliderPort();
}

FMDStack::~FMDStack() = default;

void FMDStack::CreateSliderPort() {
  GfxErr error = 0;
  sliderPort_ = MakeOffscreenPort(kPortWidth, 2 * kPortHalfHeight, &error, kPortDepth);
  if (sliderPort_ == nullptr) ReportError("FMDStack :: FMDStack", error, "Slider offworld failure.");
}

bool FMDStack::RunSharedCommand(const char* name, std::int16_t argumentCount, const std::int16_t* arguments) {
  // The dome names are tried first, so a shared command with the same name never runs.
  return RunDomeCommand(name) || VelmorStack::RunSharedCommand(name, argumentCount, arguments);
}

bool FMDStack::RunDomeCommand(const char* name) {
  const DomeCommandNames& names = setup_.commands;
  if (name == nullptr) return false;
  if (Matches(name, names.openCard)) OpenSliderCard();
  else if (Matches(name, names.sliderMouseDown)) SliderMouseDown();
  else if (Matches(name, names.sliderMouseWithin)) SliderMouseWithin();
  else if (Matches(name, names.resetSliders)) ResetSliders();
  else if (Matches(name, names.domeCheck)) DomeCheck();
  else if (Matches(name, names.flashButton)) FlashButton(names.flashBitmapA, names.flashBitmapB);
  else return false;
  return true;
}

void FMDStack::DrawCardBitmap(const char* name, const Rect& rect, GfxPort* port) {
  ADisplay* display = Display();
  char buffer[kCardNameBuffer];
  // Nothing is drawn when there is no display or the card's resource name cannot be built.
  if (display == nullptr || CardResourceName(name, buffer, sizeof buffer) == nullptr) return;
  display->DrawBitmapResource(resFindByName(ResTypeFromText("tBMP"), buffer, 0), rect, rect, port);
}

void FMDStack::OpenSliderCard() {
  if (sliderPort_ != nullptr) {
    DrawCardBitmap(setup_.slidersBitmap, Rect{0, 0, kPortWidth, kPortHalfHeight}, sliderPort_.get());
    DrawCardBitmap(setup_.backgroundBitmap, Rect{0, kPortHalfHeight, kPortWidth, 2 * kPortHalfHeight},
                   sliderPort_.get());
  }
  // This is set even without a port, so a later press does not load again; the sliders always go
  // back to the left.
  bitmapsLoaded_ = true;
  combination_.Reset();
}

std::int16_t FMDStack::SliderPosFromMouse(std::int16_t low, std::int16_t high) const {
  return SliderPositionAt(GetMousePoint().x, low, high);
}

bool FMDStack::SliderRect(std::int16_t position, Rect* rect) const {
  const AHotspot* hotspot =
      GetCard() != nullptr ? GetCard()->FindHotspotById(static_cast<std::uint16_t>(position + setup_.sliderHotspotBase))
                           : nullptr;
  if (hotspot == nullptr) {
    ReportError("FMDStack::MoveSlider", position, "the card has no hotspot for the slider position");
    return false;
  }
  *rect = hotspot->GetRect();
  return true;
}

void FMDStack::SliderMouseDown() {
  // The bounds are 1-based, so pressed is 0..24.
  const std::int16_t pressed = SliderPosFromMouse(1, kSliderPositions);
  // A press where no slider stands changes neither the cursor nor the hotspots.
  if (!combination_.IsSet(pressed)) return;
  if (!bitmapsLoaded_) OpenSliderCard();
  Services().Cursors().CursorSet(kGrabCursor);

  // The slider moves between its neighbours.
  std::int16_t left = -1;
  std::int16_t right = kSliderPositions;
  for (std::int16_t i = 0; i < kSliderPositions; ++i) {
    if (!combination_.IsSet(i)) continue;
    if (i < pressed) left = i;
    if (i > pressed && right == kSliderPositions) right = i;
  }
  std::int16_t current = pressed;
  while (IsMousePressed()) {
    // left + 2 is the 1-based form of left + 1, the first free position past the left neighbour.
    const std::int16_t next = SliderPosFromMouse(static_cast<std::int16_t>(left + 2), right);
    Rect from;
    Rect to;
    // current advances only when both hotspots exist, so the variable ends where the picture was
    // last drawn.
    if (next != current && SliderRect(current, &from) && SliderRect(next, &to)) {
      MoveSlider(from, to);
      current = next;
    }
    if (!WaitTurn()) break;
  }
  // The variable may have changed under the drag (another script reset the
  // sliders): a slider is only ever moved, never added.
  if (combination_.IsSet(pressed)) {
    combination_.ClearPosition(pressed);
    combination_.SetPosition(combination_.IsSet(current) ? pressed : current);
  }
  UpdateDomeHotspots();
}

void FMDStack::UpdateDomeHotspots() {
  ACard* card = GetCard();
  if (card == nullptr) return;
  AHotspot* open = card->FindHotspotByName("OpenDome");
  AHotspot* reset = card->FindHotspotByName("ResetSliders");
  // OpenDome is enabled and ResetSliders disabled exactly when solved; a hotspot the card lacks is
  // skipped.
  const bool solved = combination_.IsSolved();
  if (open != nullptr) {
    if (solved) open->Enable();
    else open->Disable();
  }
  if (reset != nullptr) {
    if (solved) reset->Disable();
    else reset->Enable();
  }
}

void FMDStack::SliderMouseWithin() {
  const bool over = combination_.IsSet(SliderPosFromMouse(1, kSliderPositions));
  Services().Cursors().CursorSet(over ? kOverSliderCursor : kNoHotspotCursor);
}

void FMDStack::MoveSlider(const Rect& from, const Rect& to) {
  ADisplay* display = Display();
  GfxPort* cardPort =
      display != nullptr && display->GetCardPage() != nullptr ? display->GetCardPage()->GetPort() : nullptr;
  if (sliderPort_ == nullptr || cardPort == nullptr) {
    // Nothing to copy from: the slider moves in the variable only.
    ReportError("FMDStack::MoveSlider", 0, "no slider pictures to draw the move from");
  } else {
    // The erase offset is 69 rows, one half-port, below the draw offset (-181 against -250). The
    // old place is therefore filled from the track half and the new one from the slider half, at
    // the same x.
    const std::int16_t dx = strcasecmp(GetName(), "pstak") == 0 ? -198 : -200;
    Rect erase = from;
    rectOffset(&erase, dx, -181);
    Rect draw = to;
    rectOffset(&draw, dx, -250);
    // Both copies happen inside the display's update lock and the card port's lock.
    display->LockUpdate();
    gfxLockPort(cardPort);
    gfxCopyBits(cardPort, sliderPort_.get(), &from, &erase, kGfxModeCopy);
    gfxCopyBits(cardPort, sliderPort_.get(), &to, &draw, kGfxModeCopy);
    gfxUnlockPort(cardPort);
    display->UnlockUpdate(0);
  }
  // The tick and the 20 wait come even when nothing could be drawn.
  ForeSoundCommand(FindCardSound("aBigTic"), 255, 1).Run(Services());
  WaitFor(20);
}

void FMDStack::ResetSliders() {
  // Each slider steps left one free place at a time, and the loop then meets it again at its new
  // place. Example: with sliders at 0..3 and 24, the slider goes 24, 23, and so on down to 4,
  // drawn and ticked at each step. Positions below 5 are never moved.
  for (std::int16_t position = kSliderPositions - 1; position >= 5; --position) {
    if (!combination_.IsSet(position)) continue;
    std::int16_t free = position - 1;
    while (free >= 0 && combination_.IsSet(free)) --free;
    // More than five sliders leave none free: this one stays.
    if (free < 0) continue;
    combination_.ClearPosition(position);
    combination_.SetPosition(free);
    Rect from;
    Rect to;
    if (SliderRect(position, &from) && SliderRect(free, &to)) MoveSlider(from, to);
  }
}

void FMDStack::DomeCheck() {
  AMovieManager* movies = ACluster::Get() != nullptr ? ACluster::Get()->GetMovies().GetManager() : nullptr;
  if (movies == nullptr) {
    ReportError("FMDStack::DomeCheck", 0, "the game plays no movies");
    return;
  }
  // The dome's movie is the card's movie of code 1; a slot that holds no
  // movie has no time worth judging, so the check is left as it was.
  AMovie* movie = movies->GetMovie(1);
  if (movie->GetCode() == -1) {
    ReportError("AMovieManager::GetMovie", 1, "no movie of that code");
    return;
  }
  const std::int32_t time = movie->GetTime();
  // Example: a movie time of 150 or 2850 gives 1, and 250 or 2700 gives 0.
  Variables().GetValue("domeCheck").Set(time > 2780 || time < 200 ? 1 : 0);
}

void FMDStack::FlashButton(const char* bitmapA, const char* bitmapB) {
  const AHotspot* hovered = GetCard() != nullptr ? GetCard()->GetHoveredHotspot() : nullptr;
  if (hovered == nullptr) {
    ReportError("FMDStack::FlashButton", 0, "no hotspot under the pointer");
    return;
  }
  const Rect rect = hovered->GetRect();
  // The button shows bitmap A, then B, then A again, each for 100, so it ends on A.
  for (const char* bitmap : {bitmapA, bitmapB, bitmapA}) {
    DrawCardBitmap(bitmap, rect, nullptr);
    WaitFor(100);
  }
}

}  // namespace game
