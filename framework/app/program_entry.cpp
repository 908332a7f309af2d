#include "app/program_entry.h"

#include <cstdio>
#include <exception>

#include "app/application.h"
#include "app/close_on_signal.h"
#include "controllers/main_controller.h"
#include "support/report_error.h"
#include "win/user.h"

int RunProgram(HINSTANCE instance, LPSTR commandLine, StartupCheck check) {
  int status = 0;
  // No display device (the display named cannot be reached, or none is
  // named and running without a screen was not chosen, which the layer
  // said on standard error): nothing of the program could be seen.
  DEVMODEA display{};
  display.dmSize = sizeof display;
  if (!EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &display)) return kExitNoDisplay;
  // Ctrl+C before the program looks for a copy of itself: it ends before it
  // starts anything, rather than wait for a copy that does not answer.
  if (CloseSignalPending()) return 0;
  if (HWND running = FindWindowA(kFrameWindowClass, nullptr)) {
    ShowWindow(running, SW_SHOWNORMAL);
    // Ending at once with 0 would look like a program that did nothing.
    if (SetForegroundWindow(running)) {
      std::fputs("The program is already running on this display: its window was brought to the front.\n", stderr);
    } else {
      std::fputs(
          "The program is already running on this display, but it does not answer: its window could not be "
          "brought to the front.\n",
          stderr);
    }
    return 0;
  }
  // Ctrl+C while the program looked for a copy of itself: it ends, as a
  // closed program does, before it starts anything.
  if (CloseSignalPending()) return 0;
  gInstance = instance;
  TApplication* application = new TApplication;
  gCommandLine = commandLine;
  try {
    if (application->InitVORLAK() != 0) {
      status = kExitEngineDidNotStart;
    } else if ((status = check(&gController)) != 0) {
    } else if ((status = application->Init()) != 0) {
    } else if (gController != nullptr && (status = gController->Init(0)) != 0) {
    } else {
      status = application->Run();
    }
  } catch (const std::exception& exception) {
    ReportError("TMain", 0, 0, exception.what());
    status = kExitUnhandledException;
  } catch (...) {
    ReportError("TMain", 0, 0, "Unhandled exception.");
    status = kExitUnhandledException;
  }
  delete gController;
  gController = nullptr;
  delete application;
  return status;
}
