/*
 * Shows MessageBoxA owned by the frame window, if there is one. A MediaHold spans the box: movies
 * pause and the foreground sound is suspended before the box shows. The two resume in the reverse
 * order once it returns. The cursor is set to the arrow before showing.
 */
#include "utilities/game_message_box.h"

#include "app/application.h"
#include "cursors/cursor_manager.h"
#include "utilities/game_media.h"
#include "win/user.h"
#include "window/window.h"

namespace game {
namespace {

// Holds the game's media while it lives.
class MediaHold {
 public:
  // The media is read once, so the same manager is resumed. If none is installed, nothing is
  // paused or resumed.
  MediaHold() : media_(GetGameMedia()) {
    if (media_ == nullptr) return;
    media_->PauseAllMovies();
    media_->SuspendForeground();
  }
  ~MediaHold() {
    if (media_ == nullptr) return;
    media_->ResumeForeground();
    media_->ResumeAllMovies();
  }
  MediaHold(const MediaHold&) = delete;
  MediaHold& operator=(const MediaHold&) = delete;

 private:
  GameMedia* media_;
};

}  // namespace

HWND FrameWindow() {
  const TApplication* application = TApplication::Get();
  const TWindow* window = application != nullptr ? application->GetMainWindow() : nullptr;
  return window != nullptr ? window->GetWin32Window() : nullptr;
}

int GameMessageBox(const char* text, const char* caption, UINT type) {
  const HWND owner = FrameWindow();
  // Built after the owner is found and destroyed only after MessageBoxA returns.
  const MediaHold hold;
  CursorArrow();
  return MessageBoxA(owner, text, caption, type);
}

}  // namespace game
