// A typed reader and writer of one INI-syntax profile file (the game's
// settings, the player's choices, the movie library's settings) over the
// engine's configuration calls, which cache the file and write every change
// through a new file that replaces the old one in one step.
#pragma once

#include <cstdint>

#include "config/config.h"
#include "file/file.h"
#include "os/text/tstring.h"

namespace game {

// The longest value the game reads or writes; a longer value is refused
// with kConfigErrTooLarge rather than cut.
inline constexpr std::uint32_t kIniValueMax = 1023;

class AIniFile {
 public:
  AIniFile() = default;
  // The file of that name in the program folder, or the file given; created
  // empty when missing. Throws the file manager's error code (FileErr) when
  // the path can neither be found nor created.
  explicit AIniFile(const char* name);
  explicit AIniFile(const tString& name) : AIniFile(name.GetText()) {}
  explicit AIniFile(const FileSpec& spec);

  // Takes the path, creating an empty file there when it is missing; on
  // failure returns the file manager's error and keeps the old path.
  FileErr SetPath(const FileSpec& spec);
  const FileSpec& GetPath() const { return path_; }

  // Reads leave the output alone on error: 0, kConfigErrNoEntry, or
  // kConfigErrTooLarge for a value longer than kIniValueMax. Strings have
  // their escapes applied ("\n" a line feed, "\o" the degree sign 0xF8).
  ConfigErr ReadString(const tString& section, const tString& key, tString* value) const;
  ConfigErr ReadBool(const tString& section, const tString& key, bool* value) const;
  ConfigErr ReadInt(const tString& section, const tString& key, std::int32_t* value) const;

  // The value, or empty, false or 0 when it cannot be read.
  tString GetString(const tString& section, const tString& key) const;
  bool GetBool(const tString& section, const tString& key) const;
  std::int32_t GetInt(const tString& section, const tString& key) const;

  bool HasString(const tString& section, const tString& key) const;
  bool HasBool(const tString& section, const tString& key) const;
  bool HasInt(const tString& section, const tString& key) const;

  // A value longer than kIniValueMax, or one holding a line end, is refused
  // (reported, kConfigErrTooLarge or kConfigErrBadValue) and the file is
  // left as it was.
  ConfigErr WriteString(const tString& section, const tString& key, const tString& value) const;
  ConfigErr WriteBool(const tString& section, const tString& key, bool value) const;
  ConfigErr WriteInt(const tString& section, const tString& key, std::int32_t value) const;

 private:
  FileSpec path_;
};

// The game's escapes applied to a value read: "\n" gives a line feed, "\o"
// the byte 0xF8; any other backslash is copied as it stands.
tString ApplyGameEscapes(const char* text);

}  // namespace game
