// Action filters for movie controllers: one that logs every action it sees
// (a debugging aid) and one that does nothing. Both return 0, so the
// controller goes on with the action.
#pragma once

#include <cstdint>

// The parameter is what the controller hands with the action: for key and
// mouse-down actions a pointer to the Win32 message (MSG), for the rect of
// the grow box a pointer to a Rect, otherwise the value itself.
std::int32_t LogControllerAction(std::uintptr_t controller, std::int16_t action, std::intptr_t parameter,
                                 std::intptr_t user);
std::int32_t NoAction(std::uintptr_t controller, std::int16_t action, std::intptr_t parameter, std::intptr_t user);
// The name of a controller action ("mcActionPlay"), "undefined" for an
// unknown one.
const char* ControllerActionName(std::int16_t action);
