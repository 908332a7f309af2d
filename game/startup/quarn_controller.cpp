/*
 * Starts and stops the game around the engine's controller. The constructor opens the settings and
 * user files, sets the frame geometry and screen size, and applies the movie-settings fix-up,
 * which the destructor undoes before stopping the movie library. Init runs the base start, starts
 * the movie library and makes the main window. StartGame then makes the black frame pages, reads
 * the settings, loads the menus, builds the play cluster and starts the first listed stack.
 * HandleMessage sends menu commands to DoMenuCommand, key messages to the cluster and everything
 * else to the base controller.
 */
#include "quarn_controller.h"

#include "app/application.h"
#include "app/event_codes.h"
#include "config/config.h"
#include "file/file.h"
#include "menus/menu_bar.h"
#include "messages/message_queue.h"
#include "movie/movie_layer.h"
#include "moviefix/movie_settings_fixup.h"
#include "os/os_core.h"
#include "pages/page.h"
#include "pages/port_scope.h"
#include "play_cluster.h"
#include "report/game_report.h"
#include "settings/game_strings.h"
#include "stack_table.h"
#include "utilities/game_message_box.h"
#include "win/user.h"
#include "window/window.h"

namespace {
constexpr std::int16_t kFrameWidth = 608;
constexpr std::int16_t kFrameHeight = 436;
constexpr std::int32_t kColours = 65536;
constexpr std::int16_t kPageDepth = 16;
constexpr Rect kFrameRect{0, 0, kFrameWidth, kFrameHeight};
constexpr std::int16_t kMenuId = 1000;
constexpr std::int16_t kAboutCommand = 1000;
constexpr std::int32_t kQuitCommand = 1001;
// How every resume leaves the menu bar: shown and hidden by the gestures.
constexpr std::int32_t kMenuGestures = 6;
}  // namespace

// The settings files are made empty when missing; one that can be neither
// found nor made throws, and the game does not start.
QuarnController::QuarnController() : settings_("velmor.ini"), userFile_("velmor.usr") {
  // With no application nothing on screen is set. fKeepUserRes in the user file keeps the player's
  // own screen size (-1, -1) rather than switching to 640 by 480.
  if (TApplication* application = TApplication::Get()) {
    application->SetGeometry(kFrameWidth, kFrameHeight, kColours, 1, 1);
    if (userFile_.GetBool("ScreenInfo", "fKeepUserRes")) application->SetScreenSize(-1, -1, kColours);
    else application->SetScreenSize(640, 480, kColours);
  }
  // Display changes allowed, 16-bit colour.
  SetStartupOptions(1, 0, 0, 1, 1, 0);
  game::SetGameStringsFile("velmor.ini");
  // Applied with backups allowed; the destructor restores it.
  FixMovieSettings(true);
}

QuarnController::~QuarnController() {
  RestoreMovieSettings();
  movieTerm();
}

void QuarnController::FixMovieSettings(bool backupAllowed) {
  FileSpec folder;
  fileGetAppDirectory(&folder);
  // The fix-up is built from the user file, the system's Windows directory and the application
  // folder, and RestoreMovieSettings builds it from the same three.
  game::MovieSettingsFixUp(userFile_, game::WindowsDirectory(), folder).Fix(backupAllowed);
}

void QuarnController::RestoreMovieSettings() {
  FileSpec folder;
  fileGetAppDirectory(&folder);
  game::MovieSettingsFixUp(userFile_, game::WindowsDirectory(), folder).Restore();
}

// The sample world has no movies, so the game plays on without the
// library; the failure is reported.
void QuarnController::StartMovies() {
  std::uint16_t version = 0;
  // A nonzero error leaves movieVersion_ at 0, which GetMovieLibraryVersion then reports.
  if (const MovieErr error = movieInit(&version)) {
    game::ReportError("QuarnController::Init", error, "the movie library did not start");
    return;
  }
  // The game's movies need the library's version 2.1 or later.
  if (version < 0x2A00) {
    // The library that did start is stopped again, so only a usable one stays running.
    movieTerm();
    game::ReportError("QuarnController::Init", version, "the movie library is too old");
    return;
  }
  movieVersion_ = version;
}

game::PlayCluster* QuarnController::GetCluster() {
  // Finds the child by its id; dynamic_cast gives null when there is none or it is not a
  // PlayCluster.
  return dynamic_cast<game::PlayCluster*>(FindById(game::kPlayClusterId, 0));
}

std::int16_t QuarnController::Init(std::int32_t id) {
  // Nonzero means failure, so a failed base start stops here with 1. With no application the start
  // counts as done (0) without movies, window or game.
  if (TMController::Init(id) != 0) return 1;
  TApplication* application = TApplication::Get();
  if (application == nullptr) return 0;
  StartMovies();
  if (application->MakeWindow(0, 0, 1, 1, 1) == nullptr) return 1;
  return StartGame();
}

TPage* QuarnController::MakeFramePage(bool visible) {
  TWindow* window = TApplication::Get()->GetMainWindow();
  auto* page = new TPage(this, this);
  // A page that cannot be made is deleted and reported, and the caller sees null.
  if (page->Init(window, &kFrameRect, kPageDepth) != 0) {
    delete page;
    game::ReportError("QuarnController::Init", 0, "MakePage failed");
    return nullptr;
  }
  if (!visible) page->Show(0, 0, 1);
  PortScope port(page->GetPort());
  // Drawing goes to the page's port only while the scope holds it, so each new page starts filled
  // black.
  if (port.Ready()) {
    GfxColor black;
    black.SetRGB(0);
    gfxFillRect(&kFrameRect, black, kGfxModeCopy);
  }
  return page;
}

std::int16_t QuarnController::StartGame() {
  TWindow* window = TApplication::Get()->GetMainWindow();
  TPage* firstPage = MakeFramePage(true);
  // The second page is tried only after the first succeeds, and missing either ends the start with
  // 1. A failed third page only leaves blendPage null.
  TPage* secondPage = firstPage != nullptr ? MakeFramePage(false) : nullptr;
  if (secondPage == nullptr) return 1;
  // The cross-fade's third page, where the processor has the vector
  // instructions it blends with.
  TPage* blendPage = gOsSystemInfo.mmxPresent != 0 ? MakeFramePage(false) : nullptr;

  FileSpec folder;
  fileGetAppDirectory(&folder);
  fileSetCurrentDirectory(folder);
  const FileSpec settings(folder, "velmor.ini");
  std::int32_t movieInterrupt = 0;
  // MovieInterrupt is kept within -0x8000 to 0x7FFF, so the cast to int16 below keeps its value.
  configGetInt(&settings, "Misc", "MovieInterrupt", &movieInterrupt, -0x8000, 0x7FFF);

  LoadMenus(settings);
  auto* cluster = new game::PlayCluster(window, firstPage, secondPage, blendPage);
  if (cluster->Init(folder, static_cast<std::int16_t>(movieInterrupt)) != 0) return 1;
  // The first stack of the settings, at its entry card.
  const std::vector<game::StackEntryPoint> stacks = game::ReadStackTable(settings);
  // A missing stack is reported, but the start still answers 0 and no stack is played.
  if (stacks.empty()) {
    game::ReportError("QuarnController::Init", 0, "velmor.ini names no stack");
    return 0;
  }
  cluster->StartStack(stacks.front().name.c_str(), stacks.front().number, stacks.front().entryCard);
  return 0;
}

void QuarnController::LoadMenus(const FileSpec& settings) {
  TApplication* application = TApplication::Get();
  char library[256] = "";
  configGetString(&settings, "Localize", "ResLibName", library, sizeof library, "");
  // Nonzero means no menu bar: the failure is reported, and the auto-show and Quit enabling are
  // skipped.
  if (application->CreateMenuBarFromLibrary(library, kMenuId) != 0) {
    game::ReportError("QuarnController::Init", 0, "No menu bar");
    return;
  }
  application->GetMenuBar()->SetAutoShow(kEventMouseDown, kEventMouseDown, kMenuGestures);
  application->GetMenuBar()->EnableItem(kQuitCommand);
}

std::int16_t QuarnController::DoMenuCommand(std::int16_t command) {
  switch (command) {
    case kAboutCommand:
      ShowAbout();
      return 0;
    case kQuitCommand:
      if (TApplication* application = TApplication::Get()) application->Quit();
      return 0;
    default:
      return 1;
  }
}

void QuarnController::ShowAbout() {
  game::GameMessageBox(game::GetGameString("GeneralStrings", "AppCopyright").GetText(),
                       game::GetGameString("GeneralStrings", "AppName").GetText(), MB_OK);
}

std::int16_t QuarnController::HandleMessage(TMessage* message) {
  switch (message->code) {
    case kEventMenuCommand: {
      const std::int16_t answer = DoMenuCommand(message->shortParameter);
      // A command chosen, the menu goes out of the way again.
      if (TApplication* application = TApplication::Get(); application != nullptr && application->GetMenuBar()) {
        application->GetMenuBar()->SetAutoShow(kEventMouseDown, kEventMouseDown, kMenuGestures);
      }
      // Commands this controller does not know go on to the base controller; handled ones answer
      // 0.
      return answer != 0 ? TMController::HandleMessage(message) : 0;
    }
    case kEventKeyDown:
    case kEventKeyUp:
    case kEventKeyRepeat:
      // Key messages are consumed (0) even when no cluster exists yet.
      if (game::PlayCluster* cluster = GetCluster()) cluster->HandleMessage(message);
      return 0;
    default:
      return TMController::HandleMessage(message);
  }
}
