/*
 * Parses INI-style text line by line into spans that point back into the caller's text, and turns
 * one set or remove request into a single Splice. LineAt cuts the text into lines, and SectionName
 * and EntryOn decide what each line is. ConfigText::Sections and Entries walk those lines, and the
 * Find methods pick the first match by name. PlanSetString uses these spans to choose the cut.
 * Every span and string_view refers into the text given to ConfigText, so that text must outlive
 * the results and stay unchanged until the splice is applied.
 */
#include "config/config_text.h"

#include <cctype>

namespace vorlak::config {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Lines end at CR, CR LF or a lone LF: files written on other systems with
// LF line ends read as lines too.
LineSpan LineAt(std::string_view text, std::size_t start) {
  // The line ends at the first CR or LF, and next skips one line end: two bytes only for CR LF.
  // Example: "a\r\nb" at 0 gives {0, 1, 3}, while "a\n\rb" gives {0, 1, 2}, so the CR then ends an
  // empty line of its own. On a last line with no line end, next equals end.
  std::size_t end = start;
  while (end < text.size() && text[end] != '\r' && text[end] != '\n') ++end;
  std::size_t next = end;
  if (next < text.size()) {
    if (text[next] == '\r' && next + 1 < text.size() && text[next + 1] == '\n') next += 2;
    else ++next;
  }
  return {start, end, next};
}

std::size_t SkipBlanks(std::string_view text, std::size_t position, std::size_t end) {
  while (position < end && IsBlank(text[position])) ++position;
  return position;
}

std::string_view TrimTrailingBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// The name is everything between "[" and the first "]", inner and outer blanks included; text
// after "]" is ignored. A line like "[A" with no "]" is no header and stays part of the section
// above it.
std::optional<std::string_view> SectionName(std::string_view text, const LineSpan& line) {
  const std::size_t first = SkipBlanks(text, line.start, line.end);
  if (first >= line.end || text[first] != '[') return std::nullopt;
  const std::string_view rest = text.substr(first + 1, line.end - first - 1);
  const std::size_t close = rest.find(']');
  if (close == std::string_view::npos) return std::nullopt;
  return rest.substr(0, close);
}

// ";" makes a comment only as the first non-blank character. The key loses only its trailing
// blanks, since leading ones were skipped. afterEquals sits directly after "=", so a replacement
// also drops any blanks that followed it. Quotes come off only when the value is at least two
// characters long and starts and ends with the same quote: "'a" stays "'a".
std::optional<EntrySpan> EntryOn(std::string_view text, const LineSpan& line) {
  const std::size_t first = SkipBlanks(text, line.start, line.end);
  if (first >= line.end || text[first] == ';') return std::nullopt;
  const std::string_view content = text.substr(first, line.end - first);
  const std::size_t equals = content.find('=');
  if (equals == std::string_view::npos) return std::nullopt;
  EntrySpan entry{line, TrimTrailingBlanks(content.substr(0, equals)), first + equals + 1, {}};
  const std::size_t valueStart = SkipBlanks(text, entry.afterEquals, line.end);
  std::string_view value = TrimTrailingBlanks(text.substr(valueStart, line.end - valueStart));
  if (value.size() >= 2 && (value.front() == '\'' || value.front() == '"') && value.back() == value.front())
    value = value.substr(1, value.size() - 2);
  entry.value = value;
  return entry;
}

}  // namespace

// The cast to unsigned char keeps bytes above 127 from reaching std::tolower as negative values.
bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// Each section runs up to the next header's start, and the last one runs to the end of the text.
// Lines before the first header belong to no section and are never searched.
std::vector<SectionSpan> ConfigText::Sections() const {
  std::vector<SectionSpan> sections;
  for (std::size_t position = 0; position < text_.size();) {
    const LineSpan line = LineAt(text_, position);
    if (auto name = SectionName(text_, line)) {
      if (!sections.empty()) sections.back().end = line.start;
      sections.push_back({line, *name, text_.size()});
    }
    position = line.next;
  }
  return sections;
}

// The sections are parsed again on every call. The first match wins, so "[Graphics]" after
// "[graphics]" is never read.
std::optional<SectionSpan> ConfigText::FindSection(std::string_view name) const {
  for (const SectionSpan& section : Sections())
    if (EqualsNoCase(section.name, name)) return section;
  return std::nullopt;
}

std::vector<EntrySpan> ConfigText::Entries(const SectionSpan& section) const {
  std::vector<EntrySpan> entries;
  for (std::size_t position = section.header.next; position < section.end;) {
    const LineSpan line = LineAt(text_, position);
    if (auto entry = EntryOn(text_, line)) entries.push_back(*entry);
    position = line.next;
  }
  return entries;
}

std::optional<EntrySpan> ConfigText::FindEntry(const SectionSpan& section, std::string_view key) const {
  for (const EntrySpan& entry : Entries(section))
    if (EqualsNoCase(entry.key, key)) return entry;
  return std::nullopt;
}

// The splice is cleared first, so a kNotFound result leaves it empty.
EditResult PlanSetString(std::string_view text, const char* section, const char* key, const char* value,
                         Splice& splice) {
  const ConfigText config(text);
  splice = Splice{};
  if (section == nullptr) {  // the whole text goes
    splice.remove = text.size();
    return EditResult::kPlanned;
  }
  const std::optional<SectionSpan> found = config.FindSection(section);
  if (key == nullptr) {  // the section goes, header to the next header
    if (!found) return EditResult::kNotFound;
    splice.position = found->header.start;
    // The removal runs to the next header, so comments just above that header go with this
    // section.
    splice.remove = found->end - found->header.start;
    return EditResult::kPlanned;
  }
  if (!found) {
    if (value == nullptr) return EditResult::kNotFound;
    splice.position = text.size();
    // When the text already ends with a line end, this "\r\n" leaves an empty line before the new
    // header. When it doesn't, it ends the last line instead.
    if (!text.empty()) splice.insert = "\r\n";
    splice.insert += std::string("[") + section + "]\r\n" + key + "=" + value + "\r\n";
    return EditResult::kPlanned;
  }
  const std::vector<EntrySpan> entries = config.Entries(*found);
  for (const EntrySpan& entry : entries) {
    if (!EqualsNoCase(entry.key, key)) continue;
    if (value == nullptr) {  // the entry's line goes, with its line end
      splice.position = entry.line.start;
      splice.remove = entry.line.next - entry.line.start;
    } else {  // the value is replaced; the key text and the line end stay
      splice.position = entry.afterEquals;
      splice.remove = entry.line.end - entry.afterEquals;
      splice.insert = value;
    }
    return EditResult::kPlanned;
  }
  if (value == nullptr) return EditResult::kNotFound;
  // A new entry goes after the section's last entry (or its header).
  const LineSpan& after = entries.empty() ? found->header : entries.back().line;
  splice.position = after.next;
  // A last line without a line end gets one, so the new entry stays a line
  // of its own rather than running on from the old one.
  if (after.next == after.end) splice.insert = "\r\n";
  splice.insert += std::string(key) + "=" + value + "\r\n";
  return EditResult::kPlanned;
}

// Different lengths always mean a change. Equal lengths need a byte compare that is sensitive to
// letter case.
bool SpliceChangesText(std::string_view text, const Splice& splice) {
  if (splice.remove != splice.insert.size()) return true;
  return text.substr(splice.position, splice.remove) != splice.insert;
}

}  // namespace vorlak::config
