// Lookup of registered window classes (with State().mutex held).
#pragma once

#include <memory>

#include "user/windows/user_state.h"

namespace platform::user {

// The most bytes a class may give each of its windows (cbWndExtra).
inline constexpr int kMaxWindowExtraBytes = 40;

// By name (ignoring case) or atom, registered with that instance.
std::shared_ptr<WindowClass> FindClass(LPCSTR className, HINSTANCE instance);

}  // namespace platform::user
