// The garden's pin model: a table of 5 by 5 cells on which one pattern of
// pins stands raised at a time ("gPinUp", shown by the movie "gUpMoov"),
// the model at one of four turns ("gPinPos"). A click on a cell whose code
// the buttons ("gLkBtns") accept lowers the raised pattern and raises the
// cell's, unless it was the cell's already.
#include "cluster/cluster.h"
#include "garden_pins.h"
#include "garden_stack.h"
#include "movies/movie_manager.h"
#include "parser/command_parser.h"
#include "report/game_report.h"
#include "script/commands.h"
#include "script/script_services.h"
#include "stack_movies.h"
#include "stack_utilities.h"
#include "state/state_mgr.h"
#include "utilities/blocking_media.h"

namespace game {
namespace {

// The cursor each pin operation sets once its movie and sound are done.
constexpr std::int16_t kPinCursor = 3000;
// Offsets from a turn's start in a pattern's movie: each raise or lower plays from start plus the
// lead to start plus the move time, 550 units in all.
constexpr std::int32_t kPinMoveTime = 580;
constexpr std::int32_t kPinLead = 30;

}  // namespace

// Sets the time before the range, yielding to the parser with no delay in between. Null when the
// stack has no movie of that code, and then callers play only the sound.
AMovie* Garden::PreparePinMovie(std::int16_t code, std::int32_t start, std::int32_t end) {
  AMovie* movie = StackMovie(code);
  if (movie == nullptr) return nullptr;
  movie->Open(true);
  movie->Attach();
  movie->SetTime(start);
  Services().Parser().Sleep(0);
  movie->SetRange(start, end);
  movie->SetRate(1.0);
  movie->SetLoop(false);
  movie->Show();
  return movie;
}

// Refused and reported for a pattern outside 1 to 25 or a turn outside 1 to 4. The raise clip for
// turn t starts at 9600 - 600t: turn 1 plays 9030 to 9580, turn 4 plays 7230 to 7780. The
// variables are set before the movie plays, so they hold the new pattern even with no movie.
void Garden::RaisePins(std::int32_t pattern) {
  const std::optional<std::int16_t> code = PinPatternMovie(pattern);
  const std::int32_t turn = Variables().GetValue("gPinPos").Get();
  if (!code || turn < 1 || turn > kPinTurns) {
    ReportError("xgRaisePins", pattern, "no such pattern, or the model stands at no turn");
    return;
  }
  StateValue upMovie = Variables().GetValue("gUpMoov");
  const std::int32_t previous = upMovie.Get();
  const std::int32_t start = 9600 - 600 * turn;
  AMovie* movie = PreparePinMovie(*code, start + kPinLead, start + kPinMoveTime);
  // Hides the previous pattern's movie only when it differs from this one's; patterns that share a
  // movie (patterns 1 and 3 both use movie 1) keep it shown.
  if (previous != 0 && previous != *code) {
    if (AMovie* shown = StackMovie(static_cast<std::int16_t>(previous))) shown->Hide();
  }
  ForeSoundCommand(FindCardSound("gPinsUp"), 255, 0).Run(Services());
  Variables().GetValue("gPinUp").Set(pattern);
  upMovie.Set(*code);
  if (movie != nullptr) {
    PlayMovieBlocking(movie, start + kPinMoveTime, Services(), this);
    movie->Stop();
  }
  WaitForForegroundSound(Services());
  Services().Cursors().CursorSet(kPinCursor);
}

// The lower clip for turn t starts at 600t + 4200: turn 1 plays 4830 to 5380, turn 4 plays 6630 to
// 7180. gUpMoov is left as it stands, so RaisePins later compares against the lowered pattern's
// movie.
void Garden::LowerPins(std::int32_t pattern) {
  const std::optional<std::int16_t> code = PinPatternMovie(pattern);
  const std::int32_t turn = Variables().GetValue("gPinPos").Get();
  if (!code || turn < 1 || turn > kPinTurns) {
    // No pattern raised (0) has no movie either.
    ReportError("xgLowerPins", pattern, "no such pattern, or the model stands at no turn");
    return;
  }
  const std::int32_t start = 600 * turn + 4200;
  AMovie* movie = PreparePinMovie(*code, start + kPinLead, start + kPinMoveTime);
  Variables().GetValue("gPinUp").Set(0);
  ForeSoundCommand(FindCardSound("gPinsDn"), 255, 0).Run(Services());
  if (movie != nullptr) {
    PlayMovieBlocking(movie, start + kPinMoveTime, Services(), this);
    movie->Stop();
  }
  WaitForForegroundSound(Services());
  Services().Cursors().CursorSet(kPinCursor);
}

// Does nothing while no pattern is raised. The turn advances (4 wraps to 1) before the movie
// plays, and the clip is read at the old turn: from turn 1 it plays 0 to 1216 of the raised
// pattern's movie.
void Garden::RotatePins() {
  if (Variables().GetValue("gPinUp").Get() == 0) return;
  StateValue turn = Variables().GetValue("gPinPos");
  const std::optional<MovieSpan> span = PinTurnSpan(turn.Get());
  const std::int32_t code = Variables().GetValue("gUpMoov").Get();
  // gUpMoov must be a positive code that fits the 16-bit cast below.
  if (!span || code < 1 || code > 0x7FFF) {
    ReportError("xgRotatePins", turn.Get(), "the model stands at no turn, or shows no pattern");
    return;
  }
  turn.Set(turn.Get() == kPinTurns ? 1 : turn.Get() + 1);
  AMovie* movie = StackMovie(static_cast<std::int16_t>(code));
  if (movie != nullptr) {
    movie->Open(true);
    movie->Attach();
    movie->SetTime(span->start);
    movie->SetRange(span->start, span->end);
    movie->Show();
  }
  ForeSoundCommand(FindCardSound("gPinsRot"), 255, 0).Run(Services());
  if (movie != nullptr) {
    StartMovie(movie);
    PlayMovieBlocking(movie, span->end, Services(), this);
    movie->Stop();
  }
  Services().Cursors().CursorSet(kPinCursor);
}

// A click off the grid, or on a cell whose code the buttons refuse, does nothing. Otherwise the
// raised pattern is lowered first. A click on the raised cell only lowers it, and a click on
// another cell then raises that cell's pattern. For example, buttons 3 and cell 12 give the
// accepted code 312.
void Garden::PinControls() {
  const Point click = GetClickPoint();
  const std::optional<std::int16_t> cell = PinCellAt(click.x, click.y, Variables().GetValue("gPinPos").Get());
  if (!cell) return;
  if (!ValidPinCode(Variables().GetValue("gLkBtns").Get(), *cell)) return;
  const std::int32_t raised = Variables().GetValue("gPinUp").Get();
  if (raised != 0) LowerPins(raised);
  if (raised != *cell) RaisePins(*cell);
}

}  // namespace game
