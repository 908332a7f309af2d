/*
 * Checks whether to give up, sleeps through the current thread's parser or else the OS, then
 * checks again; a shutdown or a parser abort gives up any wait.
 */
#include "parser/script_waits.h"

#include "os/os.h"
#include "parser/command_parser.h"

namespace game {
namespace {

bool GivenUp(const ACommandParser* parser) {
  return osIsShuttingDown() != 0 || (parser != nullptr && parser->IsAborting());
}

}  // namespace

bool WaitIsGivenUp() { return GivenUp(ACommandParser::OfCurrentThread()); }

bool WaitTurn() { return WaitFor(0); }

bool WaitFor(std::uint32_t ms) {
  ACommandParser* parser = ACommandParser::OfCurrentThread();
  if (GivenUp(parser)) return false;
  if (parser != nullptr) {
    parser->Sleep(ms);
  } else {
    osSleep(static_cast<std::int32_t>(ms));
  }
  // Checked again after the sleep, so an abort that came during it still fails the wait.
  return !GivenUp(parser);
}

}  // namespace game
