#include "make_game_stack.h"

#include "all_stack.h"
#include "book_stack.h"
#include "dome_stacks.h"
#include "temple_stack.h"

namespace game {

AStack* MakeGameStack(ScriptServices& services, std::int16_t number) {
  switch (number) {
    case 1:
      return new VelmorStack(services, "ostak", 1);
    case 2:
      return new Prison(services);
    case 3:
      return new VelmorStack(services, "rstak", 3);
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
    default:
      return nullptr;
  }
}

}  // namespace game
