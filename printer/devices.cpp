#include "devices.h"

#include <strings.h>

#include <algorithm>
#include <cstring>

namespace pagebmp {
namespace {

constexpr Device kDevices[] = {
    {"Page Images", 1},
    {"Page Images (copies)", 99},
};

constexpr Paper kPapers[] = {
    {DMPAPER_LETTER, 2159, 2794},
    {DMPAPER_A4, 2100, 2970},
};

// Custom sheets from 1 cm to 1 m a side.
constexpr std::int32_t kMinCustomTenthsMm = 100;
constexpr std::int32_t kMaxCustomTenthsMm = 10000;

const Paper& PaperOf(SHORT id) {
  for (const Paper& paper : kPapers) {
    if (paper.id == id) return paper;
  }
  return kPapers[1];  // A4
}

std::int32_t TenthsMmToDots(std::int32_t tenths, std::int32_t dpi) {
  return static_cast<std::int32_t>((static_cast<std::int64_t>(tenths) * dpi + 127) / 254);
}

bool Has(const DEVMODEA* mode, DWORD field) { return mode != nullptr && (mode->dmFields & field) != 0; }

}  // namespace

const Device* FindDevice(const char* name) {
  if (name == nullptr) return nullptr;
  for (const Device& device : kDevices) {
    if (strcasecmp(device.name, name) == 0) return &device;
  }
  return nullptr;
}

std::span<const Paper> Papers() { return kPapers; }

PrinterGeometry GeometryOf(const Device& device, const DEVMODEA* mode) {
  std::int32_t width = PaperOf(Has(mode, DM_PAPERSIZE) ? mode->dmPaperSize : DMPAPER_A4).widthTenthsMm;
  std::int32_t length = PaperOf(Has(mode, DM_PAPERSIZE) ? mode->dmPaperSize : DMPAPER_A4).lengthTenthsMm;
  if (Has(mode, DM_PAPERWIDTH) && Has(mode, DM_PAPERLENGTH) && mode->dmPaperWidth >= kMinCustomTenthsMm &&
      mode->dmPaperLength >= kMinCustomTenthsMm) {
    width = std::min<std::int32_t>(mode->dmPaperWidth, kMaxCustomTenthsMm);
    length = std::min<std::int32_t>(mode->dmPaperLength, kMaxCustomTenthsMm);
  }
  if (Has(mode, DM_ORIENTATION) && mode->dmOrientation == DMORIENT_LANDSCAPE) std::swap(width, length);
  std::int32_t dpi = kDefaultDotsPerInch;
  if (Has(mode, DM_PRINTQUALITY) && mode->dmPrintQuality > 0) {
    dpi = std::clamp<std::int32_t>(mode->dmPrintQuality, kMinDotsPerInch, kMaxDotsPerInch);
  }
  PrinterGeometry geometry{};
  geometry.dotsPerInchX = geometry.dotsPerInchY = dpi;
  geometry.sheetWidth = TenthsMmToDots(width, dpi);
  geometry.sheetHeight = TenthsMmToDots(length, dpi);
  // A quarter-inch margin the printer cannot reach, all round.
  const std::int32_t margin = dpi / 4;
  geometry.offsetX = geometry.offsetY = margin;
  geometry.printableWidth = std::max(1, geometry.sheetWidth - 2 * margin);
  geometry.printableHeight = std::max(1, geometry.sheetHeight - 2 * margin);
  geometry.copies = 1;
  if (Has(mode, DM_COPIES) && mode->dmCopies > 1)
    geometry.copies = std::min<std::int32_t>(mode->dmCopies, device.maxCopies);
  return geometry;
}

void DefaultMode(const Device& device, const DEVMODEA* input, DEVMODEA* output) {
  DEVMODEA mode{};
  const std::size_t nameLength = std::min(std::strlen(device.name), sizeof mode.dmDeviceName - 1);
  std::memcpy(mode.dmDeviceName, device.name, nameLength);
  mode.dmSpecVersion = 0x0400;
  mode.dmSize = sizeof(DEVMODEA);
  mode.dmFields = DM_ORIENTATION | DM_PAPERSIZE | DM_COPIES | DM_PRINTQUALITY | DM_COLLATE;
  mode.dmOrientation = DMORIENT_PORTRAIT;
  mode.dmPaperSize = DMPAPER_A4;
  mode.dmCopies = 1;
  mode.dmPrintQuality = static_cast<SHORT>(kDefaultDotsPerInch);
  mode.dmCollate = 0;
  if (input != nullptr) {
    const DWORD set = input->dmFields;
    if ((set & DM_ORIENTATION) != 0) mode.dmOrientation = input->dmOrientation;
    if ((set & DM_PAPERSIZE) != 0) mode.dmPaperSize = input->dmPaperSize;
    if ((set & DM_PAPERLENGTH) != 0) mode.dmPaperLength = input->dmPaperLength;
    if ((set & DM_PAPERWIDTH) != 0) mode.dmPaperWidth = input->dmPaperWidth;
    if ((set & DM_COPIES) != 0) mode.dmCopies = input->dmCopies;
    if ((set & DM_PRINTQUALITY) != 0) mode.dmPrintQuality = input->dmPrintQuality;
    if ((set & DM_COLLATE) != 0) mode.dmCollate = input->dmCollate;
    mode.dmFields |= set & (DM_PAPERLENGTH | DM_PAPERWIDTH);
  }
  *output = mode;
}

}  // namespace pagebmp
