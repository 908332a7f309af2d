/*
 * Keeps the one installed media pointer; SetGameMedia swaps it and returns the old one.
 */
#include "utilities/game_media.h"

#include <utility>

namespace game {
namespace {
GameMedia* gMedia = nullptr;
}  // namespace

GameMedia* SetGameMedia(GameMedia* media) { return std::exchange(gMedia, media); }
GameMedia* GetGameMedia() { return gMedia; }

}  // namespace game
