// ACluster: the game's root object, a window item over the view on the main
// controller's first page. It owns the display, the command parser, the
// game's variables, the cursor manager and the current stack (and, as they
// arrive, the sounds, movies, inventory strip and console), takes every
// mouse and key message of the view, and drives game time with its own
// tick, re-armed 25 ms after each one is handled. It is the hub of the
// services scripts reach, handing out one per subsystem.
#pragma once

#include <cstdint>
#include <memory>

#include "cluster/card_cursors.h"
#include "cluster/cluster_media.h"
#include "cluster/cluster_movies.h"
#include "cluster/cluster_navigation.h"
#include "cluster/cluster_sounds.h"
#include "cluster/cluster_state.h"
#include "cluster/console.h"
#include "cluster/console_key_detector.h"
#include "cluster/display_pictures.h"
#include "cluster/inventory_strip.h"
#include "cursors/cursor_manager.h"
#include "display/display_hooks.h"
#include "items/window_item.h"
#include "script/script_services.h"

class TMenuBar;

namespace game {

class ACommandParser;
class AInventory;
class ADisplay;
class AMainController;
class AStack;
class AStateMgr;

// The window item's command id.
inline constexpr std::int16_t kClusterCommand = 131;
inline constexpr std::uint32_t kGameTickMs = 25;
// The inventory strip under the view.
inline constexpr Rect kInventoryRect{0, 392, 608, 436};

class ACluster : public TWindowItem, public ScriptServices, private DisplayHooks {
 public:
  // The cluster singleton is this one until it is deleted.
  ACluster(TEntity* parent, AMainController& controller);
  ~ACluster() override;
  ACluster(const ACluster&) = delete;
  ACluster& operator=(const ACluster&) = delete;

  static ACluster* Get();

  using TWindowItem::Init;
  // Covers the frame (the view and the strip below it), makes the display,
  // the sounds, the parser, the movies, the variables and the inventory
  // strip, then starts the tick. 1 (reported at "ACluster::Init", save when
  // the movie layer does not start) on failure, with what was made so far
  // kept.
  std::int16_t Init(const Rect& frameRect, const Rect& viewRect);

  std::int16_t HandleMessage(TMessage* message) override;
  // The whole view is the cluster's.
  TEntity* HitTest(const Point*) override { return this; }

  // Replaces the current stack with the controller's stack of that number or
  // name; the new stack has no card yet. 0 loaded (or already the current
  // stack, which stays as it is), 1 not: the old stack is gone then. With
  // abort the parser's lists are stopped first.
  std::int16_t LoadStack(std::int16_t number, bool abort);
  std::int16_t LoadStack(const char* name, bool abort);
  // Stops the ambient sounds and the movies and deletes the stack (its card
  // closes); with abort the parser's lists are stopped first.
  void UnloadStack(bool abort);
  // Stops the scripts as every teardown does: the movies are closed, then
  // the parser's lists are aborted. Closed first, a movie a script plays to
  // its end ends its wait by itself; the abort ends any other wait.
  void AbortScripts();

  // 0 when the console took the key.
  std::int16_t ConsoleKey(TMessage* message);
  // A new console in place of any open one; and closing it.
  void OpenConsole();
  void CloseConsole();
  AConsole* GetConsole() const { return console_.get(); }
  bool IsConsoleEnabled() const { return consoleEnabled_; }
  const ConsoleKeyDetector& GetConsoleKeyDetector() const { return keyDetector_; }
  // The pair the key sequence must leave (the game's unless a test says).
  void SetConsoleKeyMatch(ConsoleKeyDetector::Match match) { keyDetector_ = ConsoleKeyDetector(match); }
  std::int16_t ToggleImpatientMode();

  AStack* GetStack() const { return stack_.get(); }
  ADisplay* GetDisplay() const { return display_.get(); }
  ACommandParser* GetParser() const { return parser_.get(); }
  AStateMgr* GetStateMgr() const { return state_.GetManager(); }
  // A new game's or a loaded game's variables take the place of the old.
  void ReplaceStateMgr(std::unique_ptr<AStateMgr> state) { state_.Replace(std::move(state)); }
  // The same, handing back the variables that were in use.
  std::unique_ptr<AStateMgr> ExchangeStateMgr(std::unique_ptr<AStateMgr> state) {
    return state_.Exchange(std::move(state));
  }
  ACursorManager& GetCursorManager() { return cursors_; }
  Point GetMousePoint() const { return mousePoint_; }
  std::int16_t GetMovieInterrupt() const { return movieInterrupt_; }
  // Every this many ticks the cooperative threads get a forced turn, as the
  // settings give it at Init; the tick count starts again from 0.
  void SetMovieInterrupt(std::int16_t ticks) {
    movieInterrupt_ = ticks;
    tickCount_ = 0;
  }
  // Ticks handled since Init.
  std::uint32_t GetTicksHandled() const { return ticksHandled_; }

  // The strip that looks at the view's input first; null for none.
  void SetInventory(std::unique_ptr<InventoryStrip> inventory) { inventory_ = std::move(inventory); }
  InventoryStrip* GetInventory() const { return inventory_.get(); }
  // The game's own inventory, when that is the strip.
  AInventory* GetItemInventory() const;
  // The game's sounds; their manager is made at Init.
  ClusterSounds& GetSounds() { return sounds_; }
  // The game's movies; their manager is made at Init.
  ClusterMovies& GetMovies() { return movies_; }

  // ---- ScriptServices ----
  ACommandParser& Parser() override { return *parser_; }
  NavigationServices& Navigation() override { return navigation_; }
  PictureServices& Pictures() override { return pictures_; }
  SoundServices& Sounds() override { return sounds_; }
  MovieServices& Movies() override { return movies_; }
  CursorServices& Cursors() override { return cursorServices_; }
  StateServices& State() override { return state_; }
  // The tick's media step: sounds and movies a script waits for are opened
  // here, so that a main-thread abort of that script can let it finish.
  void MainThreadTurn() override;
  // What the other threads wait for the main thread to open (movies, the
  // sounds of a set, the foreground sound), opened now instead of at the
  // next tick; whether there was any.
  bool OpenWaitedFor();

 private:
  void Tick();
  // Reports the failure of Init at its place; 1.
  std::int16_t InitFailed(std::int32_t code, const char* message);

  // Mouse moves: the arrow outside the view, the card's cursor again inside.
  void TrackPointer(Point point);
  std::int16_t RouteInput(TMessage* message);
  // The stack the controller makes, kept as current; 1 when there is none.
  template <class Make>
  std::int16_t MakeStack(const char* place, Make make);
  bool IsCurrentStack(const char* name) const;
  TMenuBar* MenuBar() const;

  // ---- DisplayHooks ----
  void RunDisplayScripts() override;
  void HideAllMovies() override { movies_.HideAllMovies(); }
  GfxRegion MovieRegion() override { return movies_.MovieRegion(); }
  void StartDeferredForeground() override { sounds_.StartDeferredForeground(); }
  void ActivateFirstWater() override;

  AMainController& controller_;
  std::unique_ptr<AStack> stack_;
  std::unique_ptr<ADisplay> display_;
  std::unique_ptr<ACommandParser> parser_;
  std::unique_ptr<InventoryStrip> inventory_;
  std::unique_ptr<AConsole> console_;
  ACursorManager cursors_;
  ClusterNavigation navigation_{*this};
  DisplayPictures pictures_;
  CardCursors cursorServices_;
  ClusterState state_;
  ClusterSounds sounds_;
  ClusterMovies movies_{*this};
  ClusterMedia media_{movies_, sounds_};
  Point mousePoint_{-1, -1};
  std::int16_t impatientMode_ = 0;
  std::int16_t movieInterrupt_ = 0;
  std::int16_t tickCount_ = 0;
  std::uint32_t ticksHandled_ = 0;
  ConsoleKeyDetector keyDetector_;
  bool consoleEnabled_ = false;
};

namespace test_hooks {

// From now on what a thread waits for the main thread to open is opened by
// the tick's poll alone, as when input comes on every pass and the run
// loop has no idle pass; false as the program runs.
void OpenWaitedForOnlyOnTheTick(bool onlyOnTheTick);

}  // namespace test_hooks

}  // namespace game
