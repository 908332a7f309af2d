/*
 * Routes the Jungle's command names to their handlers and runs its idle work, the icon puzzle's
 * commands, the tunnel pictures, the beetles' draws and the links to other stacks. Find screens a
 * name by its first four characters before looking it up in the table, and Table's entries bind
 * each card's arguments in lambdas or wrap members in RunMember. Idle only decides whether the
 * idle command is queued, and RunIdle then does the work for the card the player is on. The icon
 * commands read "jIcons" and "jIconOrder" into an IconState, apply the puzzle's rules to it and
 * write both back.
 */
#include "jungle_stack.h"

#include <array>
#include <cstring>

#include "cluster/cluster.h"
#include "display/display.h"
#include "dome_stacks.h"
#include "external_arguments.h"
#include "jungle_icons.h"
#include "names/name_compare.h"
#include "parser/command_parser.h"
#include "report/game_report.h"
#include "script/commands.h"
#include "script/script_services.h"
#include "stack_utilities.h"
#include "state/state_mgr.h"
#include "utilities/blocking_media.h"
#include "utilities/random_range.h"

namespace game {

namespace {

// Global ids that the constructor turns into card indices, in this order: the first four are the
// lagoon cards 600, 700, 800 and 1500 for Idle and RunIdle, the fifth links to stack 3 and the
// sixth to the office in stack 1.
constexpr std::int32_t kIdleCardIds[Jungle::kIdleCards] = {30678, 31165, 31723, 46794, 166424, 156200};
constexpr std::int32_t kOfficeCardId = 11894;
constexpr std::int32_t kRebelCardId = 3988;

// The forms a command name's first four characters may take: a name whose
// first four are none of them is not the Jungle's, however the rest reads.
constexpr std::array<const char*, 33> kNameForms{
    "xChe", "xche", "xDow", "xdow", "xHan", "xhan", "xIco", "xico", "xMid", "xmid", "xRes",
    "xres", "xSch", "xsch", "xTog", "xtog", "xUpF", "xupF", "xupf", "xVGA", "xvga", "xjDo",
    "xjdo", "xjIs", "xjis", "xjLa", "xjla", "xjLi", "xjli", "xjPl", "xjpl", "xjTu", "xjtu"};

// The name's first four characters in one of those forms; a shorter name has
// none.
bool HasJungleForm(const char* name) {
  // The comparison is case-sensitive and covers four characters; strncmp stops at a shorter name's
  // end, so "xic" matches no form, and "xUPFromMid" fails because "xUPF" is not listed.
  for (const char* form : kNameForms)
    if (std::strncmp(name, form, 4) == 0) return true;
  return false;
}

ADisplay* Display() { return ACluster::Get() != nullptr ? ACluster::Get()->GetDisplay() : nullptr; }

// Icon -> PLST entry of each tunnel's pictures.
struct IconPicture {
  std::int16_t icon;
  std::int16_t plst;
};
// Indexed by tunnel 0 to 3, as the table's PictFix commands pass them. The lists of seven leave
// their eighth entry zeroed, and TunnelPictures skips those entries by their zero icon.
const std::array<IconPicture, 8> kTunnelPictures[4] = {
    {{{1, 2}, {2, 3}, {3, 4}, {4, 5}, {23, 6}, {24, 7}, {25, 8}}},
    {{{10, 2}, {11, 3}, {12, 4}, {13, 5}, {14, 6}, {15, 7}, {16, 8}, {17, 9}}},
    {{{4, 2}, {5, 3}, {6, 4}, {7, 5}, {8, 6}, {9, 7}, {10, 8}}},
    {{{17, 2}, {18, 3}, {19, 4}, {20, 5}, {21, 6}, {22, 7}, {23, 8}}},
};

}  // namespace

// IdleCardOf maps each global id to this stack's card index (-1 when the stack lacks it), so Idle
// and RunIdle compare plain indices.
Jungle::Jungle(ScriptServices& services) : FMDStack(services, kJungleDome) {
  for (int i = 0; i < kIdleCards; ++i) idleCards_[i] = IdleCardOf(kIdleCardIds[i]);
}

std::span<const StackCommand> Jungle::Commands() const { return Table(); }

// The button's flash is the Jungle's in any form; every other name only in
// its forms.
const StackCommand* Jungle::Find(const char* name) {
  if (name == nullptr) return nullptr;
  // The gate is case-sensitive, but the full match below goes by CompareNames, which ignores case:
  // "xcheckICONS" passes both, while "xCHECKICONS" fails at the gate.
  if (CompareNames(name, "xjScpBtn") != 0 && !HasJungleForm(name)) return nullptr;
  for (const StackCommand& command : Table())
    if (CompareNames(name, command.name) == 0) return &command;
  return nullptr;
}

const StackCommand* Jungle::FindCommand(const char* name) const { return Find(name); }

// The dome's names are among the Jungle's own, in its forms; so a name that
// is not goes on past the dome to every stack's.
bool Jungle::RunSharedCommand(const char* name, std::int16_t argumentCount, const std::int16_t* arguments) {
  // Qualified call: it goes to VelmorStack's version directly, past any FMDStack override.
  return VelmorStack::RunSharedCommand(name, argumentCount, arguments);
}

// A function-local static, so the span returned here and the command pointers Find hands out stay
// valid for the whole run.
std::span<const StackCommand> Jungle::Table() {
  // clang-format off
  static constexpr StackCommand kCommands[] = {
      {"xjScpBtn", RunDome},
      {"xCheckIcons", RunMember<&Jungle::CheckIcons>},
      {"xDownFromMid", RunMember<&Jungle::LiftDownFromMid>},
      {"xHandleControlDown", [](VelmorStack& s, const ExternalArguments&) { As<Jungle>(s).DragLiftHandle(LiftHandle::kDown); }},
      {"xHandleControlMid", [](VelmorStack& s, const ExternalArguments&) { As<Jungle>(s).DragLiftHandle(LiftHandle::kMiddle); }},
      {"xHandleControlUp", [](VelmorStack& s, const ExternalArguments&) { As<Jungle>(s).DragLiftHandle(LiftHandle::kUp); }},
      {"xicon", RunMember<&Jungle::IconQuery>},
      {"xMidFromUp", RunMember<&Jungle::LiftMidFromUp>},
      {"xMidFromDown", RunMember<&Jungle::LiftMidFromDown>},
      {"xResetIcons", RunMember<&Jungle::ResetIcons>},
      {"xSchool280_PlayGrulk", RunMember<&Jungle::SchoolPlayGrulk>},
      {"xToggleicon", RunMember<&Jungle::ToggleIconCommand>},
      {"xUpFromMid", RunMember<&Jungle::LiftUpFromMid>},
      {"xVGA1300_Carriage", RunMember<&Jungle::Carriage>},
      {"xjdome25_slidermd", RunDome},
      {"xjdome25_slidermw", RunDome},
      {"xjdome25_resetsliders", RunDome},
      {"xjIsland3500_DomeCheck", RunDome},
      {"xjLagoon700_alert", [](VelmorStack& s, const ExternalArguments&) { As<Jungle>(s).LagoonAlert(700); }},
      {"xjLagoon800_alert", [](VelmorStack& s, const ExternalArguments&) { As<Jungle>(s).LagoonAlert(800); }},
      {"xjLagoon1500_alert", [](VelmorStack& s, const ExternalArguments&) { As<Jungle>(s).LagoonAlert(1500); }},
      {"xjLagoon600_SollarIdle", [](VelmorStack& s, const ExternalArguments&) { As<Jungle>(s).SollarIdle(600); }},
      {"xjLagoon700_SollarIdle", [](VelmorStack& s, const ExternalArguments&) { As<Jungle>(s).SollarIdle(700); }},
      {"xjLagoon800_SollarIdle", [](VelmorStack& s, const ExternalArguments&) { As<Jungle>(s).SollarIdle(800); }},
      {"xjLagoon600_PlaySollars", [](VelmorStack& s, const ExternalArguments&) { As<Jungle>(s).PlaySollars(600); }},
      {"xjLagoon700_PlaySollars", [](VelmorStack& s, const ExternalArguments&) { As<Jungle>(s).PlaySollars(700); }},
      {"xjLagoon800_PlaySollars", [](VelmorStack& s, const ExternalArguments&) { As<Jungle>(s).PlaySollars(800); }},
      {"xjLagoon1500_SollarIdle", [](VelmorStack& s, const ExternalArguments&) { As<Jungle>(s).SollarIdle(1500); }},
      {"xjLagoon1500_PlaySollars", [](VelmorStack& s, const ExternalArguments&) { As<Jungle>(s).PlaySollars(1500); }},
      {"xjLinktoOffice", [](VelmorStack& s, const ExternalArguments&) { As<Jungle>(s).LinkTo(1, kOfficeCardId); }},
      {"xjPlayBeetle_600", RunBeetle},
      {"xjPlayBeetle_950", RunBeetle},
      {"xjPlayBeetle_550", RunBeetle},
      {"xjPlayBeetle_1050", RunBeetle},
      {"xjPlayBeetle_1450", [](VelmorStack& s, const ExternalArguments&) { As<Jungle>(s).PlayBeetle(true); }},
      {"xjTunnel103_PictFix", [](VelmorStack& s, const ExternalArguments&) { As<Jungle>(s).TunnelPictures(0); }},
      {"xjTunnel104_PictFix", [](VelmorStack& s, const ExternalArguments&) { As<Jungle>(s).TunnelPictures(1); }},
      {"xjTunnel105_PictFix", [](VelmorStack& s, const ExternalArguments&) { As<Jungle>(s).TunnelPictures(2); }},
      {"xjTunnel106_PictFix", [](VelmorStack& s, const ExternalArguments&) { As<Jungle>(s).TunnelPictures(3); }},
  };
  // clang-format on
  return kCommands;
}

// Passes on the command's own name, so all the dome entries can share this one function.
void Jungle::RunDome(VelmorStack& stack, const ExternalArguments& words) {
  As<Jungle>(stack).RunDomeCommand(words.Name());
}

// The beetles' four plain chances share one command.
void Jungle::RunBeetle(VelmorStack& stack, const ExternalArguments&) { As<Jungle>(stack).PlayBeetle(false); }

// Nothing happens off the six idle cards. On the fifth and sixth cards the idle command is queued
// on every pass.
void Jungle::Idle() {
  if (!IdleReachesIdleCard({idleCards_[0], idleCards_[1], idleCards_[2], idleCards_[3], idleCards_[4], idleCards_[5]}))
    return;
  // On a lagoon card the idle command is queued only once an appearance is
  // due: while a queued command waits for the script thread's turn, the
  // player's clicks find the parser busy and are lost.
  const std::int16_t current = CurrentCardIndex();
  // In step with idleCards_[0] to idleCards_[3].
  constexpr int kLagoons[4] = {600, 700, 800, 1500};
  for (int i = 0; i < 4; ++i)
    if (current == idleCards_[i] && !SollarAppearanceDue(kLagoons[i])) return;
  RunIdleCommand();
}

void Jungle::RunIdle() {
  const std::int16_t current = CurrentCardIndex();
  // No current card. The check also keeps a -1 entry for a missing idle card from matching.
  if (current < 1) return;
  if (current == idleCards_[0]) SollarIdle(600);
  else if (current == idleCards_[1]) SollarIdle(700);
  else if (current == idleCards_[2]) SollarIdle(800);
  else if (current == idleCards_[3]) SollarIdle(1500);
  else if (current == idleCards_[4]) LinkTo(3, kRebelCardId);
  else if (current == idleCards_[5]) LinkTo(1, kOfficeCardId);
}

// ---- The icon puzzle ----

void Jungle::ToggleIconCommand(const ExternalArguments& words) {
  // Argument 1 must lie in 1 to kIconCount; otherwise it returns with the state unchanged.
  if (!words.InRange(1, 1, kIconCount)) return;
  StateValue icons = Variables().GetValue("jIcons");
  StateValue order = Variables().GetValue("jIconOrder");
  IconState state{icons.Get(), order.Get()};
  // ToggleIcon changes state in place; the variables are written back only when the press was not
  // refused.
  const IconPress press = ToggleIcon(state, words[1]);
  if (press == IconPress::kRefused) {
    ReportError(words.Name(), words[1], "five icons are pressed already");
    return;
  }
  icons.Set(state.icons);
  order.Set(state.order);
  // Only a press can solve the puzzle; a release never opens the book. For example, presses 11,
  // 16, 9, 23 and 1 build the order 12068577.
  if (press == IconPress::kPressed && state.order == Variables().GetValue("jIconCorrectOrder").Get())
    Variables().GetValue("jRBook").Set(1);
}

void Jungle::IconQuery(const ExternalArguments& words) {
  if (!words.InRange(1, 1, kIconCount)) return;
  const IconState state{Variables().GetValue("jIcons").Get(), Variables().GetValue("jIconOrder").Get()};
  // The answer goes back to the script in "aTemp". When "jRBook" is set, IconLook shows even an
  // unpressed icon as pressed.
  Variables().GetValue("aTemp").Set(IconLook(state, Variables().GetValue("jRBook").Get() != 0, words[1]));
}

void Jungle::CheckIcons() {
  StateValue order = Variables().GetValue("jIconOrder");
  // Only after a fifth press: both variables are cleared and the sound is waited out. "jRBook" is
  // left alone, so a solved book stays open.
  if (!FifthIconPressed(order.Get())) return;
  order.Set(0);
  Variables().GetValue("jIcons").Set(0);
  ForeSoundCommand(FindCardSound("jFiveIcDn"), 255, 0).Run(Services());
  WaitForForegroundSound(Services());
}

void Jungle::ResetIcons() {
  for (const char* variable : {"jRBook", "jIcons", "jIconOrder"}) Variables().GetValue(variable).Set(0);
}

void Jungle::TunnelPictures(int tunnel) {
  ADisplay* display = Display();
  ACard* card = GetCard();
  if (display == nullptr || card == nullptr) return;
  // Bit n-1 stands for icon n. For example, icons 4, 10 and 17 light picture 5 in tunnel 0, and
  // pictures 2 and 9 in tunnel 1.
  const auto icons = static_cast<std::uint32_t>(Variables().GetValue("jIcons").Get());
  // The lock makes all the pictures appear together in one update.
  display->LockUpdate();
  for (const IconPicture& entry : kTunnelPictures[tunnel]) {
    if (entry.icon == 0) continue;
    if ((icons >> (entry.icon - 1) & 1u) != 0) card->ActivatePlst(entry.plst, false);
  }
  display->UnlockUpdate(0);
}

// ---- Beetles and links ----

void Jungle::PlayBeetle(bool theGirlsPool) {
  StateValue beetle = Variables().GetValue("jPlayBeetle");
  // The girl's pool never gets a beetle once "jGirl" is 1.
  if (theGirlsPool && Variables().GetValue("jGirl").Get() == 1) {
    beetle.Set(0);
    return;
  }
  // A 1 in 4 chance: only a draw of 1 out of 1 to 4 shows the beetle.
  const std::int32_t draw = RandomRange(1, 4);
  beetle.Set(draw == 1 ? 1 : 0);
}

void Jungle::LinkTo(std::int16_t stackNumber, std::int32_t globalCardId) {
  ScriptServices& services = Services();
  ForeSoundCommand(0, 255, 0).Run(services);
  // The 3000 sleep is the pause the player sees before the stack changes; the move comes last.
  services.Parser().Sleep(3000);
  GoStackCommand::ByNumber(stackNumber, globalCardId)->Run(services);
}

}  // namespace game
