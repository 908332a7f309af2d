// The program's entry: starts the engine managers, lets the game check that
// it can run and make its controller, initialises the application and the
// controller, runs until the frame window is gone, and shuts down.
//
// Exit codes: 0 for a normal end and for a second copy; 2 when an engine
// manager does not start (its error code would not survive the 8 bits of
// an exit status: 10240 would read as success); 1 when the game's check or
// the application's start-up fails; the controller's own code when its
// start-up fails.
#include <cstdlib>
#include <exception>
#include <string>

#include "app/application.h"
#include "app/close_on_signal.h"
#include "app/game_services.h"
#include "controllers/main_controller.h"
#include "support/report_error.h"
#include "win/kernel.h"
#include "win/user.h"

namespace {

constexpr int kEngineDidNotStart = 2;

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
  int status = 0;
  if (HWND running = FindWindowA(kFrameWindowClass, nullptr)) {
    ShowWindow(running, SW_SHOWNORMAL);
    SetForegroundWindow(running);
    return 0;
  }
  gInstance = instance;
  TApplication* application = new TApplication;
  gCommandLine = commandLine;
  try {
    if (application->InitVORLAK() != 0) {
      status = kEngineDidNotStart;
    } else if ((status = GameStartupCheck(&gController)) != 0) {
    } else if ((status = application->Init()) != 0) {
    } else if (gController != nullptr && (status = gController->Init(0)) != 0) {
    } else {
      status = application->Run();
    }
  } catch (const std::exception& exception) {
    ReportError("TMain", 0, 0, exception.what());
  } catch (...) {
    ReportError("TMain", 0, 0, "Unhandled exception.");
  }
  delete gController;
  gController = nullptr;
  delete application;
  return status;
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
