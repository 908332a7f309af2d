// A contents object whose questions to the player are answered by the test
// and written down, in order.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "contents/contents.h"

namespace game::test_support {

class ScriptedContents : public AContents {
 public:
  explicit ScriptedContents(const FileSpec& folder, const char* contentsName = "velmor.cfg",
                            const char* stringsName = "velmor.ini")
      : AContents(folder, contentsName, stringsName) {}

  // Unset: the player cancels (0), nothing is tried again (0).
  std::function<std::int16_t(std::int16_t disc)> needDisc;
  std::function<std::int16_t(std::int16_t code)> reportError;
  std::vector<std::string> asked;

  std::int16_t NeedDisc(std::int16_t disc) override {
    asked.push_back("NeedDisc " + std::to_string(disc));
    return needDisc ? needDisc(disc) : 0;
  }
  std::int16_t ReportError(std::int16_t code) override {
    asked.push_back("ReportError " + std::to_string(code));
    return reportError ? reportError(code) : 0;
  }
  std::int16_t ReportVolumeError(const VolumeRequest& request, std::int16_t* quit) override {
    asked.push_back("ReportVolumeError " + std::to_string(request.kind));
    if (quit != nullptr) *quit = request.kind == 0 ? 1 : 0;
    return 0;
  }
};

}  // namespace game::test_support
