/*
 * Splits profile text into Line records, one per physical line, each keeping its raw text with its
 * own ending beside the kind, name and value Classify reads from it. Lookups go through
 * SectionsNamed, which turns each matching section line into a range of line indexes, and
 * FindEntry, which scans one range for a key. Set rewrites or inserts records, RemoveKey and
 * RemoveSection mark lines for EraseMarked to compact, and Text joins the raw strings back, so
 * untouched lines come out byte for byte. Lines before the first section line fall in no range.
 */
#include "kernel/profiles/profile_text.h"

#include <strings.h>

#include <algorithm>

namespace platform::kernel {

namespace {

constexpr std::string_view kBlanks = " \t";
// Used two ways: as a set, where either CR or LF ends a line, and as the CR LF text written after
// each line Set adds.
constexpr std::string_view kNewLine = "\r\n";

// Only spaces and tabs count; an empty or all-blank view gives an empty one, and CR or LF are left
// for WithoutLineEnding.
std::string_view Trim(std::string_view text) {
  const std::size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(kBlanks);
  return text.substr(first, last - first + 1);
}

std::string_view WithoutLineEnding(std::string_view raw) {
  while (!raw.empty() && (raw.back() == '\n' || raw.back() == '\r')) raw.remove_suffix(1);
  return raw;
}

// One pair of matching quotes around a value is not part of it.
std::string_view Unquote(std::string_view value) {
  // A lone quote character or a mismatched pair such as "x' stays as written.
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
    return value.substr(1, value.size() - 2);
  }
  return value;
}

bool SameName(std::string_view a, std::string_view b) {
  // Empty views may carry no address at all, which strncasecmp must not see.
  return a.size() == b.size() && (a.empty() || strncasecmp(a.data(), b.data(), a.size()) == 0);
}

}  // namespace

ProfileText::ProfileText(std::string_view text) {
  // Lines end with CR LF, LF or a lone CR (files saved by old editors).
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t ending = text.find_first_of(kNewLine, start);
    std::size_t end = text.size();
    if (ending != std::string_view::npos) {
      end = ending + 1;
      // A CR directly followed by LF is one ending, so "a\r\r\n" splits into "a\r" and the blank
      // line "\r\n".
      if (text[ending] == '\r' && end < text.size() && text[end] == '\n') ++end;
    }
    lines_.push_back(Classify(std::string(text.substr(start, end - start))));
    start = end;
  }
}

ProfileText::Line ProfileText::Classify(std::string raw) {
  Line line;
  const std::string_view content = Trim(WithoutLineEnding(raw));
  if (!content.empty() && content.front() == '[') {
    line.kind = Kind::Section;
    const std::size_t close = content.find(']');
    // The name ends at the first ']' or, without one, at the line's end; text after ']' is
    // ignored, so "[ video 32 ]" gives "video 32".
    line.name = Trim(content.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
  } else if (!content.empty() && content.front() != ';') {
    // Blank lines and lines starting with ';' never get here; an entry also needs a non-blank key
    // before '=', so "NoEquals" and "=x" stay Other.
    const std::size_t equals = content.find('=');
    if (equals != std::string_view::npos && !Trim(content.substr(0, equals)).empty()) {
      line.kind = Kind::Entry;
      line.name = Trim(content.substr(0, equals));
      // The value is everything after the first '=', so "a=b=c" has value "b=c".
      line.value = Unquote(Trim(content.substr(equals + 1)));
    }
  }
  // content points into raw, so raw may be moved only after its last use above.
  line.raw = std::move(raw);
  return line;
}

std::vector<ProfileText::Range> ProfileText::SectionsNamed(std::string_view section) const {
  // One pass: each section runs to the next section line, so every line is
  // looked at once however many sections share the name.
  const std::string_view name = Trim(section);
  std::vector<Range> found;
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    if (lines_[i].kind != Kind::Section) continue;
    // An end of 0 marks the range still open; a closed range ends past its start, so it is never
    // 0. Each section line closes the open range first.
    if (!found.empty() && found.back().end == 0) found.back().end = i;
    if (SameName(lines_[i].name, name)) found.push_back(Range{i, 0});
  }
  // The last match runs to the end of the file: lines [a], k=1, [b], [A] searched for "a" give
  // ranges {0,2} and {3,4}.
  if (!found.empty() && found.back().end == 0) found.back().end = lines_.size();
  return found;
}

std::optional<std::size_t> ProfileText::FindEntry(const Range& range, std::string_view key) const {
  // Skips the section line itself and stops at the first match, so later duplicates of a key are
  // not seen.
  for (std::size_t i = range.start + 1; i < range.end; ++i) {
    if (lines_[i].kind == Kind::Entry && SameName(lines_[i].name, key)) return i;
  }
  return std::nullopt;
}

std::optional<std::string> ProfileText::Find(std::string_view section, std::string_view key) const {
  for (const Range& range : SectionsNamed(section)) {
    if (const std::optional<std::size_t> at = FindEntry(range, Trim(key))) return lines_[*at].value;
  }
  return std::nullopt;
}

std::vector<std::string> ProfileText::SectionNames() const {
  std::vector<std::string> names;
  for (const Line& line : lines_) {
    if (line.kind == Kind::Section) names.push_back(line.name);
  }
  return names;
}

std::vector<std::string> ProfileText::KeyNames(std::string_view section) const {
  std::vector<std::string> names;
  for (const Range& range : SectionsNamed(section)) {
    for (std::size_t i = range.start + 1; i < range.end; ++i) {
      if (lines_[i].kind == Kind::Entry) names.push_back(lines_[i].name);
    }
  }
  return names;
}

void ProfileText::Set(std::string_view section, std::string_view key, std::string_view value) {
  const std::string_view name = Trim(key);
  const std::vector<Range> sections = SectionsNamed(section);
  for (const Range& range : sections) {
    if (const std::optional<std::size_t> at = FindEntry(range, name)) {
      // The line keeps its own ending, so a file's last line stays last.
      Line& line = lines_[*at];
      const std::string_view ending = std::string_view(line.raw).substr(WithoutLineEnding(line.raw).size());
      // The line is rebuilt from the caller's key and value, so the old key's spelling,
      // indentation and quotes are replaced.
      line = Classify(std::string(name) + "=" + std::string(value) + std::string(ending));
      return;
    }
  }
  std::size_t after;  // the line the new one follows
  std::vector<Line> added;
  if (!sections.empty()) {
    after = sections.front().start;
    for (std::size_t i = after + 1; i < sections.front().end; ++i) {
      // Comments and blank lines after the last entry stay after the new key; with no entries it
      // follows the section line.
      if (lines_[i].kind == Kind::Entry) after = i;
    }
  } else {
    // No section of that name: the new section follows the last line, or starts an empty file.
    after = lines_.size() - (lines_.empty() ? 0 : 1);
    added.push_back(Classify("[" + std::string(Trim(section)) + "]" + std::string(kNewLine)));
  }
  added.push_back(Classify(std::string(name) + "=" + std::string(value) + std::string(kNewLine)));
  // A last line without ending gets CR LF so the added text starts on its own line: "[a]\nx=1"
  // becomes "x=1\r\n" before "[Sound 32]".
  if (!lines_.empty() && WithoutLineEnding(lines_[after].raw).size() == lines_[after].raw.size()) {
    lines_[after].raw += std::string(kNewLine);
  }
  const std::size_t at = lines_.empty() ? 0 : after + 1;
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at), added.begin(), added.end());
}

bool ProfileText::EraseMarked(const std::vector<bool>& erase) {
  std::size_t kept = 0;
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    if (erase[i]) continue;
    if (kept != i) lines_[kept] = std::move(lines_[i]);
    ++kept;
  }
  const bool any = kept != lines_.size();
  lines_.resize(kept);
  return any;
}

bool ProfileText::RemoveKey(std::string_view section, std::string_view key) {
  const std::string_view name = Trim(key);
  std::vector<bool> erase(lines_.size(), false);
  for (const Range& range : SectionsNamed(section)) {
    for (std::size_t i = range.start + 1; i < range.end; ++i) {
      erase[i] = lines_[i].kind == Kind::Entry && SameName(lines_[i].name, name);
    }
  }
  return EraseMarked(erase);
}

bool ProfileText::RemoveSection(std::string_view section) {
  std::vector<bool> erase(lines_.size(), false);
  for (const Range& range : SectionsNamed(section)) {
    // From the section line up to the next section line, so the section's comments and blank lines
    // go with it.
    std::fill(erase.begin() + static_cast<std::ptrdiff_t>(range.start),
              erase.begin() + static_cast<std::ptrdiff_t>(range.end), true);
  }
  return EraseMarked(erase);
}

std::string ProfileText::Text() const {
  std::string text;
  for (const Line& line : lines_) text += line.raw;
  return text;
}

}  // namespace platform::kernel
