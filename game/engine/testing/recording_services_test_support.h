// Script services for tests: a real state manager, stack name lists and
// card lists the test fills, and every call that would reach the stack,
// the display, cursors, sounds or movies written to one log as a line of
// text, so that a test reads the order of calls across the services.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "card/card_open_flags.h"
#include "carddata/card_lists.h"
#include "names/name_list.h"
#include "parser/command_parser.h"
#include "script/command.h"
#include "script/script_services.h"
#include "state/state_mgr.h"

namespace game::test_support {

// One object implements all seven service interfaces, and each accessor returns the object itself,
// so a command reaching any service writes to the same log. Queries such as stack names, card
// lists, hotspots, zip cards and ID remaps are answered from public fields the test fills. Calls
// that would have an effect append one line, the call's name followed by its numbers. Optional
// hooks run inside some calls, after their line is logged, so whatever a hook logs comes next.
// Variables go to a real state manager and are never logged.
class RecordingServices : public ScriptServices,
                          public NavigationServices,
                          public PictureServices,
                          public SoundServices,
                          public MovieServices,
                          public CursorServices,
                          public StateServices {
 public:
  // parser_ is declared after every other member, so all of them already exist when the parser is
  // built with this object.
  RecordingServices() : parser_(std::make_unique<ACommandParser>(*this)) {}

  // ---- What the test sets up ----
  ANameList& Names(NameListKind kind) { return names_[static_cast<int>(kind) - 1]; }
  // Each name is appended, in the order given, to the list that Names picks for the kind.
  void AddNames(NameListKind kind, std::initializer_list<const char*> names) {
    for (const char* name : names) Names(kind).Add(name);
  }
  // CurrentCardLists hands these out while hasCard is true.
  CardLists lists;
  // When false, CurrentCardLists returns null.
  bool hasCard = true;
  // When false, StackNames returns null for every kind.
  bool hasStack = true;
  // LoadStack and LoadStackByNumber both return this after logging.
  std::int16_t loadStackResult = 0;
  // RemapIDToIndex gives -1 for an ID that is not a key here.
  std::map<std::int32_t, std::int32_t> remap;  // global ID -> card index
  // HoveredHotspotNameIndex returns this unchanged.
  std::int16_t hoveredHotspot = -1;
  // FindZipCard looks names up by exact match, and AddZipDestination adds to it. Because emplace
  // keeps an existing entry, the first index stored for a name stays.
  std::map<std::string, std::int16_t> zipList;
  std::function<void()> onRefresh;
  std::function<void()> onMainThreadTurn;
  // The hook receives the index after the call is logged. LoadCard returns 0 whether or not a hook
  // is set.
  std::function<void(std::int16_t)> onLoadCard;
  // Runs after the unlock line is logged and before unlockFlushes is returned.
  std::function<void()> onUnlock;
  bool unlockFlushes = true;
  // Owns the command from the latest SetMovieCue. Each later cue destroys the previous command,
  // and a null cue also clears this.
  std::unique_ptr<ACommand> lastCue;

  // ---- What the test reads ----
  std::vector<std::string> log;
  // MainThreadTurn only counts; it writes no log line.
  int mainThreadTurns = 0;
  // Each MarkPictureActivated also forwards to card_open, so that flag is still raised.
  int pictureActivated = 0;
  int soundActivated = 0;
  // Holds a copy of each set in call order. The log line keeps only the set's count and volume
  // scale.
  std::vector<SoundSet> soundSets;

  // ---- ScriptServices ----
  ACommandParser& Parser() override { return *parser_; }
  // Every accessor in this group returns this same object.
  NavigationServices& Navigation() override { return *this; }
  PictureServices& Pictures() override { return *this; }
  SoundServices& Sounds() override { return *this; }
  MovieServices& Movies() override { return *this; }
  CursorServices& Cursors() override { return *this; }
  StateServices& State() override { return *this; }

  // ---- StateServices ----
  AStateMgr& Variables() override { return state_; }

  // ---- NavigationServices ----
  const ANameList* StackNames(NameListKind kind) override { return hasStack ? &Names(kind) : nullptr; }
  std::int16_t LoadCard(std::int16_t cardIndex) override {
    Log("LoadCard", {cardIndex});
    if (onLoadCard) onLoadCard(cardIndex);
    return 0;
  }
  // Unlike the numeric lines, the stack's name is appended as text, for example "LoadStack main".
  std::int16_t LoadStack(const char* name) override {
    log.push_back(std::string("LoadStack ") + name);
    return loadStackResult;
  }
  std::int16_t LoadStackByNumber(std::int16_t number) override {
    Log("LoadStackByNumber", {number});
    return loadStackResult;
  }
  std::int32_t RemapIDToIndex(std::int32_t globalId) override {
    const auto found = remap.find(globalId);
    return found == remap.end() ? -1 : found->second;
  }
  // Logs the name index, the count, then count arguments. For example, index 3 with arguments 7
  // and 9 gives "ExternalCommand 3 2 7 9". A count of zero or less logs no arguments.
  void ExternalCommand(std::int16_t nameIndex, std::int16_t count, const std::int16_t* arguments) override {
    std::vector<std::int32_t> words{nameIndex, count};
    for (std::int16_t i = 0; i < count; ++i) words.push_back(arguments[i]);
    Log("ExternalCommand", words);
  }
  void RefreshCard() override {
    log.push_back("RefreshCard");
    if (onRefresh) onRefresh();
  }
  const CardLists* CurrentCardLists() override { return hasCard ? &lists : nullptr; }
  // The two states log under different names, for example "DisableHotspot 4".
  void EnableHotspot(std::uint16_t blstId, bool enable) override {
    Log(enable ? "EnableHotspot" : "DisableHotspot", {blstId});
  }
  std::int16_t HoveredHotspotNameIndex() override { return hoveredHotspot; }
  std::optional<std::int16_t> FindZipCard(const char* hotspotName) override {
    const auto found = zipList.find(hotspotName);
    if (found == zipList.end()) return std::nullopt;
    return found->second;
  }
  void MarkPictureActivated() override {
    ++pictureActivated;
    card_open::MarkPictureActivated();
  }
  void MarkSoundActivated() override {
    ++soundActivated;
    card_open::MarkSoundActivated();
  }
  void AddZipDestination(const char* cardName, std::int16_t cardIndex) override {
    zipList.emplace(cardName, cardIndex);
  }

  // ---- PictureServices ----
  void DrawBitmap(std::int16_t id) override { Log("DrawBitmap", {id}); }
  // Logs the id, then the rectangle's left, top, right and bottom.
  void DrawBitmapRect(std::int16_t id, const Rect& r) override {
    Log("DrawBitmapRect", {id, r.left, r.top, r.right, r.bottom});
  }
  // Logs fourteen numbers: bitmap id, source rectangle, destination rectangle, step, start, end,
  // vertical and delay.
  void ScrollBitmap(const ScrollRequest& s) override {
    Log("ScrollBitmap", {s.bitmapId, s.source.left, s.source.top, s.source.right, s.source.bottom,
                         s.destination.left, s.destination.top, s.destination.right, s.destination.bottom, s.step,
                         s.start, s.end, s.vertical, s.delay});
  }
  void QueueEffect(std::int16_t code, const Rect& r) override {
    Log("QueueEffect", {code, r.left, r.top, r.right, r.bottom});
  }
  void LockUpdate() override { log.push_back("LockUpdate"); }
  // A forced unlock is logged as "UnlockUpdate forced".
  bool UnlockUpdate(bool force) override {
    log.push_back(force ? "UnlockUpdate forced" : "UnlockUpdate");
    if (onUnlock) onUnlock();
    return unlockFlushes;
  }
  void MakeWater(std::int16_t id, std::int16_t type) override { Log("MakeWater", {id, type}); }
  void ClearWater() override { log.push_back("ClearWater"); }
  void ClearEverglades() override { log.push_back("ClearEverglades"); }
  void StepAmbientEffects() override { log.push_back("StepAmbientEffects"); }
  void MakeEverglades(std::int16_t kind, std::int16_t n) override { Log("MakeEverglades", {kind, n}); }
  // Each flag is logged as 1 or 0.
  void DrawDebugOverlay(bool cardInfo, bool hotspotBoxes) override {
    Log("DrawDebugOverlay", {cardInfo ? 1 : 0, hotspotBoxes ? 1 : 0});
  }

  // ---- CursorServices ----
  void CursorClear() override { log.push_back("CursorClear"); }
  void CursorSet(std::int16_t id) override { Log("CursorSet", {id}); }

  // ---- SoundServices ----
  void PlaySoundSet(const SoundSet& set) override {
    soundSets.push_back(set);
    Log("PlaySoundSet", {static_cast<std::int32_t>(set.Count()), set.volumeScale});
  }
  void PlayForeground(std::int16_t id, std::int16_t volume, std::int16_t deferred) override {
    Log("PlayForeground", {id, volume, deferred});
  }
  void StopAllSounds() override { log.push_back("StopAllSounds"); }
  void StopForeground() override { log.push_back("StopForeground"); }
  void StopBackground(std::int16_t fade) override { Log("StopBackground", {fade}); }

  // ---- MovieServices ----
  void CloseAllMovies() override { log.push_back("CloseAllMovies"); }
  void CaptureAllMovies() override { log.push_back("CaptureAllMovies"); }
  void ReleaseAllMovies() override { log.push_back("ReleaseAllMovies"); }
  void HideAllMovies() override { log.push_back("HideAllMovies"); }
  void HideMovie(std::int16_t code) override { Log("HideMovie", {code}); }
  void ShowMovie(std::int16_t code) override { Log("ShowMovie", {code}); }
  void SetMovieRate(std::int16_t code, std::int16_t rate) override { Log("SetMovieRate", {code, rate}); }
  void PlayMovieToEnd(std::int16_t code) override { Log("PlayMovieToEnd", {code}); }
  void PlayMovie(std::int16_t code) override { Log("PlayMovie", {code}); }
  void StopMovie(std::int16_t code) override { Log("StopMovie", {code}); }
  // The range end is logged through EffectiveRangeEnd rather than as a stored field.
  void SetUpMovie(const MovieSetup& s) override {
    Log("SetUpMovie", {s.movieId, s.movieCode, s.left, s.top, s.rangeStart, s.time, s.EffectiveRangeEnd(), s.loop,
                       s.volume, s.rate});
  }
  void OpenAndPlayMovie(std::int16_t code) override { Log("OpenAndPlayMovie", {code}); }
  // The third number is 1 when a command came and 0 when it was null.
  void SetMovieCue(std::int16_t code, std::int32_t time, std::unique_ptr<ACommand> command) override {
    Log("SetMovieCue", {code, time, command != nullptr ? 1 : 0});
    lastCue = std::move(command);
  }
  void MainThreadTurn() override {
    ++mainThreadTurns;
    if (onMainThreadTurn) onMainThreadTurn();
  }

  // The log as one text, lines joined with "; ".
  std::string LogText() const {
    // An empty log gives an empty string. The lines "LockUpdate" and "DrawBitmap 5" give
    // "LockUpdate; DrawBitmap 5".
    std::string text;
    for (const std::string& line : log) text += (text.empty() ? "" : "; ") + line;
    return text;
  }

 private:
  void Log(const char* what, std::initializer_list<std::int32_t> words) { Log(what, std::vector<std::int32_t>(words)); }
  // Each number is appended in decimal after a space, so ("CursorSet", {-1}) gives "CursorSet -1".
  void Log(const char* what, const std::vector<std::int32_t>& words) {
    std::string line = what;
    for (std::int32_t word : words) line += " " + std::to_string(word);
    log.push_back(line);
  }

  // A real manager, so variable reads and writes behave as in the game and leave no log lines.
  AStateMgr state_;
  // Indexed by the name-list kind minus one, so only kinds 1 to 5 have a list.
  ANameList names_[5];
  std::unique_ptr<ACommandParser> parser_;
};

}  // namespace game::test_support
