// Shared pieces of the text tests: a font made from a face name and height
// and selected into a DC for the length of a scope.
#pragma once

#include <cstring>

#include "win/gdi.h"

namespace platform::gdi::test {

inline LOGFONTA MakeLogFont(const char* face, LONG height, LONG weight = FW_NORMAL, BYTE pitchAndFamily = 0) {
  LOGFONTA lf{};
  lf.lfHeight = height;
  lf.lfWeight = weight;
  lf.lfPitchAndFamily = pitchAndFamily;
  std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
  return lf;
}

class SelectedFont {
 public:
  SelectedFont(HDC dc, const LOGFONTA& lf) : dc_(dc), font_(CreateFontIndirectA(&lf)) {
    previous_ = SelectObject(dc_, font_);
  }
  SelectedFont(HDC dc, const char* face, LONG height) : SelectedFont(dc, MakeLogFont(face, height)) {}
  ~SelectedFont() {
    SelectObject(dc_, previous_);
    DeleteObject(font_);
  }
  SelectedFont(const SelectedFont&) = delete;
  SelectedFont& operator=(const SelectedFont&) = delete;
  HFONT font() const { return font_; }

 private:
  HDC dc_;
  HFONT font_;
  HGDIOBJ previous_ = nullptr;
};

inline SIZE Extent(HDC dc, const char* text) {
  SIZE size{-1, -1};
  GetTextExtentPoint32A(dc, text, static_cast<int>(std::strlen(text)), &size);
  return size;
}

inline TEXTMETRICA Metrics(HDC dc) {
  TEXTMETRICA tm{};
  GetTextMetricsA(dc, &tm);
  return tm;
}

}  // namespace platform::gdi::test
