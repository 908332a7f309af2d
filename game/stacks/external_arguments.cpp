/*
 * Checks a script's argument words before an external command reads them, reporting under the
 * command's name, or under ExternalCommand when it has none.
 */
#include "external_arguments.h"

#include "report/game_report.h"

namespace game {

bool ExternalArguments::Has(std::int16_t n) const {
  if (n <= 0) return true;
  // Both conditions are needed. For example, with wordCount_ 3 and words_[0] 2, Has(2) holds; with
  // words_[0] 1 it fails.
  if (wordCount_ >= n + 1 && words_[0] >= n) return true;
  ReportError(name_ != nullptr ? name_ : "ExternalCommand", n, "the external command lacks its arguments");
  return false;
}

bool ExternalArguments::InRange(std::int16_t i, std::int16_t low, std::int16_t high) const {
  if (!Has(i)) return false;
  const std::int16_t value = words_[i];
  if (value >= low && value <= high) return true;
  ReportError(name_ != nullptr ? name_ : "ExternalCommand", value, "the external command's argument is out of range");
  return false;
}

}  // namespace game
