// The debug log "vfLog.log" in the current directory: opened (and emptied)
// at the first write of a run, kept open, closed by the main controller as
// it goes. A switch says whether callers that log only on request (the
// visible-list dump of a page) write at all; LogWrite itself always writes.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr const char* kDebugLogName = "vfLog.log";
// The room LogPrintf formats into; longer lines are cut to it.
inline constexpr std::size_t kLogLineSize = 100;

// Appends the text and CR LF; nothing when the file cannot be opened.
void LogWrite(const char* text);
void LogOn();
void LogOff();
bool LogIsOn();
// The format with one 16-bit and one 32-bit argument (in that order) into
// a line of at most kLogLineSize - 1 characters, then LogWrite.
void LogPrintf(const char* format, std::int16_t value, std::int32_t longValue);
// LogPrintf(format, value, milliseconds since the previous LogElapsed).
void LogElapsed(const char* format, std::int16_t value);
// Closes the file; the next write opens it again, emptied.
void LogClose();
