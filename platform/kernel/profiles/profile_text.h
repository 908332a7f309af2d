// The text of a profile (INI) file, read and edited line by line: what the
// profile calls do once the file is in memory. Lines are kept as they were
// written, their own line endings included (CR LF, LF or a lone CR), so an
// edit changes only the lines it must.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::kernel {

class ProfileText {
 public:
  explicit ProfileText(std::string_view text);

  // The value of the key in the first section of that name that holds it.
  std::optional<std::string> Find(std::string_view section, std::string_view key) const;
  // Section names in file order, one per section line.
  std::vector<std::string> SectionNames() const;
  // Keys of every section of that name, in file order.
  std::vector<std::string> KeyNames(std::string_view section) const;

  // Replaces the key's line, or adds "key=value" after the last entry of the
  // first section of that name, or adds the section at the end.
  void Set(std::string_view section, std::string_view key, std::string_view value);
  // Removes the key from every section of that name; false when none held it.
  bool RemoveKey(std::string_view section, std::string_view key);
  // Removes every section of that name with its lines; false when none.
  bool RemoveSection(std::string_view section);

  std::string Text() const;

 private:
  enum class Kind { Other, Section, Entry };
  struct Line {
    std::string raw;  // as written, with its line ending
    Kind kind = Kind::Other;
    std::string name;   // the section's or the key's name, trimmed
    std::string value;  // an entry's value, trimmed and unquoted
  };

  // A section's line and one past its last line.
  struct Range {
    std::size_t start;
    std::size_t end;
  };

  static Line Classify(std::string raw);
  // Every section with that name, in file order.
  std::vector<Range> SectionsNamed(std::string_view section) const;
  // The entry line of the key (already trimmed) inside the section.
  std::optional<std::size_t> FindEntry(const Range& range, std::string_view key) const;
  // Drops the lines marked, in one pass; false when none was marked.
  bool EraseMarked(const std::vector<bool>& erase);

  std::vector<Line> lines_;
};

}  // namespace platform::kernel
