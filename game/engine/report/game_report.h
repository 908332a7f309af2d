// The game's one error reporter. Every failure of the game engine is handed
// here with the place (the method's name), a code and a message; the
// reporter itself shows nothing, and callers carry on by their own results.
// A sink may be installed to record or forward the reports (tests, the
// framework's reporter, a log).
#pragma once

#include <cstdint>

namespace game {

using ReportSink = void (*)(const char* place, std::int32_t code, const char* message, void* user);

void ReportError(const char* place, std::int32_t code, const char* message);

// Returns the previous sink and its user data through the out parameters.
void SetReportSink(ReportSink sink, void* user, ReportSink* previousSink = nullptr, void** previousUser = nullptr);

}  // namespace game
