/*
 * Runs the laboratory stack's script commands: Commands maps each name to a Book method, and the
 * methods read and set game variables, play movies from fixed slots and switch the card's picture,
 * movie and sound lists. Idle and RunIdle act only on two cards whose indices the constructor
 * resolves from IDs. The boiler's changes reduce to arithmetic in the three free Boiler functions,
 * which leaves ChangeBoiler a table lookup. Drags poll the mouse with WaitTurn between reads, and
 * a false WaitTurn ends the drag at once.
 */
#include "book_stack.h"

#include <array>

#include "cluster/cluster.h"
#include "parser/script_waits.h"
#include "script/cursor_services.h"
#include "display/display.h"
#include "dome_stacks.h"
#include "external_arguments.h"
#include "movies/movie_slot.h"
#include "os/threads/os_threads.h"
#include "offscreen_port.h"
#include "pages/page.h"
#include "parser/command_parser.h"
#include "report/game_report.h"
#include "res/res.h"
#include "script/commands.h"
#include "script/make_command.h"
#include "stack_media.h"
#include "stack_utilities.h"
#include "state/game_clock.h"
#include "state/state_mgr.h"
#include "utilities/random_range.h"

namespace game {
namespace {

// These are card IDs, not indices: the idle cards are resolved in the constructor, the door in
// LabPrevPage, and the office ID goes straight to GoStackCommand::ByNumber.
constexpr std::int32_t kIdleCard1Id = 114919;
constexpr std::int32_t kIdleCard2Id = 49154;
constexpr std::int32_t kLabDoorCardId = 88523;
constexpr std::int32_t kVashkOfficeCardId = 11894;
constexpr std::int16_t kYrlakMost = 3;
constexpr std::int16_t kHandCursor = 5000;
constexpr std::int16_t kOpenHandCursor = 3004;
constexpr std::int16_t kGrabCursor = 2004;
constexpr std::uint16_t kBaitOffPlateHotspot = 9;
constexpr std::uint16_t kBaitOnPlateHotspot = 16;
constexpr std::int16_t kChipperMovie = 2;
constexpr std::int16_t kBoilerMovie = 11;
constexpr std::int16_t kFireLoopMovie = 7;
constexpr std::int16_t kGrateLoopMovie = 8;
constexpr std::int16_t kYrlakMovie = 11;
constexpr std::int16_t kYrlakAfterMovie = 12;
// New-state codes from BoilerNewState: 48 is 32 water plus 16 fire, and 56 adds the grate's 8.
constexpr std::int16_t kWaterAndFire = 48;
constexpr std::int16_t kWaterFireAndGrate = 56;
// Opcodes of the one-command lists the book runs.
constexpr std::int16_t kOpGotoCard = 2;
constexpr std::int16_t kOpStopSound = 12;
constexpr std::int16_t kOpTransition = 18;


struct BoilerChange {
  std::int16_t code;
  std::int16_t entry;
};

// Old state (4 water, 2 fire, 1 grate) plus new state (32, 16, 8): the
// movie-list entry that shows the change.
constexpr std::array<BoilerChange, 16> kBoilerChanges{{{1, 11},
                                                       {4, 13},
                                                       {8, 9},
                                                       {13, 16},
                                                       {22, 19},
                                                       {31, 22},
                                                       {32, 10},
                                                       {37, 17},
                                                       {38, 20},
                                                       {41, 12},
                                                       {44, 14},
                                                       {47, 23},
                                                       {52, 15},
                                                       {55, 24},
                                                       {61, 18},
                                                       {62, 21}}};

// The sound-list entry of the boiler's water, for the program's life.
std::int16_t gBoilerSoundSet = 1;

// Null when there is no cluster; each caller checks before use.
ADisplay* Display() { return ACluster::Get() != nullptr ? ACluster::Get()->GetDisplay() : nullptr; }

GfxPort* CardPort() {
  ADisplay* display = Display();
  return display != nullptr && display->GetCardPage() != nullptr ? display->GetCardPage()->GetPort() : nullptr;
}

}  // namespace

// Any nonzero value counts as present, so a part's variable need not be exactly 1.
std::int16_t BoilerOldState(std::int32_t water, std::int32_t heat, std::int32_t grate) {
  return static_cast<std::int16_t>((water != 0 ? 4 : 0) + (heat != 0 ? 2 : 0) + (grate != 0 ? 1 : 0));
}

// Inequality works as exclusive or, so a part's presence flips only when what names it. Water 1,
// fire 0, grate 0 with what 2 gives 32 + 16 = 48; with old state 4 that is code 52, which maps to
// entry 15.
std::int16_t BoilerNewState(std::int32_t water, std::int32_t heat, std::int32_t grate, std::int16_t what) {
  const bool w = (water != 0) != (what == 1);
  const bool h = (heat != 0) != (what == 2);
  const bool g = (grate != 0) != (what == 3);
  return static_cast<std::int16_t>((w ? 32 : 0) + (h ? 16 : 0) + (g ? 8 : 0));
}

// A what that flips nothing gives codes 0, 9, 18 and so on up to 63, none of which is in the
// table, so the result is -1.
std::int16_t BoilerTransitionEntry(std::int16_t code) {
  for (const BoilerChange& change : kBoilerChanges)
    if (change.code == code) return change.entry;
  return -1;
}

Book::Book(ScriptServices& services)
    : FMDStack(services, kBookDome), idleCard1_(IdleCardOf(kIdleCard1Id)), idleCard2_(IdleCardOf(kIdleCard2Id)) {}

// Static: it reads the file-scope value ChangeBoiler sets, shared by every Book object.
std::int16_t Book::BoilerSoundSet() { return gBoilerSoundSet; }

// Reads the variable anew on each call, so ValveControl's loop sees the position MoveValve has
// just stored.
std::int32_t Book::Flag(const char* name) { return Variables().GetValue(name).Get(); }

// Compared in this order; then the dome's names.
std::span<const StackCommand> Book::Commands() const {
  // Arguments are read only after words.Has confirms them, so a command missing its arguments does
  // nothing. xbUpdateBoiler is accepted and ignored.
  static constexpr StackCommand kCommands[] = {
      {"xbChipper", RunMember<&Book::Chipper>},
      {"xbLabOpenBook", RunMember<&Book::ShowLabPage>},
      {"xbLabBookPrevPage", RunMember<&Book::LabPrevPage>},
      {"xbLabBookNextPage", RunMember<&Book::LabNextPage>},
      {"xBaitPlate", RunMember<&Book::BaitPlate>},
      {"xBait", RunMember<&Book::Bait>},
      {"xbUpdateBoiler", RunNothing},
      {"xBChangeBoiler",
       [](VelmorStack& stack, const ExternalArguments& words) {
         if (words.Has(2)) As<Book>(stack).ChangeBoiler(words[1], words[2]);
       }},
      {"xbSetTrap", RunMember<&Book::SetTrap>},
      {"xValveControl", RunMember<&Book::ValveControl>},
      {"xbCheckCatch",
       [](VelmorStack& stack, const ExternalArguments& words) {
         if (words.Has(1)) As<Book>(stack).CheckCatch(words[1]);
       }},
      {"xbCatchit",
       [](VelmorStack& stack, const ExternalArguments& words) {
         if (words.Has(1)) As<Book>(stack).Catch(words[1]);
       }},
      {"xbFreeYrlak", RunMember<&Book::FreeYrlak>},
      {"xSoundPlug", RunMember<&Book::SoundPlug>},
  };
  return kCommands;
}

void Book::Idle() {
  if (!IdleReachesIdleCard({idleCard1_, idleCard2_})) return;
  // The trap's card queues its check only once the trap's time has come: a
  // check queued on every idle tick would keep the parser busy, and the
  // player's clicks on the card would be lost.
  if (CurrentCardIndex() == idleCard2_ && !TrapIsDue()) return;
  RunIdleCommand();
}

bool Book::TrapIsDue() {
  // A bYrlakTime of 0 means no trap is set, so it is never due.
  const std::int32_t due = Flag("bYrlakTime");
  if (due == 0) return false;
  const std::int32_t now = GameClockNow(Variables());
  // A due time equal to the clock's current reading does not count yet.
  return IsGameTimeDue(due, now) && due != now;
}

void Book::RunIdle() {
  const std::int16_t current = CurrentCardIndex();
  if (current < 1) return;
  if (current == idleCard1_) {
    ForeSoundCommand(0, 255, 0).Run(Services());
    // A false WaitFor abandons the carrying off and leaves the player on the card.
    if (!WaitFor(3000)) return;
    // Queued while this card was shown: a click meanwhile may have left it.
    if (CurrentCardIndex() != idleCard1_) return;
    GoStackCommand::ByNumber(1, kVashkOfficeCardId)->Run(Services());
  } else if (current == idleCard2_) {
    // With playSound 1, the catch plays its sound when the trap springs here.
    CheckCatch(1);
  }
}

// ---- The chipper ----

void Book::Chipper() {
  osSleep(0);
  // Only the vertical position matters: any point below where the press began plays the movie, so
  // a push upward does nothing.
  const std::int16_t pressedAt = GetMousePoint().y;
  do {
    if (GetMousePoint().y > pressedAt) {
      AMovie* movie = StackMovie(kChipperMovie, "xbChipper");
      if (movie == nullptr) return;
      ShowAndPlayMovieOnce(Services(), *this, movie);
      // Stopped and rewound to 0 so that the next pull plays from the start.
      movie->Stop(true);
      movie->SetTime(0);
      return;
    }
    if (!WaitTurn()) return;
  } while (IsMousePressed());
}

// ---- The laboratory book ----

void Book::ShowLabPage() {
  // The page number doubles as the picture-list entry that is shown.
  StateValue page = Variables().GetValue("bLabPage");
  if (ACard* card = GetCard()) card->ActivatePlst(static_cast<std::int16_t>(page.Get()), false);
  // Drawn after the picture, so the glyphs lie on top of page 14.
  if (page.Get() == kCombinationPage) DrawDomeCombination();
}

void Book::TurnLabPage(std::int16_t delta, bool first) {
  Variables().GetValue("bLabPage").Add(delta);
  // The transition argument is 1 when turning back and 0 when turning forward.
  const std::int16_t transition = delta < 0 ? 1 : 0;
  if (!first) {
    // Later turns in a held run stop the current sound and play a page sound at once; the first
    // turn instead starts its sound together with the drawing.
    Services().Parser().Run(MakeCommandListFromWords({1, kOpStopSound, 1, 1}), false);
    PlayCardSoundNow(Services(), RandomRange(0, 1) == 0 ? "aPage1" : "aPage2", "Book::TurnLabPage");
  }
  ADisplay* display = Display();
  if (display != nullptr) display->LockUpdate();
  Services().Parser().Run(MakeCommandListFromWords({1, kOpTransition, 1, transition}), false);
  if (first) {
    // Prepared before the page is drawn, started with it.
    const std::int16_t sound = FindCardSound(RandomRange(0, 1) == 0 ? "aPage1" : "aPage2");
    ShowLabPage();
    if (sound >= 0) ForeSoundCommand(sound, 255, 0).Run(Services());
  } else {
    ShowLabPage();
  }
  if (display != nullptr) display->UnlockUpdate(0);
}

void Book::LabPrevPage() {
  const StateValue page = Variables().GetValue("bLabPage");
  // Below page 2, the back button leaves the book for the door card instead of turning a page.
  if (page.Get() < 2) {
    const std::int32_t door = RemapIDToIndex(kLabDoorCardId);
    // The index goes into a 16-bit command word, so it must lie in 1..0x7FFF.
    if (door < 1 || door > 0x7FFF) {
      ReportError("xbLabBookPrevPage", kLabDoorCardId, "the stack has no card of that ID");
      return;
    }
    Services().Parser().Run(MakeCommandListFromWords({1, kOpGotoCard, 1, static_cast<std::int16_t>(door)}), false);
    return;
  }
  ClearMousePressed();
  TurnLabPage(-1, true);
  // Holding the button keeps turning, one page per pass, until page 1 or release. From page 2 the
  // first turn already reaches 1 and stops.
  if (!IsMousePressed() || page.Get() == 1) return;
  while (page.Get() > 1) {
    TurnLabPage(-1, false);
    if (!IsMousePressed()) return;
  }
}

void Book::LabNextPage() {
  const StateValue page = Variables().GetValue("bLabPage");
  if (page.Get() >= kLastLabPage) return;
  ClearMousePressed();
  TurnLabPage(1, true);
  // As in LabPrevPage, held turning stops at page 22 or on release; from page 21 it stops after
  // one turn.
  if (!IsMousePressed() || page.Get() == kLastLabPage) return;
  while (page.Get() < kLastLabPage) {
    TurnLabPage(1, false);
    if (!IsMousePressed()) return;
  }
}

void Book::DrawDomeCombination() {
  // Bits 24 down to 0 stand for the 25 slider positions; the first five set bits, read left to
  // right, fill the five places.
  const std::int32_t combination = Variables().GetValue("aDomeCombo").Get();
  ADisplay* display = Display();
  GfxPort* cardPort = CardPort();
  if (display == nullptr || cardPort == nullptr) return;
  // The strip holds one glyph bitmap at a time: 25 cells of 32 pixels, 800 wide.
  const OffscreenPort strip = MakeOffscreenPort(801, 26);
  if (strip == nullptr) return;
  const Rect stripRect{0, 0, 800, 25};
  char bitmapName[] = "bVashkNrs_A";
  // Points at the name's last letter, which is raised once per place so that place k loads the
  // k-th bitmap.
  char* letter = &bitmapName[sizeof bitmapName - 2];
  std::int16_t k = 0;
  gfxLockPort(cardPort);
  display->LockUpdate();
  for (std::int16_t g = 0; g < 25 && k < 5; ++g) {
    if ((combination >> (24 - g) & 1) == 0) continue;
    char name[kCardNameBuffer];
    if (CardResourceName(bitmapName, name, sizeof name) != nullptr)
      display->DrawBitmapResource(resFindByName(ResTypeFromText("tBMP"), name, 0), stripRect, stripRect, strip.get());
    // With set bits at g 0 and g 4, x 0-32 of the first bitmap is copied to x 240-272, then x
    // 128-160 of the second bitmap to x 272-304.
    const Rect source{static_cast<std::int16_t>(32 * g), 0, static_cast<std::int16_t>(32 * g + 32), 25};
    const Rect destination{static_cast<std::int16_t>(240 + 32 * k), 83, static_cast<std::int16_t>(272 + 32 * k), 107};
    gfxCopyBits(cardPort, strip.get(), &destination, &source, kGfxModeCopy);
    ++*letter;
    ++k;
  }
  display->UnlockUpdate(0);
  gfxUnlockPort(cardPort);
}

// ---- The bait and the trap ----

void Book::PutBaitOnPlate(bool onPlate) {
  ACard* card = GetCard();
  if (card == nullptr) return;
  // bBait and the two hotspots change together: 9 is enabled exactly when 16 is not.
  Variables().GetValue("bBait").Set(onPlate ? 1 : 0);
  if (onPlate) {
    // Picture 4 is drawn only when the bait is placed, not when it is removed.
    if (ADisplay* display = Display()) display->LockUpdate();
    card->ActivatePlst(4, false);
    if (ADisplay* display = Display()) display->UnlockUpdate(0);
  }
  Services().Cursors().CursorSet(kOpenHandCursor);
  card->EnableHotspot(kBaitOffPlateHotspot, !onPlate);
  card->EnableHotspot(kBaitOnPlateHotspot, onPlate);
}

void Book::BaitPlate() {
  ACard* card = GetCard();
  if (card == nullptr) return;
  if (ADisplay* display = Display()) display->LockUpdate();
  card->ActivatePlst(3, false);
  if (ADisplay* display = Display()) display->UnlockUpdate(0);
  Services().Cursors().CursorSet(kHandCursor);
  // Waits for release; a false WaitTurn abandons the drag without changing bBait.
  while (IsMousePressed())
    if (!WaitTurn()) return;
  const AHotspot* plate = GetCard() != nullptr ? GetCard()->FindHotspotByName("baitPlate") : nullptr;
  if (plate == nullptr) {
    ReportError("xBaitPlate", 0, "the card has no hotspot baitPlate");
    return;
  }
  // Released over the plate, the bait goes back on it; released anywhere else, it stays off the
  // plate.
  PutBaitOnPlate(rectContainsPoint(&plate->GetRect(), GetMousePoint()) != 0);
}

void Book::Bait() {
  Services().Cursors().CursorSet(kHandCursor);
  while (IsMousePressed())
    if (!WaitTurn()) return;
  const AHotspot* plate = GetCard() != nullptr ? GetCard()->FindHotspotByName("baitPlate") : nullptr;
  if (plate == nullptr) {
    ReportError("xBait", 0, "the card has no hotspot baitPlate");
    return;
  }
  // Released outside the plate, nothing changes and the bait stays in the jar.
  if (rectContainsPoint(&plate->GetRect(), GetMousePoint()) != 0) PutBaitOnPlate(true);
}

void Book::SetTrap() {
  StateValue time = Variables().GetValue("bYrlakTime");
  // With three caught, no trap is armed and any pending time is cleared.
  if (Flag("bYrlak") == kYrlakMost) {
    time.Set(0);
    return;
  }
  const std::int32_t now = GameClockNow(Variables());
  std::int32_t due = GameTimeAfter(now, RandomRange(1, 3000) + 600);
  // 0 means no time is set.
  if (due == 0) due = 1;
  time.Set(due);
}

void Book::CheckCatch(std::int16_t playSound) {
  if (TrapIsDue()) Catch(playSound);
}

void Book::Catch(std::int16_t playSound) {
  AStateMgr& variables = Variables();
  // Clearing the time first makes TrapIsDue false, so the idle check cannot catch twice.
  variables.GetValue("bYrlakTime").Set(0);
  StateValue caught = variables.GetValue("bYrlak");
  caught.Set(caught.Get() >= kYrlakMost ? kYrlakMost : caught.Get() + 1);
  variables.GetValue("bYtrapped").Set(1);
  variables.GetValue("bBait").Set(0);
  variables.GetValue("bYtrap").Set(0);
  if (playSound == 1) PlayCardSoundNow(Services(), "bYTCaught", "xbCatchit");
}

void Book::FreeYrlak() {
  ACard* card = GetCard();
  if (card == nullptr) return;
  const std::int32_t caught = Flag("bYrlak");
  // The first two catches have their own movie-list entries; later catches pick 13 or 14 at
  // random.
  const std::int16_t entry =
      caught == 1 ? 11 : caught == 2 ? 12 : static_cast<std::int16_t>(RandomRange(13, 14));
  card->ActivateMlst(entry, false);
  AMovie* yrlak = StackMovie(kYrlakMovie, "xbFreeYrlak");
  if (yrlak == nullptr) return;
  ShowAndPlayMovieOnce(Services(), *this, yrlak);
  yrlak->CaptureFrame();
  // The list that follows is entry + 5, so 11 gives 16 and 14 gives 19.
  card->ActivateMlst(static_cast<std::int16_t>(entry + 5), false);
  yrlak->Hide();
  AMovie* after = StackMovie(kYrlakAfterMovie, "xbFreeYrlak");
  ShowAndPlayMovieOnce(Services(), *this, after);
  card->ActivatePlst(4, false);
  if (after != nullptr) after->Hide();
}

// ---- The boiler and its valve ----

void Book::ChangeBoiler(std::int16_t what, std::int16_t soundChoice) {
  ACard* card = GetCard();
  if (card == nullptr) return;
  // An unset part counts as there.
  const auto part = [this](const char* name) {
    const StateValue value = Variables().GetValue(name);
    return value.IsUnset() ? 1 : value.Get();
  };
  const std::int32_t water = part("bBlrWtr");
  const std::int32_t heat = part("bHeat");
  const std::int32_t grate = part("bBlrGrt");
  // The variables are not changed here, only read. With all three at 0 and what 1, the new state
  // is 32, the code is 32 and the entry is 10.
  const std::int16_t newState = BoilerNewState(water, heat, grate, what);
  const std::int16_t entry =
      BoilerTransitionEntry(static_cast<std::int16_t>(BoilerOldState(water, heat, grate) + newState));

  AMovie* fireLoop = StackMovie(kFireLoopMovie, "xBChangeBoiler");
  AMovie* grateLoop = StackMovie(kGrateLoopMovie, "xBChangeBoiler");
  // Both loop slots must exist, or nothing happens at all, not even the sound.
  if (fireLoop == nullptr || grateLoop == nullptr) return;
  // For the two states that restart a loop at the end, one slot is hidden and stopped with false;
  // every other state hides both slots and stops them with true.
  if (newState == kWaterAndFire) {
    fireLoop->Hide();
    fireLoop->Stop(false);
  } else if (newState == kWaterFireAndGrate) {
    grateLoop->Hide();
    grateLoop->Stop(false);
  } else {
    fireLoop->Hide();
    grateLoop->Hide();
    fireLoop->Stop(true);
    grateLoop->Stop(true);
  }

  AMovie* boiler = StackMovie(kBoilerMovie, "xBChangeBoiler");
  if (boiler != nullptr) boiler->Hide();
  // With no table entry, as when the fire is lit on an empty boiler, the boiler movie stays hidden
  // and unplayed.
  if (entry != -1) {
    card->ActivateMlst(entry, false);
    ShowAndPlayMovieOnce(Services(), *this, boiler);
  }

  std::int16_t soundEntry = 0;
  // A soundChoice of 0 picks the water's set only when bBlrWtr is 1 (4 without bCraterGg, 2 with
  // it) and keeps it; 1 reuses the kept set; any other value is the entry itself. A final value of
  // 0 means no sound change.
  if (soundChoice == 0) {
    if (Flag("bBlrWtr") == 1) {
      gBoilerSoundSet = Flag("bCraterGg") == 0 ? 4 : 2;
      soundEntry = gBoilerSoundSet;
    }
  } else {
    soundEntry = soundChoice == 1 ? gBoilerSoundSet : soundChoice;
  }
  if (soundEntry != 0 && card->ActivateSlst(soundEntry, -1, false) == -1)
    ReportError("xBChangeBoiler", soundEntry, "the card has no sound-list entry of that number");

  // Activated after the change movie, so a loop resumes only once that movie has played.
  if (newState == kWaterAndFire) card->ActivateMlst(8, false);
  else if (newState == kWaterFireAndGrate) card->ActivateMlst(7, false);
}

void Book::ValveControl() {
  osSleep(0);
  Services().Cursors().CursorSet(kGrabCursor);
  // Each pass measures from the mouse-down point rather than the last position and re-reads
  // bValve, so one drag can move the lever from 0 to 1 to 2.
  const Point down = GetClickPoint();
  osSleep(0);
  while (IsMousePressed()) {
    if (!WaitTurn()) return;
    const Point now = GetMousePoint();
    const int dx = now.x - down.x;
    const int dy = now.y - down.y;
    // A move needs more than one pixel: left and down from 0; left to 2, or right and up to 0,
    // from 1; right back to 1 from 2. Any other bValve is ignored.
    switch (Flag("bValve")) {
      case 0:
        if (dx < -1 && dy > 1) MoveValve(2, 2, 1);
        break;
      case 1:
        if (dx < -1) MoveValve(1, 3, 2);
        else if (dx > 1 && dy < 0) MoveValve(3, 1, 0);
        break;
      case 2:
        if (dx > 1) MoveValve(4, 2, 1);
        break;
      default:
        break;
    }
  }
}

void Book::MoveValve(std::int16_t movieCode, std::int16_t picture, std::int16_t value) {
  AMovie* movie = StackMovie(movieCode, "xValveControl");
  if (movie != nullptr) {
    movie->Open(true);
    movie->Attach();
    movie->Hide();
    movie->SetTime(0);
    ShowAndPlayMovieOnce(Services(), *this, movie);
  }
  if (ACard* card = GetCard()) card->ActivatePlst(picture, false);
  if (movie != nullptr) movie->SetTime(0);
  AStateMgr& variables = Variables();
  variables.GetValue("bValve").Set(value);
  if (value != 1) return;
  // Only a move to 1 gets here. With bIdVlv 1 and bBlrArm 0, an empty boiler fills (and heats if
  // bBlrValve is 1); with bBlrArm 1, a full boiler drains and cools.
  if (Flag("bIdVlv") == 1) {
    StateValue water = variables.GetValue("bBlrWtr");
    if (Flag("bBlrArm") == 0 && water.Get() == 0) {
      water.Set(1);
      PlayCardSoundNow(Services(), "bBlrFar", "xValveControl");
      if (Flag("bBlrValve") == 1) variables.GetValue("bHeat").Set(1);
    } else if (Flag("bBlrArm") == 1 && water.Get() == 1) {
      water.Set(0);
      variables.GetValue("bHeat").Set(0);
      PlayCardSoundNow(Services(), "bBlrFar", "xValveControl");
    }
    return;
  }
  // Otherwise the grate becomes the inverse of bBlrSw: with switch 0 a grate at 0 becomes 1, and
  // with switch 1 a grate at 1 becomes 0.
  StateValue grate = variables.GetValue("bBlrGrt");
  if (Flag("bBlrSw") == 1 && grate.Get() == 1) grate.Set(0);
  else if (Flag("bBlrSw") == 0 && grate.Get() == 0) grate.Set(1);
}

// ---- The card's ambient sounds ----

void Book::SoundPlug() {
  ACard* card = GetCard();
  if (card == nullptr) return;
  const std::int16_t set = Flag("bCraterGg") != 0 ? 2 : Flag("bBlrWtr") == 0 ? 3 : 4;
  // A missing entry is refused, and the card's default set stays as it was.
  if (!card->UseSoundEntryAsDefault(set))
    ReportError("xSoundPlug", set, "the card has no sound-list entry of that number");
}

}  // namespace game
