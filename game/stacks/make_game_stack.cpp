/*
 * Maps a stack number to a new object of that stack's class, built on the shared script services;
 * the caller owns what new returns.
 */
#include "make_game_stack.h"

#include "all_stack.h"
#include "book_stack.h"
#include "dome_stacks.h"
#include "garden_stack.h"
#include "jungle_stack.h"
#include "prison_stack.h"
#include "rebel_stack.h"
#include "temple_stack.h"
#include "vashks_stack.h"

namespace game {

AStack* MakeGameStack(ScriptServices& services, std::int16_t number) {
  switch (number) {
    case 1:
      return new Vashks(services);
    case 2:
      return new Prison(services);
    case 3:
      return new Rebel(services);
    case 4:
      return new Temple(services);
    case 5:
      return new Book(services);
    case 6:
      return new Garden(services);
    case 7:
      return new Jungle(services);
    case 8:
      return new All(services);
    // Any other number, zero and negatives included, gives null.
    default:
      return nullptr;
  }
}

}  // namespace game
