// What a running script reaches outside the command classes: the parser,
// and one service per subsystem (the current stack and card, the display,
// sounds, movies, cursors, the game's state). The cluster hands them out
// for the game; a test implements the hub and fakes the services it uses.
#pragma once

#include "script/cursor_services.h"
#include "script/movie_services.h"
#include "script/navigation_services.h"
#include "script/picture_services.h"
#include "script/sound_services.h"
#include "script/state_services.h"

namespace game {

class ACommandParser;

class ScriptServices {
 public:
  virtual ~ScriptServices() = default;

  virtual ACommandParser& Parser() = 0;
  virtual NavigationServices& Navigation() = 0;
  virtual PictureServices& Pictures() = 0;
  virtual SoundServices& Sounds() = 0;
  virtual MovieServices& Movies() = 0;
  virtual CursorServices& Cursors() = 0;
  virtual StateServices& State() = 0;

  // One turn of the main thread's periodic work (the cluster's tick: media
  // opens and polls), for a main-thread caller that waits for the parser.
  virtual void MainThreadTurn() {}
};

}  // namespace game
