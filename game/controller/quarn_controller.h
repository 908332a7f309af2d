// QuarnController: the game's own main controller. Made by the game's start
// before the application starts, it reads the game's settings and player's
// choices, applies the movie library's settings fix-up and sets the frame's
// geometry; started by the framework it checks the hardware, builds the
// pages and the cluster, loads the menus and posts itself the start-up game.
// It runs the menu commands, starts new games, and maps the game's eight
// stacks between numbers, names and stack objects.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "cluster/main_controller.h"
#include "contents/velmor_file_mgr.h"
#include "file/file.h"
#include "os/text/tstring.h"
#include "settings/ini_file.h"

namespace game {

// Menu command ids of the menus library's menu 1000.
enum MenuCommand : std::int16_t {
  kMenuAbout = 1000,
  kMenuQuit = 1001,
  kMenuOpen = 1002,
  kMenuSave = 1003,
  kMenuSaveAs = 1004,
  kMenuNewGame = 1005,
  kMenuTransitionsOff = 5000,
  kMenuTransitionsSpeed0 = 5001,
  kMenuTransitionsSpeed1 = 5002,
  kMenuTransitionsSpeed2 = 5003,
  kMenuWater = 5004,
  kMenuScreenSize = 5005,
  kMenuZip = 5006,
  kMenuAmbients = 6000,
  kMenuSetupScreens = 6001,
  kMenuCredits = 6002,
};

class QuarnController : public AMainController, public ContentsOwner {
 public:
  // Reads velmor.ini and velmor.usr (each made empty when missing; a file
  // that can be neither found nor made throws its FileErr).
  QuarnController();
  // Puts the movie library's settings back before anything else goes.
  ~QuarnController() override;

  using AMainController::Init;
  // The program folder current, the framework's start, the hardware checks,
  // the pages and the cluster, the menus, the title, the start-up game and
  // the decoder of MPEG audio sounds. 1 on failure: the program then ends.
  std::int16_t Init(std::int32_t id) override;
  std::int16_t HandleMessage(TMessage* message) override;
  std::int16_t CanQuit() override;
  void OnResume() override { TMController::OnResume(); }
  void OnSuspend() override { TMController::OnSuspend(); }
  void HandleDisplayChangeFailure() override;

  AStack* MakeStack(std::int16_t number) override;
  AStack* MakeStack(const char* name) override;
  const char* StackName(std::int16_t number) override;
  std::int16_t StackID(const char* name) override;
  void DoAfterLoadGame() override;
  // Into the game's file when it has one, else into one the player picks.
  std::int16_t OfferToSaveChanges(std::int16_t ask) override;

  // 0 done; 1 the game could not start its stack (the player was told and
  // the game is shutting down).
  std::int16_t NewGame();
  // With the saved game of the start-up event, or a new game without one;
  // a rejected path is a game that failed to load.
  void OpenGame(std::optional<FileSpec> file, bool rejected = false);
  // 0 when the game did not change; else the answer of the offer to save.
  std::int16_t SaveChangesIfNeeded(std::int16_t ask) override;
  void ShutDown() override { AMainController::ShutDown(); }
  // 0 handled, 1 not a command of the game's.
  std::int16_t DoMenuCommand(std::int16_t command);
  void Quit();

  const tString& GetAppName() const { return appName_; }
  const AIniFile& GetSettings() const { return settings_; }
  const AIniFile& GetUserFile() const { return userFile_; }
  bool HasGameFile() const { return gameFile_.has_value(); }
  const FileSpec* GetGameFile() const { return gameFile_ ? &*gameFile_ : nullptr; }
  // The game's archive sets and discs.
  VelmorFileMgr& Contents() { return *contents_; }
  // The movie library's version word; 0 when it did not start.
  std::uint16_t GetMovieLibraryVersion() const { return movieVersion_; }

 private:
  // The engine's movie layer and with it the movie library, whose version
  // the hardware checks read from the loaded library; the game goes on
  // without it (reported).
  void StartMovieLayer();
  // 1 after the player was shown the hardware's message.
  std::int16_t CheckHardware();
  // 1 when the application has no menu bar afterwards.
  std::int16_t LoadMenus();
  void InitMenuState();
  // Posts the start-up event with the saved game the command line names;
  // 1 when it could not be posted.
  std::int16_t PostStartupGame();
  // Sounds of encoding 2 decode as MPEG audio from now on (reported when
  // the decoder cannot be registered; those sounds then stay silent).
  void RegisterMpegAudio();
  // The ambient sounds suspended (false) or resumed (true) as the menu's
  // choice says; nothing when they already are.
  void SetAmbientsHeard(bool heard);
  void LoadFailed();
  // SaveLoad::Load with the contents object's disc prompts off: a saved
  // game whose discs are not there fails to load instead.
  int LoadWithoutDiscPrompts(const FileSpec& file);
  // A saved game chosen from the menu: loaded in place of the running one,
  // which stays as it was when it does not load (the player is told).
  void OpenChosenGame();
  // Save (into the game's file) and Save As (into one the player picks).
  void SaveGame();
  void SaveGameAs();
  void StartSetupScreens();
  // Runs the list on the parser thread.
  void PostCommand(std::unique_ptr<class ACommand> command);
  void SetVariable(const char* name, std::int32_t value);
  std::int32_t GetVariable(const char* name, std::int32_t unset);
  void CheckItem(std::int16_t id, bool checked);
  void EnableItem(std::int16_t id, bool enabled);
  int ShowMessage(const char* section, const char* key, unsigned type);

  tString appName_;
  std::optional<FileSpec> gameFile_;
  // The saved game the command line names, carried by the start-up event.
  std::optional<FileSpec> startupGame_;
  std::unique_ptr<VelmorFileMgr> contents_;
  AIniFile settings_;
  AIniFile userFile_;
  std::uint16_t movieVersion_ = 0;
  // The ambient sounds are held suspended by the menu's choice; the sound
  // manager counts this hold with the application's own suspensions.
  bool ambientsSuspended_ = false;
};

}  // namespace game
