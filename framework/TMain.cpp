// The program's entry: the arguments become the Windows command line the
// game reads, the entry runs the program (app/program_entry.h), and the
// engine managers stop before the process ends.
#include <cstdlib>
#include <string>

#include "app/application.h"
#include "app/close_on_signal.h"
#include "app/game_services.h"
#include "app/program_entry.h"
#include "win/kernel.h"
#include "win/user.h"

namespace {

// The arguments as one Windows command line: each argument with a blank,
// a tab or a quote is quoted, its quotes and the backslashes before them
// escaped, so the game can split it again.
std::string CommandLineOf(int argc, char** argv) {
  std::string line;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) line += ' ';
    const std::string argument = argv[i];
    if (!argument.empty() && argument.find_first_of(" \t\"") == std::string::npos) {
      line += argument;
      continue;
    }
    line += '"';
    std::size_t backslashes = 0;
    for (char c : argument) {
      if (c == '\\') {
        ++backslashes;
        continue;
      }
      if (c == '"') line.append(backslashes * 2 + 1, '\\');
      else line.append(backslashes, '\\');
      backslashes = 0;
      line += c;
    }
    line.append(backslashes * 2, '\\');
    line += '"';
  }
  return line;
}

int WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int) {
  return RunProgram(instance, commandLine, GameStartupCheck);
}

}  // namespace

int main(int argc, char** argv) {
  CloseFrameWindowOnSignals();
  std::string commandLine = CommandLineOf(argc, argv);
  const int status = WinMain(GetModuleHandleA(nullptr), nullptr, commandLine.data(), SW_SHOWNORMAL);
  // The managers stop here rather than in exit's handlers: the layer's own
  // tables are made on first use, after the handler was registered, and so
  // are gone by the time exit would run it. The handler stays registered
  // for an exit from elsewhere and finds nothing left to stop.
  ExitVORLAK();
  std::exit(status);
}
