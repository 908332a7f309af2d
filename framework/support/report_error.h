// The one error reporter of the framework and the game. Every failure path
// hands it the place (the method's name, "TTimer::Init"), a code (0 when
// there is none), a second number (0 as a rule) and a message, and then
// returns its own failure code: callers never depend on the reporter.
#pragma once

#include <cstdint>

void ReportError(const char* place, std::int32_t code, std::int32_t detail, const char* message);
// Reports a failed allocation under "Memory Allocation Failure"; returns 0
// (the null the failed allocation gave).
std::int32_t ReportAllocFailure(std::int32_t code);
