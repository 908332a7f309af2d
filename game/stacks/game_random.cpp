/*
 * Keeps one process-wide seed source and seeds std::srand from it, or from osGetTime when none is
 * set, so one seed gives the same draws.
 */
#include "game_random.h"

#include <cstdlib>
#include <utility>

#include "os/os_core.h"

namespace game {
namespace {

std::function<std::uint32_t()>& Source() {
  static std::function<std::uint32_t()> source;
  return source;
}

}  // namespace

void SetGameSeedSource(std::function<std::uint32_t()> source) { Source() = std::move(source); }

void SeedGameRandom() {
  const std::uint32_t seed = Source() ? Source()() : osGetTime();
  std::srand(seed);
}

}  // namespace game
