// Error codes the window manager reports beyond those kernel.h names.
#pragma once

#include "win/types.h"

namespace platform::user {

inline constexpr DWORD kErrorAccessDenied = 5;
inline constexpr DWORD kErrorInvalidIndex = 1413;
inline constexpr DWORD kErrorChildWindowNeedsParent = 1406;
inline constexpr DWORD kErrorCannotFindClass = 1407;
inline constexpr DWORD kErrorInvalidHookFilter = 1426;

}  // namespace platform::user
