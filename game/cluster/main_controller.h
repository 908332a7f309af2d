// AMainController: the game's main controller. It makes the frame window and
// the view's pages, creates the cluster, keeps the game-changed flag and the
// zip list, pauses and resumes the movies and ambient sounds as the program
// is deactivated and activated, and ends the game. The concrete game
// controller fills in the game's own operations: its stacks by number and
// by name, what follows a loaded game, the offer to save.
#pragma once

#include <cstdint>

#include "cluster/zip_list.h"
#include "controllers/main_controller.h"
#include "gfx/rect.h"

class TPage;
class TWindow;

namespace game {

class ACluster;
class AStack;

// The answers of the offer to save the changes of the game.
inline constexpr std::int16_t kSaveCancelled = 2;
inline constexpr std::int16_t kSaveDone = 6;
inline constexpr std::int16_t kSaveDeclined = 7;

class AMainController : public TMController {
 public:
  AMainController(const Rect& frameRect, const Rect& viewRect);
  // Tells the variables no one keeps the flag any more.
  ~AMainController() override;

  using TMController::Init;
  // Two reserved system colours, the framework's start and the main window.
  // 1 on failure (reported).
  std::int16_t Init(std::int32_t id) override;
  // The pages (the third only with MMX), the cluster and the zip list.
  // 1 on failure (reported).
  std::int16_t InitCluster();
  std::int16_t HandleMessage(TMessage* message) override;
  // After the cooperative threads' turn on an idle pass: what a script
  // waits for the main thread to open is opened now, and the threads have
  // another turn, so the script goes on in this pass wherever it falls
  // between the cluster's ticks.
  void OnNullEvent() override;

  // Ends the game: once the player allowed it (CanQuit), the movies close,
  // the parser stops, the stack goes and the application quits. A refusal
  // leaves the game running as it was.
  virtual void ShutDown();

  // ---- What the game controller fills in ----
  virtual AStack* MakeStack(std::int16_t number);
  virtual AStack* MakeStack(const char* name);
  // The stack's name for its number, null when there is none.
  virtual const char* StackName(std::int16_t number);
  // The stack's number for its name, 0 when there is none.
  virtual std::int16_t StackID(const char* name);
  virtual void DoAfterLoadGame();
  // Offers to save a changed game: kSaveCancelled, kSaveDone or
  // kSaveDeclined. With ask 0 it saves without asking where it can.
  virtual std::int16_t OfferToSaveChanges(std::int16_t ask);

  std::int16_t IsGameChanged() const { return gameChanged_; }
  void SetGameChanged(std::int16_t changed) {
    gameChanged_ = changed;
    cleanGamePending_ = 0;
  }
  // A new game's own start (its stack's first variables, the go-to to its
  // entry card and that card's scripts) is no change of the player's: until
  // the clean-game command posted after it runs, the variables' change
  // marks are not kept, so that a quit or the session's end meanwhile does
  // not ask to save a game nobody played. Any direct setting of the flag
  // ends the wait.
  void ExpectCleanGame() {
    gameChanged_ = 0;
    cleanGamePending_ = 1;
  }
  // A change mark from the game's variables or commands.
  void NoteGameChange(std::int16_t changed) {
    if (changed != 0 && cleanGamePending_ != 0) return;
    SetGameChanged(changed);
  }
  std::int16_t IsActive() const { return active_; }
  std::int16_t AreMoviesPaused() const { return moviesPaused_; }

  TWindow* GetWindow() const { return window_; }
  TPage* GetFirstPage() const { return firstPage_; }
  TPage* GetSecondPage() const { return secondPage_; }
  TPage* GetThirdPage() const { return thirdPage_; }
  // The cluster while it lives.
  ACluster* GetCluster() const;
  const Rect& GetFrameRect() const { return frameRect_; }
  const Rect& GetViewRect() const { return viewRect_; }
  ZipList& GetZipList() { return zipList_; }
  void ClearZipList() { zipList_.Clear(); }

  // The main controller while it lives.
  static AMainController* Get();

 protected:
  // A page of the frame, centred in the window and filled black; null
  // (reported) on failure.
  TPage* MakeFramePage(bool visible);
  void PauseMovies();
  void ResumeMovies();
  void EnableMovies(bool enable);

  // A page that goes away is forgotten.
  void DetachEntity(TEntity* child) override;

 private:
  std::int16_t gameChanged_ = 0;
  // Before the first game starts (a new one, or one loaded) there is no
  // game of the player's to change.
  std::int16_t cleanGamePending_ = 1;
  std::int16_t moviesPaused_ = 0;
  std::int16_t active_ = 1;
  Rect frameRect_;
  Rect viewRect_;
  std::int16_t pageDepth_ = 0;
  TWindow* window_ = nullptr;
  TPage* firstPage_ = nullptr;
  TPage* secondPage_ = nullptr;
  TPage* thirdPage_ = nullptr;
  ZipList zipList_;
};

}  // namespace game
