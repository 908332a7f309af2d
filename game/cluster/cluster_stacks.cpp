// Loading and unloading the current stack, by number or by name, through
// the main controller that knows the game's stacks.
#include <strings.h>

#include "cluster/cluster.h"
#include "cluster/main_controller.h"
#include "parser/command_parser.h"
#include "report/game_report.h"
#include "stack/stack.h"

namespace game {

bool ACluster::IsCurrentStack(const char* name) const {
  return stack_ != nullptr && name != nullptr && strcasecmp(stack_->GetName(), name) == 0;
}

template <class Make>
std::int16_t ACluster::MakeStack(const char* place, Make make) {
  try {
    stack_.reset(make());
    if (stack_ == nullptr) ReportError(place, 0, "no stack of that name or number");
  } catch (AStack::tError error) {
    ReportError(place, error, "the stack's archives did not open");
  } catch (...) {
    ReportError(place, 0, "Unexpected exception");
  }
  return stack_ != nullptr ? 0 : 1;
}

std::int16_t ACluster::LoadStack(std::int16_t number, bool abort) {
  constexpr char kPlace[] = "ACluster::LoadStack(tShort)";
  // A go-to-stack naming the stack it runs in keeps it: unloading it would
  // delete the stack under the command, and the stack of that name may be
  // one no name makes again.
  if (number != 0 && IsCurrentStack(controller_.StackName(number))) return 0;
  UnloadStack(abort);
  if (number == 0) {
    ReportError(kPlace, 0, "Bad stackNum");
    return 1;
  }
  return MakeStack(kPlace, [&] { return controller_.MakeStack(number); });
}

std::int16_t ACluster::LoadStack(const char* name, bool abort) {
  if (IsCurrentStack(name)) return 0;
  UnloadStack(abort);
  return MakeStack("ACluster::LoadStack(tString)", [&] { return controller_.MakeStack(name); });
}

void ACluster::UnloadStack(bool abort) {
  if (stack_ == nullptr) return;
  sounds_.StopBackground(0);
  if (abort) {
    AbortScripts();
  } else {
    movies_.CloseAllMovies();
  }
  // The stack stays current while it goes: its card's close scripts still
  // reach its names and lists.
  delete stack_.get();
  static_cast<void>(stack_.release());
}

void ACluster::AbortScripts() {
  movies_.CloseAllMovies();
  if (parser_ != nullptr) parser_->Abort();
}

}  // namespace game
