/*
 * Parses settings text into lines that each keep their raw bytes and ending, classed as a section
 * header, a key=value entry, or neither. Sections match by name without regard to case, and every
 * section of that name is searched, so duplicates read as one. Edits replace, insert or erase
 * whole lines built through Classify, and Text joins the raw bytes, so lines left alone come back
 * exactly as read.
 */
#include "kernel/profile_text.h"

#include <strings.h>

namespace platform::kernel {

namespace {

constexpr std::string_view kBlanks = " \t";
constexpr std::string_view kNewLine = "\r\n";

// An all-blank text gives an empty view; only spaces and tabs count, so "\ta b " becomes "a b".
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
  // "'x'" gives x and "\"\"" gives an empty value, but mismatched quotes or a lone quote character
  // stay.
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
    return value.substr(1, value.size() - 2);
  }
  return value;
}

bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace

// Each piece runs through its '\n', so "a\nb" gives "a\n" and "b"; empty text gives no lines.
ProfileText::ProfileText(std::string_view text) {
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t newline = text.find('\n', start);
    const std::size_t end = newline == std::string_view::npos ? text.size() : newline + 1;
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
    // Without a ']' the rest of the line is the name; "[ Video 32 ]x" gives "Video 32" and drops
    // what follows the bracket.
    line.name = Trim(content.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
  } else if (!content.empty() && content.front() != ';') {
    const std::size_t equals = content.find('=');
    // Lines that start with ';', have no '=', or have an empty key such as "=x" are not entries
    // and are only carried through.
    if (equals != std::string_view::npos && !Trim(content.substr(0, equals)).empty()) {
      line.kind = Kind::Entry;
      line.name = Trim(content.substr(0, equals));
      // Trimmed before unquoting, so k = "a b" gives a b with its inner blank kept.
      line.value = Unquote(Trim(content.substr(equals + 1)));
    }
  }
  line.raw = std::move(raw);
  return line;
}

std::vector<std::size_t> ProfileText::SectionsNamed(std::string_view section) const {
  std::vector<std::size_t> found;
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    if (lines_[i].kind == Kind::Section && SameName(lines_[i].name, Trim(section))) found.push_back(i);
  }
  return found;
}

// Stops at the next header or the line count; lines before the first header belong to no section.
std::size_t ProfileText::SectionEnd(std::size_t index) const {
  std::size_t end = index + 1;
  while (end < lines_.size() && lines_[end].kind != Kind::Section) ++end;
  return end;
}

std::optional<std::string> ProfileText::Find(std::string_view section, std::string_view key) const {
  for (const std::size_t start : SectionsNamed(section)) {
    // The first match in the first matching section wins; later duplicates are never read.
    for (std::size_t i = start + 1; i < SectionEnd(start); ++i) {
      if (lines_[i].kind == Kind::Entry && SameName(lines_[i].name, Trim(key))) return lines_[i].value;
    }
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
  for (const std::size_t start : SectionsNamed(section)) {
    for (std::size_t i = start + 1; i < SectionEnd(start); ++i) {
      if (lines_[i].kind == Kind::Entry) names.push_back(lines_[i].name);
    }
  }
  return names;
}

void ProfileText::Set(std::string_view section, std::string_view key, std::string_view value) {
  // New lines end in CRLF whatever the file uses; Classify then trims and unquotes the value as it
  // would a read one.
  const std::string entry = std::string(Trim(key)) + "=" + std::string(value) + std::string(kNewLine);
  const std::vector<std::size_t> sections = SectionsNamed(section);
  for (const std::size_t start : sections) {
    for (std::size_t i = start + 1; i < SectionEnd(start); ++i) {
      if (lines_[i].kind == Kind::Entry && SameName(lines_[i].name, Trim(key))) {
        // The line keeps its own ending, so a file's last line stays last.
        const std::string_view ending = std::string_view(lines_[i].raw).substr(WithoutLineEnding(lines_[i].raw).size());
        lines_[i] = Classify(std::string(Trim(key)) + "=" + std::string(value) + std::string(ending));
        return;
      }
    }
  }
  std::size_t after;  // the line the new one follows
  std::vector<Line> added;
  if (!sections.empty()) {
    after = sections.front();
    for (std::size_t i = after + 1; i < SectionEnd(sections.front()); ++i) {
      // New keys follow the section's last entry, so in "[Sound 32]\nActualRate=1\n\n[Video 32]"
      // the blank line still separates the sections.
      if (lines_[i].kind == Kind::Entry) after = i;
    }
  } else {
    after = lines_.size() - (lines_.empty() ? 0 : 1);
    added.push_back(Classify("[" + std::string(Trim(section)) + "]" + std::string(kNewLine)));
  }
  added.push_back(Classify(entry));
  // A last line such as "k=1" gets CRLF first, so the inserted lines start on their own.
  if (!lines_.empty() && lines_[after].raw.back() != '\n') lines_[after].raw += std::string(kNewLine);
  const std::size_t at = lines_.empty() ? 0 : after + 1;
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at), added.begin(), added.end());
}

bool ProfileText::RemoveKey(std::string_view section, std::string_view key) {
  bool removed = false;
  const std::vector<std::size_t> sections = SectionsNamed(section);
  // From the last section back, so earlier indexes stay valid.
  for (auto start = sections.rbegin(); start != sections.rend(); ++start) {
    // Walks from SectionEnd - 1 down to start + 1, so erasing line i leaves lower lines in place;
    // every match is removed.
    for (std::size_t i = SectionEnd(*start); i-- > *start + 1;) {
      if (lines_[i].kind == Kind::Entry && SameName(lines_[i].name, Trim(key))) {
        lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(i));
        removed = true;
      }
    }
  }
  return removed;
}

bool ProfileText::RemoveSection(std::string_view section) {
  const std::vector<std::size_t> sections = SectionsNamed(section);
  for (auto start = sections.rbegin(); start != sections.rend(); ++start) {
    // Erases the header and every line up to the next header, comments and blanks included;
    // reverse order keeps earlier indexes valid.
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(*start),
                 lines_.begin() + static_cast<std::ptrdiff_t>(SectionEnd(*start)));
  }
  return !sections.empty();
}

std::string ProfileText::Text() const {
  std::string text;
  for (const Line& line : lines_) text += line.raw;
  return text;
}

}  // namespace platform::kernel
