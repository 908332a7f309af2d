/*
 * Writes every variable a new game starts with into the state manager. It seeds the game's random
 * generator, sets three program-wide values, then sets each stack's table in a fixed order through
 * SetAll. The dome, prison and cover combinations are drawn between the All stack's first five
 * entries and the rest. The combinations are drawn one after another after the seed, so their
 * order decides which draws each one gets.
 */
#include "initial_variables.h"

#include "game_random.h"
#include "prison_combination.h"
#include "settings/ini_file.h"
#include "state/state_mgr.h"
#include "utilities/random_range.h"

namespace game {
namespace {

// A variable's name and the value a new game gives it.
struct Initial {
  const char* name;
  std::int32_t value;
};

// Each stack's variables in the order they are set; those not listed with
// a value start at 0. The All stack's random combinations come between its
// fifth and sixth variables (below).
constexpr Initial kAllBeforeCombinations[] = {
    {"all_book", 0}, {"domeCheck", 0}, {"pLeftPos", 0}, {"pRightPos", 0}, {"pGrulkPos", 0},
};
constexpr Initial kAllAfterCombinations[] = {
    {"playerHasBook", 0}, {"aDorrelBook", 1}, {"aLissanBook", 1},   {"aLissanState", 0}, {"aDoIt", 0},
    {"aVashk", 0},        {"aOva", 0},        {"aPower", 0},        {"aRaw", 0},         {"aCageBook", 0},
    {"aZip", 0},          {"aTrap", 0},       {"returnStackID", 0}, {"aInventory", 1},
};
constexpr Initial kBook[] = {
    {"bBackLock", 0},  {"bBait", 0},      {"bBigBridge", 0},  {"bBirds", 0},    {"bBlrArm", 0}, {"bBlrDoor", 0},
    {"bBlrGrt", 0},    {"bBlrSw", 1},     {"bBlrValve", 1},   {"bBlrWtr", 1},   {"bBook", 0},   {"bBrLever", 0},
    {"bCaveDoor", 0},  {"bcombo", 0},     {"bCPipeGr", 0},    {"bCraterGg", 0}, {"bDome", 0},   {"bDrwr", 0},
    {"bFans", 1},      {"bFMDoor", 0},    {"bFrontLock", 0},  {"bHeat", 1},     {"bIdVlv", 1},  {"bLab", 0},
    {"bLabBackDr", 0}, {"bLabBook", 0},   {"bLabFrontDr", 0}, {"bLabPage", 1},  {"bLever", 0},  {"bMagCar", 1},
    {"bPipDr", 0},     {"bPrs", 0},       {"bStove", 0},      {"bTrap", 0},     {"bValve", 0},  {"bVise", 1},
    {"bYrlak", 0},     {"bYrlakTime", 0}, {"bYtrap", 2},      {"bYtrapped", 0}, {"bLabEye", 0},
};
constexpr Initial kGarden[] = {
    {"gBook", 0},     {"gLissanState", 0},  {"gLissanTime", 0}, {"gDome", 0},      {"gEmagCar", 1}, {"gImageCurr", 1},
    {"gimagemax", 1}, {"gImageRot", 1},     {"gLkBridge", 1},   {"gLkBtns", 0},    {"gLkElev", 0},  {"gLView", 0},
    {"gNmagCar", 1},  {"gNmagRot", 0},      {"gRView", 0},      {"gRViewPos", 2},  {"gScribe", 0},  {"gSubDr", 0},
    {"gSubElev", 0},  {"gGrulk", 0},        {"gGrulkTime", 0},  {"gLViewPos", 0},  {"gPinPos", 1},  {"gPinUp", 0},
    {"gUpMoov", 0},   {"gRViewMPos", 1617}, {"gPinsMPos", 0},   {"gLViewMPos", 0},
};
constexpr Initial kVashks[] = {
    {"oambient", 0},   {"oButton", 0},      {"ocage", 1},        {"oDeskBook", 0},
    {"oVashkPage", 1}, {"oMusicPlayer", 1}, {"oStandDrawer", 0}, {"oStove", 0},
};
constexpr Initial kJungle[] = {
    {"jBeetle", 1},
    {"jBeetlePool", 0},
    {"jBook", 0},
    {"jBridge1", 1},
    {"jBridge2", 0},
    {"jBridge3", 0},
    {"jBridge4", 1},
    {"jBridge5", 0},
    {"jCCB", 0},
    {"jCrg", 1},
    {"jDome", 0},
    {"jDrain", 0},
    {"jGallows", 1},
    {"jGate", 0},
    {"jGirl", 0},
    {"jIcons", 0},
    {"jIconCorrectOrder", 12068577},
    {"jIconOrder", 0},
    {"jLadder", 0},
    {"jLeftPos", 0},
    {"jPeek", 0},
    {"jPlayBeetle", 0},
    {"jPRebel", 0},
    {"jPrisonDr", 0},
    {"jPrisonSecDr", 0},
    {"jrBook", 0},
    {"jRightPos", 0},
    {"jSchoolDr", 0},
    {"jSouthPathDr", 0},
    {"jSub", 0},
    {"jSubDir", 0},
    {"jSubHatch", 0},
    {"jSubSw", 0},
    {"jSollars", 0},
    {"jThroneDr", 0},
    {"jTunnelDr", 0},
    {"jTunnelLamps", 0},
    {"jVillagePeople", 0},
    {"jWarning", 0},
    {"jGrulkPos", 1},
    {"jWMagCar", 0},
    {"jWMouth", 0},
    {"jYMagCar", 0},
    {"jGrulkRam", 0},
    {"jSollarTime", 0},
    {"aTemp", 0},
    {"NewPos", 0},
};
constexpr Initial kPrison[] = {
    {"pBook", 0},      {"pCage", 0}, {"pLissanCheck", 0}, {"pLissanState", 0}, {"pLissanTime", 0}, {"pdome", 0},
    {"pElevCombo", 0}, {"pTemp", 0}, {"elevbtn1", 0},     {"elevbtn2", 0},     {"elevbtn3", 0},
};
constexpr Initial kRebel[] = {{"rRebel", 0}, {"rRebelView", 0}, {"rVillageTime", 0}, {"rTamrek", 0}};
constexpr Initial kTemple[] = {
    {"tBars", 0},        {"tBeetle", 0},       {"tBlue", 0},       {"tBook", 0},      {"tBookValve", 0},
    {"tCage", 0},        {"tCoverCombo", 0},   {"tDL", 1},         {"tDome", 0},      {"tDomeElev", 1},
    {"tDomeElevBtn", 0}, {"tGateBrHandle", 0}, {"tGateBridge", 0}, {"tGateState", 1}, {"tGreen", 0},
    {"tGRIDoor", 0},     {"tGRMDoor", 0},      {"tGRODoor", 0},    {"tGuard", 0},     {"tImageDoor", 0},
    {"tMagCar", 0},      {"tOrange", 0},       {"tRed", 0},        {"tSecDoor", 0},   {"tSubBridge", 0},
    {"tTeleCover", 0},   {"tTeleHandle", 0},   {"tTelePin", 0},    {"tTelescope", 5}, {"tTeleValve", 0},
    {"tTemple", 0},      {"tTempleDoor", 0},   {"tTunnelDoor", 0}, {"tViewer", 0},    {"tViolet", 0},
    {"tWaBrValve", 0},   {"tWaffle", 0},       {"tYellow", 0},     {"theMarble", 0},
};

// Sets the table's variables in table order, so a name listed twice would end with its later
// value.
template <std::size_t N>
void SetAll(AStateMgr& variables, const Initial (&table)[N]) {
  for (const Initial& initial : table) variables.GetValue(initial.name).Set(initial.value);
}

// Draws a bit from low to high (from RandomRange's draws) that is not yet
// in the mask, and adds it.
void AddFreeBit(std::int32_t& mask, std::int32_t low, std::int32_t high) {
  std::int32_t bit = 0;
  // Redraws until the bit is clear, so the range needs a free bit left. DrawDomeCombination never
  // asks a range for more bits than it holds.
  do {
    bit = RandomRange(low, high);
  } while ((mask & (std::int32_t{1} << bit)) != 0);
  mask |= std::int32_t{1} << bit;
}

// The player's volume from the game's settings; 0 when the key or the file
// cannot be read.
std::int32_t UserVolumeSetting() {
  // Any exception from opening the file or reading the key gives 0.
  try {
    // The key is spelled so in the game's settings.
    return AIniFile("velmor.ini").GetInt("Game", "UserVoume");
  } catch (...) {
    return 0;
  }
}

}  // namespace

// Round 0 takes one bit of 1-9, one of 15-23 and one of 10-14; round 1 takes another of 1-9 and of
// 10-14. Draws of 3, 17, 12, 5 and 10 set bits 3, 5, 10, 12 and 17, which is 136232. The highest
// possible bit, 23, keeps the mask positive.
std::int32_t DrawDomeCombination() {
  std::int32_t mask = 0;
  for (int round = 0; round < 2; ++round) {
    AddFreeBit(mask, 1, 9);
    if (round == 0) AddFreeBit(mask, 15, 23);
    AddFreeBit(mask, 10, 14);
  }
  return mask;
}

// Builds the number digit by digit, with the first draw as the highest digit. Draws of 3, 1, 5, 2
// and 4 give 31524, so values lie from 11111 to 55555.
std::int32_t DrawCoverCombination() {
  std::int32_t value = 0;
  for (int digit = 0; digit < 5; ++digit) value = value * 10 + RandomRange(1, 5);
  return value;
}

void SetInitialVariables(AStateMgr& variables) {
  // Seeding comes first so that every draw below follows from this seed.
  SeedGameRandom();
  variables.GetValue("VelmorAmbients").Set(1);
  variables.GetValue("aUserVolume").Set(UserVolumeSetting());
  variables.GetValue("DoingSetupScreens").Set(0);

  SetAll(variables, kAllBeforeCombinations);
  // aDomeCombo, the prison combination and tCorrectOrder are drawn in this order between the two
  // halves of the All table. MakePrisonCombination is handed the state manager itself.
  variables.GetValue("aDomeCombo").Set(DrawDomeCombination());
  MakePrisonCombination(variables);
  variables.GetValue("tCorrectOrder").Set(DrawCoverCombination());
  SetAll(variables, kAllAfterCombinations);
  // The other stacks follow in a fixed order. Garden's table sets gLissanTime to 0, which
  // LissanIdle reads as no visit planned, and gRViewPos to 2.
  SetAll(variables, kBook);
  SetAll(variables, kGarden);
  SetAll(variables, kVashks);
  SetAll(variables, kJungle);
  SetAll(variables, kPrison);
  SetAll(variables, kRebel);
  SetAll(variables, kTemple);
}

}  // namespace game
