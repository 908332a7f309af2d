/*
 * Builds and runs the game's main controller. The constructor reads the settings and player files,
 * sets the frame's geometry and screen size, and applies the movie settings fix-up, which the
 * destructor restores. Init runs a fixed chain: program folder, framework start, movie layer,
 * hardware checks, cluster, display-loss hook, menus, window title, start-up game event and MPEG
 * decoder, returning 1 at the first step that fails. HandleMessage routes menu commands, quit,
 * new-game and start-up events, and greys some menu items while scripts are pending. The stack
 * methods map numbers and names through the stack table.
 */
#include "quarn_controller.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "app/application.h"
#include "app/event_codes.h"
#include "audio/container/wave_container.h"
#include "audio/decode/decoder_registry.h"
#include "cluster/auto_save.h"
#include "cluster/cluster.h"
#include "cluster/credits.h"
#include "contents/archive_sets.h"
#include "menus/menu_bar.h"
#include "messages/message_queue.h"
#include "movie/movie_layer.h"
#include "moviefix/movie_settings_fixup.h"
#include "parser/command_parser.h"
#include "platform/display_loss.h"
#include "report/game_report.h"
#include "settings/game_strings.h"
#include "settings/system_info.h"
#include "stack/stack.h"
#include "stack_table.h"
#include "stacks/make_game_stack.h"
#include "utilities/game_message_box.h"
#include "win/user.h"
#include "window/window.h"

namespace game {
namespace {

// The frame's right and bottom also go to SetGeometry as its width and height.
constexpr Rect kFrameRect{0, 0, 608, 436};
constexpr Rect kGameViewRect{0, 0, 608, 392};
// 2^16 colours, passed both to SetGeometry and to SetScreenSize.
constexpr std::int32_t kColours = 65536;
constexpr std::int16_t kMenuId = 1000;
// How the menu bar shows and hides: by the mouse-down gestures.
constexpr std::int32_t kMenuGestures = 6;
// The window title is the application name cut to at most this many characters.
constexpr std::size_t kTitleMax = 31;
// CheckHardware refuses any display depth below this many bits.
constexpr std::uint16_t kLeastDisplayDepth = 15;

// The display went away: the game as it stands is kept in its automatic
// save, when a game is running (a card is shown), before the program ends.
// A save that cannot be written leaves the one already there, which may be
// the player's game from a session that ended so too.
void SaveBeforeTheDisplayGoes() {
  // When gController is not a QuarnController, the dynamic_cast yields null and nothing is saved;
  // each following null check likewise returns without saving.
  const auto* controller = dynamic_cast<const QuarnController*>(gController);
  const ACluster* cluster = controller != nullptr ? controller->GetCluster() : nullptr;
  if (cluster == nullptr || cluster->GetStateMgr() == nullptr) return;
  const AStack* stack = cluster->GetStack();
  // Without a shown card no game is running, so no automatic save is written.
  if (stack == nullptr || stack->GetCard() == nullptr) return;
  SaveAutomatically();
}

// The application's folder, made current by Init and handed to the movie settings fix-up.
FileSpec ProgramFolder() {
  FileSpec folder;
  fileGetAppDirectory(&folder);
  return folder;
}

}  // namespace

QuarnController::QuarnController()
    : AMainController(kFrameRect, kGameViewRect),
      contents_(std::make_unique<VelmorFileMgr>(this)),
      settings_("velmor.ini"),
      userFile_("velmor.usr") {
  if (TApplication* application = TApplication::Get()) {
    application->SetGeometry(kFrameRect.right, kFrameRect.bottom, kColours, 1, 1);
    // fKeepUserRes picks between -1, -1 and a fixed 640 by 480; the screen-size menu command only
    // flips the flag, and the screen size is set here, at construction.
    if (userFile_.GetBool("ScreenInfo", "fKeepUserRes")) application->SetScreenSize(-1, -1, kColours);
    else application->SetScreenSize(640, 480, kColours);
  }
  // Display changes allowed, 16-bit colour.
  SetStartupOptions(1, 0, 0, 1, 1, 0);
  SetGameStringsFile("velmor.ini");
  appName_ = settings_.GetString("GeneralStrings", "AppName");
  // Fix(true) here is paired with Restore in the destructor.
  MovieSettingsFixUp(userFile_, WindowsDirectory(), ProgramFolder()).Fix(true);
}

QuarnController::~QuarnController() {
  // The display-loss hook is cleared first, so a loss during teardown no longer tries to save
  // through this controller.
  platformAtDisplayLoss(nullptr);
  MovieSettingsFixUp(userFile_, WindowsDirectory(), ProgramFolder()).Restore();
  // The pages, the cluster and its stack go while the archive sets are open.
  DeleteChildren();
  // movieTerm runs only when StartMovieLayer stored a version, that is, when movieInit succeeded.
  if (movieVersion_ != 0) movieTerm();
}

// The text comes from the game strings by section and key, with the application name as the box's
// title; the box's answer is returned.
int QuarnController::ShowMessage(const char* section, const char* key, unsigned type) {
  return GameMessageBox(GetGameString(section, key).GetText(), appName_.GetText(), type);
}

void QuarnController::StartMovieLayer() {
  std::uint16_t version = 0;
  // On error the failure is reported, movieVersion_ stays 0 and Init carries on.
  if (const MovieErr error = movieInit(&version)) {
    ReportError("QuarnController::Init", error, "the movie library did not start");
    return;
  }
  movieVersion_ = version;
}

// The checks run in order (display depth, sound system, movie library); the first that fails shows
// its one message and returns 1.
std::int16_t QuarnController::CheckHardware() {
  const SystemInfo system;
  if (system.GetDisplayDepth() < kLeastDisplayDepth) {
    ShowMessage("HardwareStrings", "MonitorDepth", MB_OK);
    return 1;
  }
  if (!system.IsSoundSystemCurrent()) {
    ShowMessage("HardwareStrings", "SoundMgrWrong", MB_OK);
    return 1;
  }
  if (!system.IsMovieLibraryCurrent()) {
    ShowMessage("HardwareStrings", "CinevoWrong", MB_OK);
    return 1;
  }
  return 0;
}

std::int16_t QuarnController::Init(std::int32_t id) {
  fileSetCurrentDirectory(ProgramFolder());
  if (AMainController::Init(id) != 0) return 1;
  // This runs before CheckHardware, which reads the loaded movie library; a failure here does not
  // stop Init.
  StartMovieLayer();
  if (CheckHardware() != 0) return 1;
  if (InitCluster() != 0) return 1;
  // The hook is set only once the cluster exists; it stays set until the destructor clears it.
  platformAtDisplayLoss(SaveBeforeTheDisplayGoes);
  if (LoadMenus() != 0) return 1;
  InitMenuState();
  if (TWindow* window = GetWindow(); window != nullptr && window->GetWin32Window() != nullptr) {
    // A null rectangle validates the window's whole client area.
    ValidateRect(window->GetWin32Window(), nullptr);
    // For example, a 40-character application name becomes its first 31 characters; a shorter name
    // is kept whole.
    const std::string title(appName_.GetText(), std::min(kTitleMax, std::strlen(appName_.GetText())));
    SetWindowTextA(window->GetWin32Window(), title.c_str());
  }
  // Only posted here: the game is opened or started when the queue delivers kEventStartupGame,
  // after Init has returned.
  if (PostStartupGame() != 0) return 1;
  RegisterMpegAudio();
  return 0;
}

void QuarnController::RegisterMpegAudio() {
  // The audio manager decodes PCM and ADPCM by itself; the game's sounds of
  // encoding 2 are MPEG audio.
  if (audioRegisterDecoder(vorlak::audio::container::kEncodingMpegAudio, &audioMakeMpegDecoder) == nullptr)
    ReportError("QuarnController::Init", audioGetError(), "the MPEG audio decoder could not be registered");
}

std::int16_t QuarnController::LoadMenus() {
  TApplication* application = TApplication::Get();
  if (application == nullptr) return 1;
  const tString library = settings_.GetString("Localize", "ResLibName");
  application->CreateMenuBarFromLibrary(library.GetText(), kMenuId);
  TMenuBar* menuBar = application->GetMenuBar();
  if (menuBar == nullptr) return 1;
  // The same auto-show gestures are armed again after each menu command in HandleMessage.
  menuBar->SetAutoShow(kEventMouseDown, kEventMouseDown, kMenuGestures);
  menuBar->EnableItem(kMenuQuit);
  return 0;
}

// Does nothing when there is no application or menu bar; EnableItem below does the same.
void QuarnController::CheckItem(std::int16_t id, bool checked) {
  const TApplication* application = TApplication::Get();
  if (TMenuBar* menuBar = application != nullptr ? application->GetMenuBar() : nullptr)
    menuBar->CheckItem(id, checked ? 1 : 0);
}

void QuarnController::EnableItem(std::int16_t id, bool enabled) {
  const TApplication* application = TApplication::Get();
  TMenuBar* menuBar = application != nullptr ? application->GetMenuBar() : nullptr;
  if (menuBar == nullptr) return;
  if (enabled) menuBar->EnableItem(id);
  else menuBar->DisableItem(id);
}

std::int16_t QuarnController::HandleMessage(TMessage* message) {
  switch (message->code) {
    case kEventMenuCommand: {
      // Movies are paused and the credits aborted before the command runs; afterwards the menu
      // bar's auto-show is re-armed and the movies resume.
      PauseMovies();
      if (IsCreditsRunning()) AbortCredits();
      const std::int16_t answer = DoMenuCommand(message->shortParameter);
      const TApplication* application = TApplication::Get();
      if (TMenuBar* menuBar = application != nullptr ? application->GetMenuBar() : nullptr)
        menuBar->SetAutoShow(kEventMouseDown, kEventMouseDown, kMenuGestures);
      ResumeMovies();
      // A command the game does not handle (answer 1) goes on to the base class; a handled one
      // ends here with 0.
      return answer != 0 ? AMainController::HandleMessage(message) : 0;
    }
    case kEventQuitApp:
      Quit();
      return 0;
    case kEventNewGame:
      NewGame();
      return 0;
    case kEventIgnored:
      return 0;
    case kEventStartupGame: {
      std::optional<FileSpec> file;
      // The parameter is 1 when the event carries startupGame_, -1 for a path that could not be
      // opened (OpenGame then reports a failed load and starts a new game), and 0 for none, which
      // starts a new game.
      if (message->parameter > 0) file.swap(startupGame_);
      // The file is cleared either way, so a repeated start-up event carries no file.
      startupGame_.reset();
      OpenGame(std::move(file), message->parameter < 0);
      return 0;
    }
    case kEventMenusShown:
      if (ACluster* cluster = GetCluster()) {
        // While the parser has commands pending, Setup Screens, Credits and Open are greyed out.
        const bool scriptsRun = cluster->Parser().GetPendingCount() != 0;
        EnableItem(kMenuSetupScreens, !scriptsRun);
        EnableItem(kMenuCredits, !scriptsRun);
        EnableItem(kMenuOpen, !scriptsRun);
      }
      return AMainController::HandleMessage(message);
    default:
      return AMainController::HandleMessage(message);
  }
}

// Returns 1 when nothing changed or the offer was not cancelled; the changed flag is cleared then,
// so later checks do not ask again.
std::int16_t QuarnController::CanQuit() {
  if (IsGameChanged() == 0) return 1;
  if (OfferToSaveChanges(1) == kSaveCancelled) return 0;
  SetGameChanged(0);
  return 1;
}

std::int16_t QuarnController::SaveChangesIfNeeded(std::int16_t ask) {
  if (IsGameChanged() == 0) return 0;
  const std::int16_t answer = OfferToSaveChanges(ask);
  if (answer != kSaveCancelled) SetGameChanged(0);
  return answer;
}

void QuarnController::Quit() {
  if (IsCreditsRunning()) AbortCredits();
  // Quit does nothing further when the player cancels the offer to save.
  if (CanQuit() != 0) ShutDown();
}

void QuarnController::HandleDisplayChangeFailure() {
  MessageBoxA(nullptr, GetGameString("HardwareStrings", "DisplayChangeFail").GetText(), appName_.GetText(), MB_OK);
}

// Gives null for a number with no stack name or when there is no cluster; AStack::tError passes on
// to the caller, and any other exception yields null.
AStack* QuarnController::MakeStack(std::int16_t number) {
  ACluster* cluster = GetCluster();
  if (StackNameOf(number) == nullptr || cluster == nullptr) return nullptr;
  try {
    return MakeGameStack(*cluster, number);
  } catch (AStack::tError) {
    throw;
  } catch (...) {
    return nullptr;
  }
}

AStack* QuarnController::MakeStack(const char* name) {
  // A number of 0 means no stack is made by that name.
  const std::int16_t number = StackNumberMadeByName(name);
  return number != 0 ? MakeStack(number) : nullptr;
}

const char* QuarnController::StackName(std::int16_t number) { return StackNameOf(number); }

std::int16_t QuarnController::StackID(const char* name) { return StackNumberOf(name); }

}  // namespace game
