// The game's main controller: sets the frame window's geometry and the
// start-up options before the application starts; when it starts itself it
// starts the engine's movie layer (and with it the movie library), makes the
// frame window and the view's pages, and, until the game's own root object
// and new-game logic exist, plays the first stack the game settings name at
// its entry card.
#pragma once

#include "controllers/main_controller.h"
#include "settings/ini_file.h"

class FileSpec;
class TPage;

namespace game {
class PlayCluster;
}

class QuarnController : public TMController {
 public:
  QuarnController();
  ~QuarnController() override;

  using TMController::Init;
  std::int16_t Init(std::int32_t id) override;
  // Key messages go to the game.
  std::int16_t HandleMessage(TMessage* message) override;
  void OnResume() override { TMController::OnResume(); }
  void OnSuspend() override { TMController::OnSuspend(); }

  // The game while its pages live; null before and after.
  game::PlayCluster* GetCluster();
  // The movie library's version word; 0 when it did not start.
  std::uint16_t GetMovieLibraryVersion() const { return movieVersion_; }

 private:
  // A page of the frame, filled black; null (reported) on failure.
  TPage* MakeFramePage(bool visible);
  std::int16_t StartGame();
  // The menu bar from the menus library the settings name; without it the
  // game runs on without a menu.
  void LoadMenus(const FileSpec& settings);
  // The menu's commands the stand-in knows: 0 handled, 1 not.
  std::int16_t DoMenuCommand(std::int16_t command);
  // The about box: the settings' copyright line in a message box over the
  // frame window.
  void ShowAbout();
  void StartMovies();

  // The movie library's settings fix-up: applied while the game runs.
  void FixMovieSettings(bool backupAllowed);
  void RestoreMovieSettings();

  game::AIniFile settings_;
  game::AIniFile userFile_;
  std::uint16_t movieVersion_ = 0;
};
