// STILL TO COME: the user-data list routines arrive with the library's
// arithmetic and user-data code (the cincore_math library). Until then
// their selectors answer 0 and change nothing.
#include "selector_routines.h"

namespace cincore {

std::int32_t CountUserDataItemsRoutine(void*) { return 0; }
std::int32_t FindNextUserDataTypeRoutine(void*) { return 0; }
std::int32_t CopyUserDataItemRoutine(void*) { return 0; }
std::int32_t CopyUserDataTextRoutine(void*) { return 0; }

}  // namespace cincore
