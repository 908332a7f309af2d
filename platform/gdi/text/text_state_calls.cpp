// The DC's text settings: SetTextAlign, GetTextAlign, SetTextJustification.
#include <algorithm>

#include "gdi/gdi_objects.h"
#include "win/kernel.h"

using namespace platform::gdi;

namespace {

constexpr UINT kAlignBits = TA_UPDATECP | TA_CENTER | TA_BASELINE;
// Beyond any coordinate drawing works in; keeps the space's size defined.
constexpr long long kMaxBreakExtra = 1 << 30;

}  // namespace

UINT SetTextAlign(HDC dc, UINT align) {
  auto lock = LockGdi();
  DcObject* context = FindDc(dc);
  if (context == nullptr) return static_cast<UINT>(GDI_ERROR);
  const UINT previous = context->state.textAlign;
  context->state.textAlign = align & kAlignBits;
  return previous;
}

UINT GetTextAlign(HDC dc) {
  auto lock = LockGdi();
  DcObject* context = FindDc(dc);
  return context == nullptr ? static_cast<UINT>(GDI_ERROR) : context->state.textAlign;
}

BOOL SetTextJustification(HDC dc, int breakExtra, int breakCount) {
  if (breakCount < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  auto lock = LockGdi();
  DcObject* context = FindDc(dc);
  if (context == nullptr) return FALSE;
  // No breaks (or no extra space) ends justification and its error term.
  // The space is in logical units, as the characters' advances are laid out.
  Justification& justification = context->state.justification;
  const int extra = static_cast<int>(std::clamp<long long>(breakExtra, -kMaxBreakExtra, kMaxBreakExtra));
  if (breakCount == 0 || extra == 0) {
    justification = Justification{};
  } else {
    justification = Justification{extra / breakCount, extra % breakCount};
  }
  return TRUE;
}
