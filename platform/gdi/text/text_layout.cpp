#include "gdi/text/text_layout.h"

#include "gdi/dc_access.h"
#include "win/kernel.h"

namespace platform::gdi::text {

TextRun LayOutText(RealizedFont& font, std::string_view text, const Justification& justification) {
  TextRun run;
  run.rest = justification;
  run.advances.reserve(text.size());
  for (const char c : text) {
    const auto character = static_cast<unsigned char>(c);
    long long advance = font.GlyphOf(character).advance;
    if (character == kBreakCharacter) {
      advance += run.rest.perBreak;
      // The remainder is one unit more (or less) for each break until used.
      if (run.rest.remainder != 0) {
        const int unit = run.rest.remainder > 0 ? 1 : -1;
        advance += unit;
        run.rest.remainder -= unit;
      }
    }
    // The caller's justification and a long text could pass any int; both
    // stay inside the coordinates drawing works in.
    run.advances.push_back(AddCoordinates(advance, 0));
    run.width = AddCoordinates(run.width, advance);
  }
  return run;
}

bool ValidText(const char* text, int count) {
  if (count < 0 || (count > 0 && text == nullptr)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  return true;
}

}  // namespace platform::gdi::text
