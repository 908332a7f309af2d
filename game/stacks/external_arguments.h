// The words a script hands an external command: the external's own
// argument count, then its arguments. A command checks that its arguments
// are there (and in range) before it uses them; what is missing or out of
// range is reported with the command's name, and the command does nothing.
#pragma once

#include <cstdint>

namespace game {

class ExternalArguments {
 public:
  ExternalArguments(const char* name, std::int16_t wordCount, const std::int16_t* words)
      : name_(name), wordCount_(words != nullptr && wordCount > 0 ? wordCount : 0), words_(words) {}

  // The external's own count says at least n arguments and the script
  // holds them; reported otherwise.
  bool Has(std::int16_t n) const;
  // Argument i (1-based) lies within low..high; reported otherwise (a
  // missing one included).
  bool InRange(std::int16_t i, std::int16_t low, std::int16_t high) const;
  // The command's name, as reports give it.
  const char* Name() const { return name_; }
  // Argument i (1-based); 0 for one that is not there.
  std::int16_t operator[](std::int16_t i) const { return i >= 1 && i < wordCount_ ? words_[i] : 0; }

 private:
  const char* name_;
  std::int16_t wordCount_;
  const std::int16_t* words_;
};

}  // namespace game
