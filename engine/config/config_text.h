// The configuration text: finding sections, keys and values in the cached
// text of an INI-style file, and planning the splices that change it. No I/O
// here: the configuration manager loads, caches and writes the text.
//
// Lines end at CR, CR LF or LF. Blanks and tabs start a line without
// counting. "[name]" heads a section; within it ";" starts a comment and a
// line with "=" is an entry "key = value". Names compare without regard to
// case; the first matching section and key win.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorlak::config {

struct LineSpan {
  std::size_t start;  // first character of the line
  std::size_t end;    // the line end (or the end of the text)
  std::size_t next;   // first character after the line end
};

struct SectionSpan {
  LineSpan header;
  std::string_view name;
  std::size_t end;  // start of the next section's header line, or the end of the text
};

struct EntrySpan {
  LineSpan line;
  std::string_view key;
  std::size_t afterEquals;   // first character after "="
  std::string_view value;    // trimmed, quotes removed
};

class ConfigText {
 public:
  explicit ConfigText(std::string_view text) : text_(text) {}

  std::vector<SectionSpan> Sections() const;
  std::optional<SectionSpan> FindSection(std::string_view name) const;
  std::vector<EntrySpan> Entries(const SectionSpan& section) const;
  std::optional<EntrySpan> FindEntry(const SectionSpan& section, std::string_view key) const;

 private:
  std::string_view text_;
};

// One change of the text: remove `remove` bytes at `position`, insert `insert`.
struct Splice {
  std::size_t position = 0;
  std::size_t remove = 0;
  std::string insert;
};

enum class EditResult { kPlanned, kNotFound };

// What configSetString does to the text; section, key and value may be null
// (removal forms). Returns kNotFound when a removal names what is missing.
EditResult PlanSetString(std::string_view text, const char* section, const char* key, const char* value,
                         Splice& splice);

// A splice changes the text unless it replaces bytes by the very same bytes.
// A change of letter case alone is a change: it is saved like any other.
bool SpliceChangesText(std::string_view text, const Splice& splice);

bool EqualsNoCase(std::string_view a, std::string_view b);

}  // namespace vorlak::config
