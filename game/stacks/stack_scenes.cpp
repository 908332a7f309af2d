/*
 * Shared scene steps for the last stacks: movie lookup, blackening the view, ending a game and
 * moving on to another stack. FinishEnding blackens the view through BlackenView and FillBlack,
 * waits, rolls the credits and posts a new-game event to the controller. GoOnToStack pauses, plays
 * the link sound and runs a go-stack command. IsGameTimePast compares game-clock times that may
 * wrap.
 */
#include "stack_scenes.h"

#include "app/event_codes.h"
#include "cluster/cluster.h"
#include "cluster/credits.h"
#include "controllers/main_controller.h"
#include "display/display.h"
#include "messages/message_queue.h"
#include "movies/movie_manager.h"
#include "pages/page.h"
#include "pages/port_scope.h"
#include "parser/command_parser.h"
#include "report/game_report.h"
#include "script/commands.h"
#include "script/picture_services.h"
#include "script/script_services.h"
#include "stack/stack.h"
#include "utilities/blocking_media.h"

namespace game {
namespace {

constexpr std::uint32_t kEndingBlackMs = 5000;
constexpr std::uint32_t kGoOnPauseMs = 3000;
constexpr std::int16_t kLinkSound = 0;

GfxPort* PortOf(TPage* page) { return page != nullptr ? page->GetPort() : nullptr; }

}  // namespace

AMovie* StackMovie(std::int16_t code, const char* place) {
  ACluster* cluster = ACluster::Get();
  AMovieManager* movies = cluster != nullptr ? cluster->GetMovies().GetManager() : nullptr;
  if (movies == nullptr) {
    ReportError(place, code, "the game plays without movies");
    return nullptr;
  }
  return movies->GetMovie(code);
}

void FillBlack(GfxPort* port, const Rect& rect) {
  const PortScope scope(port);
  // Nothing is drawn unless the scope could set up the port.
  if (!scope.Ready()) return;
  GfxColor black;
  black.SetRGB(0);
  gfxFillRect(&rect, black, kGfxModeCopy);
}

void BlackenView() {
  ADisplay* display = ACluster::Get() != nullptr ? ACluster::Get()->GetDisplay() : nullptr;
  GfxPort* card = display != nullptr ? PortOf(display->GetCardPage()) : nullptr;
  GfxPort* buffer = display != nullptr ? PortOf(display->GetBufferPage()) : nullptr;
  // Both pages are needed: with either one missing nothing is blackened at all.
  if (card == nullptr || buffer == nullptr) return;
  display->LockUpdate();
  FillBlack(card, kViewRect);
  gfxCopyBits(buffer, card, &kViewRect, &kViewRect, kGfxModeCopy);
  display->UnlockUpdate(0);
}

void FinishEnding(ScriptServices& services, AStack& stack, AMovie* movie) {
  if (movie != nullptr) movie->Hide();
  BlackenView();
  services.Parser().Sleep(kEndingBlackMs);
  // Only when the credits return 0 and the hidden movie still plays is it played on to its
  // duration, so a movie that has already stopped is not started again.
  if (RunCredits(false) == 0 && movie != nullptr && movie->IsPlaying())
    PlayMovieBlocking(movie, movie->GetDuration(), services, &stack);
  // Without a queue or a controller the call reports and returns, and no new game is requested.
  if (gMessageQueue == nullptr || gController == nullptr) {
    ReportError("FinishEnding", 0, "no game controller to start a new game");
    return;
  }
  gMessageQueue->Post(nullptr, gController, kEventNewGame, 0, 0, Point{0, 0}, 0, 0, kPriorityRequest, 0, 0, 0);
}

void GoOnToStack(ScriptServices& services, std::int16_t stackNumber, std::int32_t globalCardId) {
  // The pause comes before the sound and the jump, so the player stays on the card for three
  // seconds first.
  services.Parser().Sleep(kGoOnPauseMs);
  ForeSoundCommand(kLinkSound, 255, 0).Run(services);
  GoStackCommand::ByNumber(stackNumber, globalCardId)->Run(services);
}

bool IsGameTimePast(std::int32_t time, std::int32_t now) {
  // Subtracting as unsigned and reading the result as signed keeps the test right across a wrap:
  // time 0x7FFFFFFF with now one tick later gives 1, so past; equal times give 0, so not yet past.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(now) - static_cast<std::uint32_t>(time)) > 0;
}

}  // namespace game
