// What a running script asks of the game's state: its variables and the
// zip destinations the player has reached, both of which a saved game keeps.
#pragma once

#include <cstdint>
#include <optional>

namespace game {

class AStateMgr;

class StateServices {
 public:
  virtual ~StateServices() = default;

  virtual AStateMgr& Variables() = 0;
  // The card index the zip list gives for a hotspot name.
  virtual std::optional<std::int16_t> FindZipCard(const char* hotspotName) = 0;
  // Adds a zip destination (a card's name and index) to the zip list, where
  // FindZipCard finds it.
  virtual void AddZipDestination(const char* cardName, std::int16_t cardIndex) = 0;
};

}  // namespace game
