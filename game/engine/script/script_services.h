// What a running script reaches outside the command classes: the parser and
// the state manager, and, through the calls below, the current stack and
// card, the display, cursors, sounds and movies. The cluster implements it
// for the game; tests implement it to record the calls.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "carddata/card_lists.h"
#include "carddata/card_record.h"
#include "carddata/sound_set.h"

namespace game {

class ACommand;
class ACommandParser;
class ANameList;
class AStateMgr;

// The five NAME lists of a stack, by resource id.
enum class NameListKind : std::uint16_t {
  kCards = 1,
  kHotspots = 2,
  kExternalCommands = 3,
  kVariables = 4,
  kStacks = 5,
};

// The whole card view.
inline constexpr Rect kViewRect{0, 0, 608, 392};

struct ScrollRequest {
  std::int16_t bitmapId = 0;
  Rect source;
  Rect destination;
  std::int16_t step = 0;  // +1 or -1
  std::int16_t start = 0;
  std::int16_t end = 0;
  std::int16_t vertical = 0;
  std::int16_t delay = 0;
};

class ScriptServices {
 public:
  virtual ~ScriptServices() = default;

  virtual ACommandParser& Parser() = 0;
  virtual AStateMgr& State() = 0;
  // The current stack's list, null when there is no stack.
  virtual const ANameList* StackNames(NameListKind kind) = 0;

  // ---- Stacks and cards ----
  // The current stack's LoadCard: 0 deletes the card and loads none.
  virtual std::int16_t LoadCard(std::int16_t cardIndex) = 0;
  // 0 when the stack was loaded (the parser is not aborted).
  virtual std::int16_t LoadStack(const char* name) = 0;
  virtual std::int16_t LoadStackByNumber(std::int16_t number) = 0;
  // The current stack's card index for a global card ID, -1 when unknown.
  virtual std::int32_t RemapIDToIndex(std::int32_t globalId) = 0;
  virtual void ExternalCommand(std::int16_t nameIndex, std::int16_t argumentCount, const std::int16_t* arguments) = 0;
  // Opens the current card again (load scripts, default lists, zip
  // hotspots, open scripts).
  virtual void RefreshCard() = 0;
  // The current card's lists, null when there is no card.
  virtual const CardLists* CurrentCardLists() = 0;
  // The card's first hotspot with that blst id, when there is one.
  virtual void EnableHotspot(std::uint16_t blstId, bool enable) = 0;
  // The NAME 2 index of the hotspot under the pointer, -1 when none.
  virtual std::int16_t HoveredHotspotNameIndex() = 0;
  // The card index the main controller's zip list gives for a hotspot name.
  virtual std::optional<std::int16_t> FindZipCard(const char* hotspotName) = 0;
  // The engine-wide flags a card's open tests after its load scripts.
  virtual void MarkPictureActivated() = 0;
  virtual void MarkSoundActivated() = 0;
  // Adds a zip destination (a card's name and index) to the main
  // controller's zip list, where FindZipCard finds it.
  virtual void AddZipDestination(const char* cardName, std::int16_t cardIndex) = 0;
  // The last point the pointer was seen at in the view, (-1, -1) before any.
  virtual Point CurrentMousePoint() { return Point{-1, -1}; }

  // ---- Display ----
  virtual void DrawBitmap(std::int16_t bitmapId) = 0;
  virtual void DrawBitmapRect(std::int16_t bitmapId, const Rect& rect) = 0;
  virtual void ScrollBitmap(const ScrollRequest& request) = 0;
  virtual void QueueEffect(std::int16_t code, const Rect& rect) = 0;
  virtual void LockUpdate() = 0;
  // True when this unlock flushed the display (the outermost unlock does:
  // update scripts, transitions, the copy to the screen). A forced unlock
  // drops every lock and flushes.
  virtual bool UnlockUpdate(bool force) = 0;
  virtual void MakeWater(std::int16_t sfxeId, std::int16_t type) = 0;
  // A card that goes away takes its water and ambient animation with it.
  virtual void ClearWater() = 0;
  virtual void ClearEverglades() = 0;
  // One step of the water and ambient animations.
  virtual void StepAmbientEffects() = 0;

  // ---- Cursors ----
  virtual void CursorClear() = 0;
  virtual void CursorSet(std::int16_t cursorId) = 0;

  // ---- Sounds ----
  virtual void PlaySoundSet(const SoundSet& set) = 0;
  virtual void PlayForeground(std::int16_t soundId, std::int16_t volume, std::int16_t deferred) = 0;
  virtual void StopAllSounds() = 0;
  virtual void StopForeground() = 0;
  virtual void StopBackground(std::int16_t fade) = 0;

  // ---- Movies, by movie code ----
  virtual void CloseAllMovies() = 0;
  // The frames of the movies shown are kept in the card picture, for a
  // card opened again over itself.
  virtual void CaptureAllMovies() = 0;
  // The card's movies go with the card.
  virtual void ReleaseAllMovies() = 0;
  virtual void HideAllMovies() = 0;
  virtual void HideMovie(std::int16_t code) = 0;
  virtual void ShowMovie(std::int16_t code) = 0;
  virtual void SetMovieRate(std::int16_t code, std::int16_t rate) = 0;
  // Rate 1, no loop, shown, played to its end before returning.
  virtual void PlayMovieToEnd(std::int16_t code) = 0;
  // Shown and started.
  virtual void PlayMovie(std::int16_t code) = 0;
  virtual void StopMovie(std::int16_t code) = 0;
  // Prepares the slot of setup.movieCode; nothing starts.
  virtual void SetUpMovie(const MovieSetup& setup) = 0;
  // Opens the slot (waiting for the open), shows and starts it.
  virtual void OpenAndPlayMovie(std::int16_t code) = 0;
  // Runs the command when the movie reaches the time (1/600 s).
  virtual void SetMovieCue(std::int16_t code, std::int32_t time, std::unique_ptr<ACommand> command) = 0;

  // ---- Waiting ----
  // One turn of the main thread's periodic work (the cluster's tick: media
  // opens and polls), for a main-thread caller that waits for the parser.
  virtual void MainThreadTurn() {}
};

}  // namespace game
