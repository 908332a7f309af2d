// Which face file a LOGFONT draws with: a face the program added, else the
// system's through fontconfig. The usual Windows families go to faces with
// the same metrics (Liberation Sans, Serif and Mono), so text measures as
// the program expects; DejaVu Sans is the last resort.
#pragma once

#include <optional>

#include "gdi/text/added_fonts.h"
#include "win/gdi.h"

namespace platform::gdi::text {

struct ResolvedFace {
  FaceFile file;
  // The style the face lacks and drawing must make up.
  bool embolden = false;
  bool slant = false;
};

// Null only when no face at all can be found.
std::optional<ResolvedFace> ResolveFace(const LOGFONTA& logFont);

}  // namespace platform::gdi::text
