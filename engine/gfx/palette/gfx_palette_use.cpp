// System palette use: static (twenty system colours kept) or no-static
// (only black and white kept, the system colours repainted black and white
// so that windows stay readable while the program owns the palette).
#include "gfx/palette/gfx_palette_use.h"

#include "gfx/gfx_dc.h"
#include "gfx/palette/gfx_palette_record.h"

namespace vorlak::gfx {
namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);

// One system colour and the value it takes in no-static use.
struct NoStaticColor {
  int index;
  COLORREF value;
};

// The first 21 rows apply on every system; the last four only where the
// system has those colours.
constexpr NoStaticColor kNoStaticColors[25] = {
    {COLOR_ACTIVEBORDER, kWhite},  {COLOR_ACTIVECAPTION, kBlack},   {COLOR_APPWORKSPACE, kWhite},
    {COLOR_BACKGROUND, kBlack},    {COLOR_BTNFACE, kWhite},         {COLOR_BTNHIGHLIGHT, kBlack},
    {COLOR_BTNSHADOW, kBlack},     {COLOR_BTNTEXT, kBlack},         {COLOR_CAPTIONTEXT, kWhite},
    {COLOR_GRAYTEXT, kBlack},      {COLOR_HIGHLIGHT, kBlack},       {COLOR_HIGHLIGHTTEXT, kWhite},
    {COLOR_INACTIVEBORDER, kWhite}, {COLOR_INACTIVECAPTION, kWhite}, {COLOR_INACTIVECAPTIONTEXT, kBlack},
    {COLOR_MENU, kWhite},          {COLOR_MENUTEXT, kBlack},        {COLOR_SCROLLBAR, kWhite},
    {COLOR_WINDOW, kWhite},        {COLOR_WINDOWFRAME, kBlack},     {COLOR_WINDOWTEXT, kBlack},
    {COLOR_3DDKSHADOW, kWhite},    {COLOR_3DLIGHT, kWhite},         {COLOR_INFOBK, kWhite},
    {COLOR_INFOTEXT, kBlack},
};

void SetSystemColors(bool fromSaved) {
  PaletteUseState& use = State().paletteUse;
  // Sized for every table row; only the first systemColorCount are used, so that count must not
  // exceed 25.
  INT indexes[25];
  COLORREF colours[25];
  for (int i = 0; i < use.systemColorCount; ++i) {
    indexes[i] = kNoStaticColors[i].index;
    // fromSaved restores the colours SaveSystemColors captured; otherwise the table's black and
    // white are applied.
    colours[i] = fromSaved ? use.savedSystemColors[i] : kNoStaticColors[i].value;
  }
  SetSysColors(use.systemColorCount, indexes, colours);
}

}  // namespace

// Must run before the table's colours are applied, or a later restore would bring back black and
// white.
void SaveSystemColors() {
  PaletteUseState& use = State().paletteUse;
  for (int i = 0; i < use.systemColorCount; ++i) use.savedSystemColors[i] = GetSysColor(kNoStaticColors[i].index);
}

UINT SwitchPaletteUse(HDC dc, UINT wanted) {
  PaletteUseState& use = State().paletteUse;
  const UINT current = GetSystemPaletteUse(dc);
  const UINT previous = use.applied;
  // At any screen depth but 8 only the recorded use changes, and the same happens when both the
  // system and the record already have the wanted use.
  if (State().screenDepth != 8 || (wanted == current && wanted == use.applied)) {
    use.applied = wanted;
    return previous;
  }
  use.applied = wanted;
  SetSystemPaletteUse(dc, wanted);
  // Switching to static restores the saved colours; switching to no-static saves the current ones
  // first, then repaints.
  if (wanted == SYSPAL_STATIC) {
    SetSystemColors(true);
  } else {
    SaveSystemColors();
    SetSystemColors(false);
  }
  // The system palette's layout changed, so every palette must be realized again.
  MarkAllNotRealized();
  // The previous recorded use, a SYSPAL_ value.
  return previous;
}

UINT SwitchScreenPaletteUse(UINT wanted) {
  WindowDc screen(nullptr);
  return SwitchPaletteUse(screen.get(), wanted);
}

bool ScreenInNoStaticUse() {
  WindowDc screen(nullptr);
  return GetSystemPaletteUse(screen.get()) == SYSPAL_NOSTATIC;
}

}  // namespace vorlak::gfx

using namespace vorlak::gfx;

std::uint16_t gfxSetPaletteUse(std::uint16_t noStatic) {
  PaletteUseState& use = State().paletteUse;
  // The request is kept in wantNoStatic, apart from the use actually applied, and is reported as 0
  // or 1.
  const std::uint16_t previous = use.wantNoStatic;
  const std::uint16_t wanted = noStatic != 0 ? 1 : 0;
  SetError(0);
  if (wanted == previous) return previous;
  use.wantNoStatic = wanted;
  SwitchScreenPaletteUse(wanted != 0 ? SYSPAL_NOSTATIC : SYSPAL_STATIC);
  // This also unrealizes palettes when SwitchPaletteUse returned early.
  MarkAllNotRealized();
  return previous;
}
