/*
 * Reads the profile's language and the CVW.INI "dref" switch once at load and turns them into the
 * library state's region code and data-reference flag. ReadLoadSettings reads both strings into
 * four-byte buffers, then RegionCodeOf maps the language to its position in kRegions and
 * IgnoresDataReferences tests for "no"; both comparisons ignore case and need the whole length to
 * match.
 */
#include "library_settings.h"

#include <array>
#include <strings.h>

#include "library_state.h"
#include "win/kernel.h"

namespace cincore {
namespace {

// Region codes by position; "---" marks codes no language maps to.
constexpr std::array<const char*, 22> kRegions = {
    "enu", "fra", "eng", "deu", "ita", "nld", "fra", "sve", "esn", "dan", "ptg",
    "frc", "nor", "---", "---", "eng", "---", "fin", "fra", "deu", "---", "isl",
};

// Both values are read into four bytes: three characters and the zero.
constexpr DWORD kSettingBytes = 4;

// Lengths are compared first, so "fr" or "fran" never match "fra" as a prefix.
bool EqualNoCase(std::string_view a, const char* b) {
  return a.size() == std::char_traits<char>::length(b) && strncasecmp(a.data(), b, a.size()) == 0;
}

}  // namespace

std::uint16_t RegionCodeOf(std::string_view language) {
  for (std::size_t code = 0; code < kRegions.size(); ++code) {
    // The first match wins: "fra" gives 1, never 6 or 18, and "eng" gives 2, never 15.
    if (EqualNoCase(language, kRegions[code])) return static_cast<std::uint16_t>(code);
  }
  return 0;
}

bool IgnoresDataReferences(std::string_view dref) { return EqualNoCase(dref, "no"); }

void ReadLoadSettings() {
  char language[kSettingBytes] = {};
  const DWORD languageLength = GetProfileStringA("intl", "sLanguage", "enu", language, sizeof language);
  char dref[kSettingBytes] = {};
  const DWORD drefLength =
      GetPrivateProfileStringA("Override 32", "dref", "yes", dref, sizeof dref, "CVW.INI");
  LibraryState& library = Library();
  // A returned length that does not fit the buffer is read as an empty string, which gives region
  // code 0.
  library.regionCode = RegionCodeOf(std::string_view(language, languageLength < sizeof language ? languageLength : 0));
  library.ignoreDataReferences = IgnoresDataReferences(std::string_view(dref, drefLength < sizeof dref ? drefLength : 0));
}

}  // namespace cincore
