/*
 * Reads and writes settings in a key-value file by section and key, by way of the config library's
 * calls on the path that AIniFile keeps. SetPath creates the file when it is missing, so a later
 * read finds an empty file instead of failing. Every string read passes through ApplyGameEscapes.
 * The Read functions return the library's error; the Get functions drop it and return a default;
 * the Has functions return only whether a read succeeded. WriteString guards the length, and
 * WriteBool and WriteInt format their values as text and go through it.
 */
#include "settings/ini_file.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <limits>

#include "report/game_report.h"

namespace game {
namespace {

constexpr char kLineFeedEscape = 'n';
constexpr char kDegreeEscape = 'o';
constexpr char kDegreeSign = static_cast<char>(0xF8);

// Throws the FileErr instead of returning it, since its callers are constructors.
FileSpec InProgramFolder(const char* name) {
  FileSpec folder;
  if (const FileErr error = fileGetAppDirectory(&folder); error != 0) throw error;
  FileSpec spec(folder, name != nullptr ? name : "");
  // Uses the file manager's last error when it has one, and otherwise kFileErrBadPath.
  if (spec.IsEmpty()) throw FileErr{fileGetError() != 0 ? fileGetError() : kFileErrBadPath};
  return spec;
}

}  // namespace

// Copies at most kIniValueMax characters, and longer text is cut there. A backslash followed by n
// becomes a line feed, and one followed by o becomes kDegreeSign; any other backslash is copied as
// it is.
tString ApplyGameEscapes(const char* text) {
  char out[kIniValueMax + 1];
  std::size_t length = 0;
  for (const char* in = text; *in != '\0' && length < kIniValueMax;) {
    if (in[0] == '\\' && in[1] == kLineFeedEscape) {
      out[length++] = '\n';
      in += 2;
    } else if (in[0] == '\\' && in[1] == kDegreeEscape) {
      out[length++] = kDegreeSign;
      in += 2;
    } else {
      out[length++] = *in++;
    }
  }
  out[length] = '\0';
  return tString(out);
}

AIniFile::AIniFile(const char* name) {
  if (const FileErr error = SetPath(InProgramFolder(name)); error != 0) throw error;
}

AIniFile::AIniFile(const FileSpec& spec) {
  if (spec.IsEmpty()) throw FileErr{kFileErrBadPath};
  if (const FileErr error = SetPath(spec); error != 0) throw error;
}

// Returns 0 once the path is kept. If the file cannot be created, path_ keeps its earlier value.
FileErr AIniFile::SetPath(const FileSpec& spec) {
  if (fileCheckPath(spec) != 0) {
    if (const FileErr error = fileCreate(spec, kFileCreateFile); error != 0) return error;
  }
  path_ = spec;
  return 0;
}

ConfigErr AIniFile::ReadString(const tString& section, const tString& key, tString* value) const {
  char buffer[kIniValueMax + 1];
  const ConfigErr error = configGetString(&path_, section.GetText(), key.GetText(), buffer, sizeof buffer, nullptr);
  if (error != 0) return error;
  *value = ApplyGameEscapes(buffer);
  return 0;
}

ConfigErr AIniFile::ReadBool(const tString& section, const tString& key, bool* value) const {
  std::uint16_t flag = 0;
  const ConfigErr error = configGetBool(&path_, section.GetText(), key.GetText(), &flag);
  if (error == 0) *value = flag != 0;
  return error;
}

ConfigErr AIniFile::ReadInt(const tString& section, const tString& key, std::int32_t* value) const {
  return configGetInt(&path_, section.GetText(), key.GetText(), value, std::numeric_limits<std::int32_t>::min(),
                      std::numeric_limits<std::int32_t>::max());
}

// A missing or unreadable setting gives an empty string; the Get functions that follow return
// false and 0 in the same case.
tString AIniFile::GetString(const tString& section, const tString& key) const {
  tString value;
  ReadString(section, key, &value);
  return value;
}

bool AIniFile::GetBool(const tString& section, const tString& key) const {
  bool value = false;
  ReadBool(section, key, &value);
  return value;
}

std::int32_t AIniFile::GetInt(const tString& section, const tString& key) const {
  std::int32_t value = 0;
  ReadInt(section, key, &value);
  return value;
}

// A present but empty value still counts as present.
bool AIniFile::HasString(const tString& section, const tString& key) const {
  tString ignored;
  return ReadString(section, key, &ignored) == 0;
}

bool AIniFile::HasBool(const tString& section, const tString& key) const {
  bool ignored = false;
  return ReadBool(section, key, &ignored) == 0;
}

bool AIniFile::HasInt(const tString& section, const tString& key) const {
  std::int32_t ignored = 0;
  return ReadInt(section, key, &ignored) == 0;
}

ConfigErr AIniFile::WriteString(const tString& section, const tString& key, const tString& value) const {
  // A value the game could not read back whole would come back missing.
  if (value.GetLength() > kIniValueMax) {
    ReportError("AIniFile::WriteString", kConfigErrTooLarge, "the value is longer than a setting may be");
    return kConfigErrTooLarge;
  }
  const ConfigErr error = configSetString(&path_, section.GetText(), key.GetText(), value.GetText());
  if (error != 0) ReportError("AIniFile::WriteString", error, "the setting was not written");
  return error;
}

ConfigErr AIniFile::WriteBool(const tString& section, const tString& key, bool value) const {
  return WriteString(section, key, tString(value ? "true" : "false"));
}

ConfigErr AIniFile::WriteInt(const tString& section, const tString& key, std::int32_t value) const {
  // Sixteen bytes hold the longest value, -2147483648, which takes eleven characters and the
  // terminator.
  char text[16];
  std::snprintf(text, sizeof text, "%" PRId32, value);
  return WriteString(section, key, tString(text));
}

}  // namespace game
