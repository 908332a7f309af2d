// A movie's controller: the component the movie's user data asks for, else
// the default play bar, opened through the registry and attached to the
// movie.
#include "cinreg/registry_calls.h"
#include "core/math/user_data.h"
#include "movie/movie_routines.h"
#include "movie/movie_selector_routines.h"
#include "own_binding.h"
#include "win/kernel.h"

namespace cincore {
namespace {

namespace core = movielib::core;

// The component type of movie controllers, also used for the default play bar with subtype 0.
constexpr FourCharCode kPlayType = CIN_FOUR_CC('p', 'l', 'a', 'y');
constexpr FourCharCode kNavigatorType = CIN_FOUR_CC('N', 'A', 'V', 'G');
// User data item types: 'ctyp' names a controller subtype, and 'NAVG' asks for the navigator.
constexpr std::uint32_t kControllerTypeItem = core::UserDataType("ctyp");
constexpr std::uint32_t kNavigatorItem = core::UserDataType("NAVG");

// Asks the registry for the first component of this type and subtype. The answer is taken as an
// instance, with 0 treated as none opened.
ComponentInstance OpenFirstMatching(FourCharCode type, FourCharCode subtype) {
  CinOpenMatchingArgs open{type, subtype};
  return static_cast<ComponentInstance>(CallRegistry(kCinRegistry, kCMgrOpenFirstMatching, &open));
}

// A null list counts as having no items.
bool HasItem(core::UserDataList list, std::uint32_t type) {
  return list != nullptr && core::CountUserDataItems(list, type) > 0;
}

// The subtype the movie's first 'ctyp' item names, or 0 when it cannot be had.
FourCharCode ControllerSubtype(core::UserDataList list) {
  // A zeroed 128-byte block for the copy of the 'ctyp' item; only its first four bytes are used,
  // and only when the copy reports at least four.
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 128);
  if (block == nullptr) return 0;
  FourCharCode subtype = 0;
  std::uint32_t size = 0;
  if (core::CopyUserDataItem(list, block, kControllerTypeItem, 1, &size) == 0 && size >= 4) {
    if (const auto* bytes = static_cast<const std::uint8_t*>(GlobalLock(block))) {
      subtype = CIN_FOUR_CC(bytes[0], bytes[1], bytes[2], bytes[3]);
      GlobalUnlock(block);
    }
  }
  // Freed on every path after the copy, including a failed copy or lock.
  GlobalFree(block);
  return subtype;
}

ComponentInstance ChooseController(const MovieRecord& movie) {
  const auto list = static_cast<core::UserDataList>(movie.userData);
  // A 'ctyp' item takes precedence over 'NAVG'. When its subtype is 0 or cannot be opened, the
  // choice falls to the default play bar, not to the navigator.
  if (HasItem(list, kControllerTypeItem)) {
    if (const FourCharCode subtype = ControllerSubtype(list); subtype != 0) {
      if (const ComponentInstance named = OpenFirstMatching(kPlayType, subtype)) return named;
    }
  } else if (HasItem(list, kNavigatorItem)) {
    if (const ComponentInstance navigator = OpenFirstMatching(kNavigatorType, 0)) return navigator;
  }
  return OpenFirstMatching(kPlayType, 0);
}

}  // namespace

std::int32_t OpenMovieControllerRoutine(void* args) {
  return OnMovie<CinOpenControllerArgs>(args, 0, [](MovieRecord& m, CinOpenControllerArgs& a) -> std::int32_t {
    const ComponentInstance controller = ChooseController(m);
    // When no controller at all can be opened, the answer is 0 and no error is recorded on the
    // movie.
    if (controller == 0) return 0;
    CinControllerCreateArgs create{controller, m.self, a.rect, a.flags, a.window};
    const std::int32_t result = CallRegistry(kCinMovieController, CIN_MC_CREATE_FOR_MOVIE, &create);
    // On success the answer is the controller instance itself, cast to the routine's result.
    if (result == 0) return static_cast<std::int32_t>(controller);
    // When creation fails, the error is recorded on the movie and the opened instance is closed,
    // so no controller is left open.
    RecordMovieError(m, result);
    CinInstanceArgs close{controller};
    CallRegistry(kCinRegistry, kCMgrCloseInstance, &close);
    return 0;
  });
}

std::int32_t CloseMovieControllerRoutine(void* args) {
  auto* a = ArgsOf<CinControllerArgs>(args);
  // Missing arguments answer 0 without calling the registry.
  if (a == nullptr) return 0;
  CinInstanceArgs close{a->controller};
  return CallRegistry(kCinRegistry, kCMgrCloseInstance, &close);
}

}  // namespace cincore
