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

enum class Jungle::Command : std::int16_t {
  kFlashButton,
  kCheckIcons,
  kDownFromMid,
  kHandleDown,
  kHandleMid,
  kHandleUp,
  kIcon,
  kMidFromUp,
  kMidFromDown,
  kResetIcons,
  kSchoolToy,
  kToggleIcon,
  kUpFromMid,
  kCarriage,
  kSliderMouseDown,
  kSliderMouseWithin,
  kResetSliders,
  kDomeCheck,
  kAlert700,
  kAlert800,
  kAlert1500,
  kSollarIdle600,
  kSollarIdle700,
  kSollarIdle800,
  kSollarIdle1500,
  kPlaySollars600,
  kPlaySollars700,
  kPlaySollars800,
  kPlaySollars1500,
  kLinkToOffice,
  kBeetle,
  kBeetleGirl,
  kTunnel103,
  kTunnel104,
  kTunnel105,
  kTunnel106,
};

namespace {

constexpr std::int32_t kIdleCardIds[Jungle::kIdleCards] = {30678, 31165, 31723, 46794, 166424, 156200};
constexpr std::int32_t kOfficeCardId = 11894;
constexpr std::int32_t kRebelCardId = 3988;

struct NamedCommand {
  const char* name;
  Jungle::Command command;
};

using C = Jungle::Command;

// A group of names sharing their first four characters, in the forms those
// four may take.
struct NameGroup {
  std::array<const char*, 3> prefixes;
  std::array<NamedCommand, 11> names;
};

// clang-format off
const NameGroup kGroups[] = {
    {{"xChe", "xche"}, {{{"xCheckIcons", C::kCheckIcons}}}},
    {{"xDow", "xdow"}, {{{"xDownFromMid", C::kDownFromMid}}}},
    {{"xHan", "xhan"}, {{{"xHandleControlDown", C::kHandleDown}, {"xHandleControlMid", C::kHandleMid},
                         {"xHandleControlUp", C::kHandleUp}}}},
    {{"xIco", "xico"}, {{{"xicon", C::kIcon}}}},
    {{"xMid", "xmid"}, {{{"xMidFromUp", C::kMidFromUp}, {"xMidFromDown", C::kMidFromDown}}}},
    {{"xRes", "xres"}, {{{"xResetIcons", C::kResetIcons}}}},
    {{"xSch", "xsch"}, {{{"xSchool280_PlayGrulk", C::kSchoolToy}}}},
    {{"xTog", "xtog"}, {{{"xToggleicon", C::kToggleIcon}}}},
    {{"xUpF", "xupF", "xupf"}, {{{"xUpFromMid", C::kUpFromMid}}}},
    {{"xVGA", "xvga"}, {{{"xVGA1300_Carriage", C::kCarriage}}}},
    {{"xjDo", "xjdo"}, {{{"xjdome25_slidermd", C::kSliderMouseDown}, {"xjdome25_slidermw", C::kSliderMouseWithin},
                         {"xjdome25_resetsliders", C::kResetSliders}}}},
    {{"xjIs", "xjis"}, {{{"xjIsland3500_DomeCheck", C::kDomeCheck}}}},
    {{"xjLa", "xjla"}, {{{"xjLagoon700_alert", C::kAlert700}, {"xjLagoon800_alert", C::kAlert800},
                         {"xjLagoon1500_alert", C::kAlert1500}, {"xjLagoon600_SollarIdle", C::kSollarIdle600},
                         {"xjLagoon700_SollarIdle", C::kSollarIdle700}, {"xjLagoon800_SollarIdle", C::kSollarIdle800},
                         {"xjLagoon600_PlaySollars", C::kPlaySollars600},
                         {"xjLagoon700_PlaySollars", C::kPlaySollars700},
                         {"xjLagoon800_PlaySollars", C::kPlaySollars800},
                         {"xjLagoon1500_SollarIdle", C::kSollarIdle1500},
                         {"xjLagoon1500_PlaySollars", C::kPlaySollars1500}}}},
    {{"xjLi", "xjli"}, {{{"xjLinktoOffice", C::kLinkToOffice}}}},
    {{"xjPl", "xjpl"}, {{{"xjPlayBeetle_600", C::kBeetle}, {"xjPlayBeetle_950", C::kBeetle},
                         {"xjPlayBeetle_550", C::kBeetle}, {"xjPlayBeetle_1050", C::kBeetle},
                         {"xjPlayBeetle_1450", C::kBeetleGirl}}}},
    {{"xjTu", "xjtu"}, {{{"xjTunnel103_PictFix", C::kTunnel103}, {"xjTunnel104_PictFix", C::kTunnel104},
                         {"xjTunnel105_PictFix", C::kTunnel105}, {"xjTunnel106_PictFix", C::kTunnel106}}}},
};
// clang-format on

// The name's first four characters as they stand: a shorter name is padded
// with zeros, which no form has.
std::array<char, 4> FirstFour(const char* name) {
  std::array<char, 4> four{};
  for (std::size_t i = 0; i < four.size() && name[i] != '\0'; ++i) four[i] = name[i];
  return four;
}

ADisplay* Display() { return ACluster::Get() != nullptr ? ACluster::Get()->GetDisplay() : nullptr; }

// Icon -> PLST entry of each tunnel's pictures.
struct IconPicture {
  std::int16_t icon;
  std::int16_t plst;
};
const std::array<IconPicture, 8> kTunnelPictures[4] = {
    {{{1, 2}, {2, 3}, {3, 4}, {4, 5}, {23, 6}, {24, 7}, {25, 8}}},
    {{{10, 2}, {11, 3}, {12, 4}, {13, 5}, {14, 6}, {15, 7}, {16, 8}, {17, 9}}},
    {{{4, 2}, {5, 3}, {6, 4}, {7, 5}, {8, 6}, {9, 7}, {10, 8}}},
    {{{17, 2}, {18, 3}, {19, 4}, {20, 5}, {21, 6}, {22, 7}, {23, 8}}},
};

}  // namespace

Jungle::Jungle(ScriptServices& services) : FMDStack(services, kJungleDome) {
  for (int i = 0; i < kIdleCards; ++i) idleCards_[i] = IdleCardOf(kIdleCardIds[i]);
}

bool Jungle::Classify(const char* name, Command* command) {
  if (name == nullptr) return false;
  if (CompareNames(name, "xjScpBtn") == 0) {
    *command = Command::kFlashButton;
    return true;
  }
  const std::array<char, 4> four = FirstFour(name);
  for (const NameGroup& group : kGroups) {
    bool formMatches = false;
    for (const char* prefix : group.prefixes)
      if (prefix != nullptr && std::memcmp(prefix, four.data(), four.size()) == 0) formMatches = true;
    if (!formMatches) continue;
    for (const NamedCommand& entry : group.names) {
      if (entry.name != nullptr && CompareNames(name, entry.name) == 0) {
        *command = entry.command;
        return true;
      }
    }
    return false;
  }
  return false;
}

void Jungle::ExternalCommand(std::int16_t nameIndex, std::int16_t argumentCount, const std::int16_t* arguments) {
  const char* name = ExternalName(nameIndex);
  Command command;
  if (!Classify(name, &command)) {
    FMDStack::ExternalCommand(nameIndex, argumentCount, arguments);
    return;
  }
  Run(command, name, argumentCount, arguments);
}

void Jungle::Run(Command command, const char* name, std::int16_t argumentCount, const std::int16_t* arguments) {
  switch (command) {
    case Command::kFlashButton:
    case Command::kSliderMouseDown:
    case Command::kSliderMouseWithin:
    case Command::kResetSliders:
    case Command::kDomeCheck:
      RunDomeCommand(name);
      return;
    case Command::kCheckIcons:
      return CheckIcons();
    case Command::kIcon:
      return IconQuery(name, argumentCount, arguments);
    case Command::kToggleIcon:
      return ToggleIconCommand(name, argumentCount, arguments);
    case Command::kResetIcons:
      return ResetIcons();
    case Command::kTunnel103:
      return TunnelPictures(0);
    case Command::kTunnel104:
      return TunnelPictures(1);
    case Command::kTunnel105:
      return TunnelPictures(2);
    case Command::kTunnel106:
      return TunnelPictures(3);
    case Command::kHandleDown:
      return DragLiftHandle(LiftHandle::kDown);
    case Command::kHandleMid:
      return DragLiftHandle(LiftHandle::kMiddle);
    case Command::kHandleUp:
      return DragLiftHandle(LiftHandle::kUp);
    case Command::kDownFromMid:
      return LiftDownFromMid();
    case Command::kMidFromUp:
      return LiftMidFromUp();
    case Command::kMidFromDown:
      return LiftMidFromDown();
    case Command::kUpFromMid:
      return LiftUpFromMid();
    case Command::kCarriage:
      return Carriage();
    case Command::kSchoolToy:
      return SchoolPlayGrulk();
    case Command::kAlert700:
      return LagoonAlert(700);
    case Command::kAlert800:
      return LagoonAlert(800);
    case Command::kAlert1500:
      return LagoonAlert(1500);
    case Command::kSollarIdle600:
      return SollarIdle(600);
    case Command::kSollarIdle700:
      return SollarIdle(700);
    case Command::kSollarIdle800:
      return SollarIdle(800);
    case Command::kSollarIdle1500:
      return SollarIdle(1500);
    case Command::kPlaySollars600:
      return PlaySollars(600);
    case Command::kPlaySollars700:
      return PlaySollars(700);
    case Command::kPlaySollars800:
      return PlaySollars(800);
    case Command::kPlaySollars1500:
      return PlaySollars(1500);
    case Command::kLinkToOffice:
      return LinkTo(1, kOfficeCardId);
    case Command::kBeetle:
      return PlayBeetle(false);
    case Command::kBeetleGirl:
      return PlayBeetle(true);
  }
}

void Jungle::Idle() {
  if (!IdleReachesIdleCard({idleCards_[0], idleCards_[1], idleCards_[2], idleCards_[3], idleCards_[4], idleCards_[5]}))
    return;
  // On a lagoon card the idle command is queued only once an appearance is
  // due: while a queued command waits for the script thread's turn, the
  // player's clicks find the parser busy and are lost.
  const std::int16_t current = CurrentCardIndex();
  constexpr int kLagoons[4] = {600, 700, 800, 1500};
  for (int i = 0; i < 4; ++i)
    if (current == idleCards_[i] && !SollarAppearanceDue(kLagoons[i])) return;
  RunIdleCommand();
}

void Jungle::RunIdle() {
  const std::int16_t current = CurrentCardIndex();
  if (current < 1) return;
  if (current == idleCards_[0]) SollarIdle(600);
  else if (current == idleCards_[1]) SollarIdle(700);
  else if (current == idleCards_[2]) SollarIdle(800);
  else if (current == idleCards_[3]) SollarIdle(1500);
  else if (current == idleCards_[4]) LinkTo(3, kRebelCardId);
  else if (current == idleCards_[5]) LinkTo(1, kOfficeCardId);
}

// ---- The icon puzzle ----

void Jungle::ToggleIconCommand(const char* name, std::int16_t argumentCount, const std::int16_t* arguments) {
  const ExternalArguments words(name, argumentCount, arguments);
  if (!words.InRange(1, 1, kIconCount)) return;
  StateValue icons = Variables().GetValue("jIcons");
  StateValue order = Variables().GetValue("jIconOrder");
  IconState state{icons.Get(), order.Get()};
  const IconPress press = ToggleIcon(state, words[1]);
  if (press == IconPress::kRefused) {
    ReportError(name, words[1], "five icons are pressed already");
    return;
  }
  icons.Set(state.icons);
  order.Set(state.order);
  if (press == IconPress::kPressed && state.order == Variables().GetValue("jIconCorrectOrder").Get())
    Variables().GetValue("jRBook").Set(1);
}

void Jungle::IconQuery(const char* name, std::int16_t argumentCount, const std::int16_t* arguments) {
  const ExternalArguments words(name, argumentCount, arguments);
  if (!words.InRange(1, 1, kIconCount)) return;
  const IconState state{Variables().GetValue("jIcons").Get(), Variables().GetValue("jIconOrder").Get()};
  Variables().GetValue("aTemp").Set(IconLook(state, Variables().GetValue("jRBook").Get() != 0, words[1]));
}

void Jungle::CheckIcons() {
  StateValue order = Variables().GetValue("jIconOrder");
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
  const auto icons = static_cast<std::uint32_t>(Variables().GetValue("jIcons").Get());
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
  if (theGirlsPool && Variables().GetValue("jGirl").Get() == 1) {
    beetle.Set(0);
    return;
  }
  const std::int32_t draw = RandomRange(1, 4);
  beetle.Set(draw == 1 ? 1 : 0);
}

void Jungle::LinkTo(std::int16_t stackNumber, std::int32_t globalCardId) {
  ScriptServices& services = Services();
  ForeSoundCommand(0, 255, 0).Run(services);
  services.Parser().Sleep(3000);
  GoStackCommand::ByNumber(stackNumber, globalCardId)->Run(services);
}

}  // namespace game
