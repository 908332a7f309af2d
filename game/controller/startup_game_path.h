// The saved game the program's command line names: the whole line, blanks
// and all, without the quotes around it.
#pragma once

#include <string>

namespace game {

// Empty when the line names nothing. A quoted path ends at its closing
// quote; an unquoted one is the line without its outer blanks.
std::string StartupGamePath(const char* commandLine);

}  // namespace game
