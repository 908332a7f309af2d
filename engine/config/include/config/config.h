// The configuration manager: INI-style settings files, the engine's own and
// any other a caller names by FileSpec. A file is read whole into memory on
// first use and searched there; every change is written back at once.
//
// A change is written to a new file beside the old one, which then takes the
// old one's place in a single step: when anything fails on the way, the old
// file and the cached text stay exactly as they were.
//
// Calls return 0 or an error code and keep it as the manager's last error
// (configGetError). A null file means the default file chosen by configInit.
// A read that fails still copies its default into the buffer, so callers may
// use the buffer without looking at the error.
#pragma once

#include <cstdint>

#include "file/file.h"

using ConfigErr = std::uint16_t;

inline constexpr ConfigErr kConfigErrNotFound = 10600;     // the file does not exist
inline constexpr ConfigErr kConfigErrBadText = 10601;      // a zero byte, or a Ctrl-Z before the last byte
inline constexpr ConfigErr kConfigErrBadHandle = 10602;    // not a change listener
inline constexpr ConfigErr kConfigErrBadValue = 10603;     // not a boolean or integer, or out of range
inline constexpr ConfigErr kConfigErrNoEntry = 10604;      // section or key not found
inline constexpr ConfigErr kConfigErrTooLarge = 10606;     // file, change or value too large for its room

// The longest text a configuration file may hold.
inline constexpr std::uint32_t kConfigMaxText = 65535;

// Chooses the default file in the system directory: "VORLAK.W32" when it
// exists, else "VORLAK.INI"; empties the cache. Returns 0.
ConfigErr configInit();
// Drops every cached file and closes its listeners.
void configTerm();
ConfigErr configGetError();

// With section and key: the value, zero-terminated, cut to size - 1
// characters with kConfigErrTooLarge when longer. A missing section or key
// copies the default (null: "") cut to size - 1, with kConfigErrNoEntry.
// With a null section: the names of all sections; with a null key: the keys
// of the section; each name followed by a zero byte, and one more zero at
// the end. A name goes in only when it fits with two zero bytes after it;
// otherwise the list stops there with kConfigErrTooLarge. Size 0 writes
// nothing.
ConfigErr configGetString(const FileSpec* file, const char* section, const char* key, char* buffer,
                          std::uint32_t size, const char* defaultValue);
// Sets the key's value (adding the key, and the section, when missing).
// A null value removes the key's line; a null key removes the section; a
// null section removes the whole text. Removing what is missing gives
// kConfigErrNoEntry. The value is stored as given.
ConfigErr configSetString(const FileSpec* file, const char* section, const char* key, const char* value);
// "true", "yes", "on" or "1" at the start of the value (in any case) give 1;
// "false", "no", "off" or "0" give 0; anything else gives kConfigErrBadValue
// and leaves *value alone.
ConfigErr configGetBool(const FileSpec* file, const char* section, const char* key, std::uint16_t* value);
// Decimal, "0x" hexadecimal or leading-zero octal, up to the first other
// character; no digits or a number outside [minimum, maximum] gives
// kConfigErrBadValue and leaves *value alone.
ConfigErr configGetInt(const FileSpec* file, const char* section, const char* key, std::int32_t* value,
                       std::int32_t minimum, std::int32_t maximum);

// Change listeners: the callback runs after every change of the file's text.
// A callback that raises stops the calls of that change with error 5.
struct ConfigListener;
using ConfigChangeProc = void (*)(void* userData);
// Null on failure (the file cannot be loaded, or no callback).
ConfigListener* configOpen(const FileSpec* file, ConfigChangeProc callback, void* userData);
ConfigErr configClose(ConfigListener* listener);
