// The console's words and its help text.
#include <strings.h>

#include <string>
#include <vector>

#include "cluster/console_words.h"

namespace game {
namespace {

// The argument kinds per position are 0 for a number and 1 for a text; unused positions stay 0.
constexpr std::array<std::int16_t, 4> kNone{};
constexpr std::array<std::int16_t, 4> kOneNumber{0};
constexpr std::array<std::int16_t, 4> kOneText{1};
constexpr std::array<std::int16_t, 4> kTextThenNumber{1, 0};

// Entries are searched in this order before the picture words, without regard to case. required
// and optional count the arguments: "gs" needs a stack name and may take a card number.
constexpr ConsoleWord kWords[] = {
    {"g", kConsoleGoto, 1, 0, kOneNumber},
    {"gc", kConsoleGotoId, 1, 0, kOneNumber},
    {"gs", kConsoleGoStack, 1, 1, kTextThenNumber},
    {"get", kConsoleGet, 1, 0, kOneText},
    {"set", kConsoleSet, 2, 0, kTextThenNumber},
    {"undo", kConsoleUndo, 0, 0, kNone},
    {"enable", kConsoleEnable, 1, 0, kOneNumber},
    {"disable", kConsoleDisable, 1, 0, kOneNumber},
    {"unvisit", kConsoleUnvisit, 0, 0, kNone},
    {"p", kConsolePurge, 0, 0, kNone},
    {"c", kConsoleCompact, 0, 0, kNone},
    {"pc", kConsolePurgeCompact, 0, 0, kNone},
    {"mem", kConsoleMemory, 0, 0, kNone},
    {"free", kConsoleFree, 0, 0, kNone},
    {"debug", kConsoleDebug, 0, 0, kNone},
    {"hs", kConsoleHotspots, 0, 0, kNone},
    {"autosave", kConsoleAutosave, 0, 0, kNone},
    {"dump", kConsoleDump, 0, 0, kNone},
    {"ipmm", kConsoleImpatient, 0, 0, kNone},
    {"zip", kConsoleZip, 1, 0, kOneNumber},
    {"pleh", kConsoleHelp, 0, 0, kNone},
};

// The picture words: "pic1" to "pic42", then "pics" for all of them.
struct PictureWords {
  // names is filled completely before any pointer is taken into it. Growing the vector can move
  // short strings and leave their c_str() pointers dangling.
  std::vector<std::string> names;
  std::vector<ConsoleWord> words;
  PictureWords() {
    // One name is made per code, from the first picture code through the all-pictures code. The
    // last is "pics"; the others are "pic" plus the offset plus one, so the first picture code
    // gives "pic1".
    for (std::int16_t code = kConsoleFirstPicture; code <= kConsoleAllPictures; ++code)
      names.push_back(code == kConsoleAllPictures ? "pics" : "pic" + std::to_string(code - kConsoleFirstPicture + 1));
    for (std::size_t i = 0; i < names.size(); ++i)
      words.push_back({names[i].c_str(), static_cast<std::int16_t>(kConsoleFirstPicture + i), 0, 0, kNone});
  }
};

constexpr const char* kHelp[] = {
    "g <id>              * goto",
    "gc <id>             * gototolvar",
    "gs <stack> [<id>]   * goes to the specified stack, card id optional",
    "get <state>         * gets the value of a variable",
    "set <state> <value> * sets the value of a variable",
    "undo                * undoes actions on cur card (autosave must be enabled)",
    "enable <hotspotID>  * enables a hotspot",
    "disable <hotspotID> * disables a hotspot",
    "p                   * purges all purgeable blocks",
    "c                   * compacts entire heap",
    "pc                  * purges, then compacts",
    "mem                 * returns total free memory (physical + virtual)",
    "free                * returns physial free memory (excludes virtual)",
    "debug               * toggles on-screen debug info",
    "hs                  * toggles showing hotspots",
    "autosave            * toggles autosave-every-card feature",
    "dump                * copies the current screen to a bitmap file",
    "ipmm                * toggles impatient PM mode",
    "help                * how you got here",
    "That's all, folks!",
};

}  // namespace

const ConsoleWord* FindConsoleWord(const char* word) {
  for (const ConsoleWord& entry : kWords)
    if (strcasecmp(entry.word, word) == 0) return &entry;
  // The picture words are built once, on the first lookup that misses the fixed table, and live
  // for the rest of the program.
  static const PictureWords pictures;
  for (const ConsoleWord& entry : pictures.words)
    if (strcasecmp(entry.word, word) == 0) return &entry;
  // Returns null for an unknown word, including an empty one.
  return nullptr;
}

// The span views a static array, so its lines stay valid for the program's run.
std::span<const char* const> ConsoleHelpLines() { return kHelp; }

}  // namespace game
