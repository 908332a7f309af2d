/*
 * Implements the stack's script commands, routing each command name through a table to a member or
 * to a shared handler. The two journals turn pages by changing their page variables and showing
 * the matching page on the card. Lissan's code page is drawn onto the card page from five digit
 * strips. The cage book sets the trap variable, and the trap moves the player to another stack.
 * The setup screens read and write the player's settings file. Each page-turn loop runs once per
 * click and repeats while the mouse stays pressed.
 */
#include "all_stack.h"

#include <array>
#include <cstdio>

#include "cluster/cluster.h"
#include "display/display.h"
#include "offscreen_port.h"
#include "pages/page.h"
#include "parser/command_parser.h"
#include "report/game_report.h"
#include "script/commands.h"
#include "script/make_command.h"
#include "settings/ini_file.h"
#include "stack_scenes.h"
#include "stack_seams.h"
#include "stack_utilities.h"
#include "state/state_mgr.h"
#include "utilities/blocking_media.h"

namespace game {
namespace {

constexpr std::int32_t kTrapCardId = 7940;
constexpr std::int32_t kFirstStartCardId = 3630;
constexpr std::int16_t kDorrelPages = 10;
constexpr std::int16_t kLissanPages = 49;
constexpr std::int16_t kLissanEarlyMark = 50;
constexpr std::int16_t kLissanLateMark = 51;
constexpr std::int16_t kLissanCodePage = 28;
constexpr std::int16_t kCageClosedAgain = 3;
constexpr std::int16_t kStartupButton = 16;
constexpr std::int16_t kStartupButtonSetUp = 22;

// Null when there is no cluster, and every caller checks for that before drawing.
ADisplay* Display() { return ACluster::Get() != nullptr ? ACluster::Get()->GetDisplay() : nullptr; }

GfxPort* CardPort() {
  ADisplay* display = Display();
  return display != nullptr && display->GetCardPage() != nullptr ? display->GetCardPage()->GetPort() : nullptr;
}

// The variable's value held to the book's pages (reported when it lay
// outside them).
std::int16_t PageIn(StateValue page, std::int16_t pages) {
  // An unset variable counts as page 1. An out-of-range value is reported and pulled to the nearer
  // end: 0 gives 1, and 60 gives 49 in Lissan's book.
  const std::int32_t value = page.IsUnset() ? 1 : page.Get();
  if (value >= 1 && value <= pages) return static_cast<std::int16_t>(value);
  ReportError("All::ShowPage", value, "the book's page is outside the book");
  return value < 1 ? 1 : pages;
}

// The books' and the cage book's way back.
void CloseInventoryItem(VelmorStack&, const ExternalArguments&) { GetStackSeams().CloseInventoryItem(); }

}  // namespace

All::All(ScriptServices& services) : VelmorStack(services, "astak", 8), idleCard_(IdleCardOf(kTrapCardId)) {}

// Compared in this order.
std::span<const StackCommand> All::Commands() const {
  static constexpr StackCommand kCommands[] = {
      {"xaDorrelOpenBook", RunMember<&All::DorrelOpenBook>},
      {"xaDorrelBookBack", CloseInventoryItem},
      {"xaDorrelBookPrevPage", RunMember<&All::DorrelPrevPage>},
      {"xaDorrelBookNextPage", RunMember<&All::DorrelNextPage>},
      {"xaLissanOpenBook", RunMember<&All::LissanOpenBook>},
      {"xaLissanBookBack", CloseInventoryItem},
      {"xaLissanBookPrevPage", RunMember<&All::LissanPrevPage>},
      {"xaLissanBookNextPage", RunMember<&All::LissanNextPage>},
      {"xaDoLissanNumbers", RunMember<&All::DoLissanNumbers>},
      {"xCageBookBack", CloseInventoryItem},
      {"xGetTrapped", RunMember<&All::GetTrapped>},
      {"xaCageBookOpen", RunMember<&All::CageBookOpen>},
      {"xaCageBookClose", RunMember<&All::CageBookClose>},
      // The volume screen's commands are accepted and change nothing.
      {"xaDrawVolLevel", RunNothing},
      {"xaRaiseVolume", RunNothing},
      {"xaLowerVolume", RunNothing},
      {"xaStartupBtnHide", RunMember<&All::StartupButtonHide>},
      {"xaSetupComplete", RunMember<&All::SetupComplete>},
  };
  return kCommands;
}

void All::Idle() {
  if (IdleReachesIdleCard({idleCard_})) RunIdleCommand();
}

void All::RunIdle() {
  // A non-positive idle card never matches, so GetTrapped only runs on a card that IdleCardOf
  // mapped.
  if (idleCard_ > 0 && CurrentCardIndex() == idleCard_) GetTrapped();
}

// ---- The books ----

void All::SetBookState(BookState state) {
  ACard* card = GetCard();
  if (card == nullptr) return;
  const bool open = state == BookState::kOpen;
  const struct {
    const char* name;
    bool enabled;
  } hotspots[] = {{"openBook", !open}, {"nextpage", open}, {"prevpage", open}};
  for (const auto& entry : hotspots) {
    AHotspot* hotspot = card->FindHotspotByName(entry.name);
    if (hotspot == nullptr) continue;
    if (entry.enabled) hotspot->Enable();
    else hotspot->Disable();
  }
}

void All::ShowPage(std::int16_t page) {
  if (ACard* card = GetCard()) card->ActivatePlst(page, false);
}

void All::DorrelOpenBook() {
  const std::int16_t page = PageIn(Variables().GetValue("aDorrelBook"), kDorrelPages);
  ShowPage(page);
  SetBookState(page == 1 ? BookState::kCover : BookState::kOpen);
}

void All::DorrelPrevPage() {
  StateValue page = Variables().GetValue("aDorrelBook");
  // The loop runs once and then again for as long as the mouse is held, each pass turning one page
  // back.
  for (bool first = true; first || IsMousePressed(); first = false) {
    // Turning stops at page 1. For example, from page 2 one pass shows page 1 and puts the
    // hotspots in cover state.
    if (page.Get() <= 1) return;
    page.Subtract(1);
    const std::int16_t shown = PageIn(page, kDorrelPages);
    SetBookState(shown == 1 ? BookState::kCover : BookState::kOpen);
    PlayPageTurnSound(Services(), 1);
    ShowPage(shown);
  }
}

void All::DorrelNextPage() {
  StateValue page = Variables().GetValue("aDorrelBook");
  // The state is set once before turning, since turning forward never reaches the cover. At page
  // 10 nothing changes.
  if (page.Get() < kDorrelPages) SetBookState(BookState::kOpen);
  for (bool first = true; first || IsMousePressed(); first = false) {
    if (page.Get() >= kDorrelPages) return;
    page.Add(1);
    PlayPageTurnSound(Services(), 0);
    ShowPage(PageIn(page, kDorrelPages));
  }
}

void All::LissanPageDisplay(std::int16_t page) {
  ShowPage(page);
  // Page 50 is drawn over pages below 4 and page 51 over pages above 5, while pages 4 and 5 get
  // neither.
  if (page < 4) ShowPage(kLissanEarlyMark);
  else if (page > 5) ShowPage(kLissanLateMark);
  // The digits are drawn after the page and its mark so they sit on top of them.
  if (page == kLissanCodePage) DoLissanNumbers();
}

void All::LissanOpenBook() {
  const std::int16_t page = PageIn(Variables().GetValue("aLissanBook"), kLissanPages);
  ShowPage(page);
  if (page == 1) {
    SetBookState(BookState::kCover);
    return;
  }
  SetBookState(BookState::kOpen);
  LissanPageDisplay(page);
}

void All::LissanPrevPage() {
  StateValue page = Variables().GetValue("aLissanBook");
  for (bool first = true; first || IsMousePressed(); first = false) {
    if (page.Get() <= 1) return;
    PlayPageTurnSound(Services(), 3);
    page.Subtract(1);
    const std::int16_t shown = PageIn(page, kLissanPages);
    if (shown == 1) {
      SetBookState(BookState::kCover);
      ShowPage(1);
    } else {
      LissanPageDisplay(shown);
    }
  }
}

void All::LissanNextPage() {
  StateValue page = Variables().GetValue("aLissanBook");
  for (bool first = true; first || IsMousePressed(); first = false) {
    if (page.Get() >= kLissanPages) return;
    PlayPageTurnSound(Services(), 2);
    page.Add(1);
    const std::int16_t shown = PageIn(page, kLissanPages);
    // A variable left at 0 reaches 1 here, and then no page is redrawn.
    if (shown != 1) LissanPageDisplay(shown);
  }
}

void All::DoLissanNumbers() {
  ADisplay* display = Display();
  GfxPort* cardPort = CardPort();
  if (display == nullptr || cardPort == nullptr) return;
  // Five digits 1 to 5, or nothing is drawn.
  const StateValue code = Variables().GetValue("tCorrectOrder");
  char digits[16];
  // The value is printed as an unsigned 32-bit number. For example, 31524 gives "31524".
  std::snprintf(digits, sizeof digits, "%lu", static_cast<unsigned long>(static_cast<std::uint32_t>(code.Get())));
  for (int k = 0; k < 5; ++k) {
    // A short code fails at its terminator, so "3152" fails at k = 4. The extra test at k = 4
    // rejects a sixth digit.
    if (digits[k] < '1' || digits[k] > '5' || (k == 4 && digits[5] != '\0')) {
      ReportError("xaDoLissanNumbers", code.Get(), "the cover's code is not five digits 1 to 5");
      return;
    }
  }
  // Holds one strip of five 32-pixel glyphs, one glyph for each digit from 1 to 5.
  const OffscreenPort strip = MakeOffscreenPort(160, 25);
  if (strip == nullptr) return;
  static constexpr const char* kStrips[5] = {"aLissanNrs_A", "aLissanNrs_B", "aLissanNrs_C", "aLissanNrs_D",
                                             "aLissanNrs_E"};
  const Rect stripRect{0, 0, 160, 25};
  // The display update is held until all five places are copied, and the card port stays locked
  // for the copies.
  display->LockUpdate();
  gfxLockPort(cardPort);
  for (int k = 0; k < 5; ++k) {
    // Place k spans x from 156 + 32k to 188 + 32k, on rows 247 to 272 of the card page.
    const auto left = static_cast<std::int16_t>(156 + 32 * k);
    const Rect destination{left, 247, static_cast<std::int16_t>(left + 32), 272};
    const int d = digits[k] - '0';
    // Digit d selects strip columns 32d - 32 to 32d, so d = 3 takes 64 to 96.
    const Rect source{static_cast<std::int16_t>(32 * d - 32), 0, static_cast<std::int16_t>(32 * d), 25};
    char name[kCardNameBuffer];
    // Each place loads its own strip into the same offscreen port before copying from it.
    if (CardResourceName(kStrips[k], name, sizeof name) != nullptr)
      display->DrawBitmapResource(resFindByName(ResTypeFromText("tBMP"), name, 0), stripRect, stripRect, strip.get());
    gfxCopyBits(cardPort, strip.get(), &destination, &source, kGfxModeCopy);
  }
  gfxUnlockPort(cardPort);
  display->UnlockUpdate(0);
}

// ---- The cage book and the trap ----

void All::CageBookOpen() {
  // The card is redrawn after the variable changes so it shows the book open.
  Variables().GetValue("aTrap").Set(1);
  PlayPageTurnSound(Services(), 0);
  RefreshCard();
}

void All::CageBookClose() {
  Variables().GetValue("aTrap").Set(0);
  PlayPageTurnSound(Services(), 1);
  RefreshCard();
  // After the redraw, page 3 is shown over the card.
  ShowPage(kCageClosedAgain);
}

void All::GetTrapped() {
  // The stack change happens only after the foreground sound has finished.
  WaitForForegroundSound(Services());
  const StateValue returnStack = Variables().GetValue("returnStackID");
  // An unset returnStackID counts as not 3, so the player goes to stack 1.
  const bool toRebels = !returnStack.IsUnset() && returnStack.Get() == 3;
  std::unique_ptr<GoStackCommand> go =
      toRebels ? GoStackCommand::ByNumber(3, 13112) : GoStackCommand::ByNumber(1, 17581);
  go->Run(Services());
}

// ---- The setup screens ----

void All::StartupButtonHide() {
  bool wasSetUp = false;
  try {
    // Any exception while reading counts as not set up, so button 16 is the one hidden.
    wasSetUp = AIniFile("velmor.usr").GetBool("Game", "WasSetUp");
  } catch (...) {
  }
  const std::int16_t id = wasSetUp ? kStartupButtonSetUp : kStartupButton;
  AHotspot* button = GetCard() != nullptr ? GetCard()->FindHotspotById(static_cast<std::uint16_t>(id)) : nullptr;
  if (button == nullptr) {
    ReportError("xaStartupBtnHide", id, "the card has no start-up button of that id");
    return;
  }
  const Rect rect = button->GetRect();
  button->Disable();
  // The button's rectangle is read before the button is disabled, then blacked out on the card
  // page.
  FillBlack(CardPort(), rect);
}

void All::SetupComplete() {
  try {
    // A failed write is reported, but the setup still finishes below.
    AIniFile("velmor.usr").WriteBool("Game", "WasSetUp", true);
  } catch (...) {
    ReportError("xaSetupComplete", 0, "the player's choices could not be written");
  }
  StateValue doingSetup = Variables().GetValue("DoingSetupScreens");
  // When the setup came from the menu, the inventory comes back and the game returns to the stored
  // stack and card.
  if (!doingSetup.IsUnset() && doingSetup.Get() == 1) {
    doingSetup.Set(0);
    GetStackSeams().SetInventoryActive(true);
    const std::int32_t stack = Variables().GetValue("setupReturnStackID").Get();
    const std::int32_t card = Variables().GetValue("setupReturnCardID").Get();
    // Only stacks 1 to 8 are accepted as a return target.
    if (stack < 1 || stack > 8) {
      ReportError("xaSetupComplete", stack, "no stack to return to from the setup screens");
      return;
    }
    Services().Parser().Run(ACommandList(GoStackCommand::ByNumber(static_cast<std::int16_t>(stack), card)), true);
    return;
  }
  // On a first start, the welcome card's ID is mapped to its index in this stack.
  const std::int32_t index = RemapIDToIndex(kFirstStartCardId);
  // The upper limit keeps the int16 cast below exact.
  if (index < 1 || index > 0x7FFF) {
    ReportError("xaSetupComplete", kFirstStartCardId, "the stack has no card of that ID");
    return;
  }
  Services().Parser().Run(MakeCommandListFromWords({1, 2, 1, static_cast<std::int16_t>(index)}), false);
}

}  // namespace game
