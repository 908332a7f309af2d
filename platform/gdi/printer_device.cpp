/*
 * Loads a printer driver module by name, resolves its four printer calls, and builds the device
 * record that printer device contexts share: the geometry the driver describes for a device under
 * a device mode, checked before use, plus a white 24-bit page image when drawing is wanted. The
 * driver is held by shared pointer, so its module is freed with its last user. A device destroyed
 * with its job still open ends that job without keeping its sheets. PrinterDeviceCaps answers
 * GetDeviceCaps from the stored geometry alone.
 */
#include "gdi/printer_device.h"

#include <cstring>

#include "win/kernel.h"

namespace platform::gdi {
namespace {

template <typename Proc>
bool Resolve(HMODULE module, const char* name, Proc* out) {
  *out = reinterpret_cast<Proc>(GetProcAddress(module, name));
  // False when the module exports no such name; *out is then null.
  return *out != nullptr;
}

// Millimetres of a number of dots, rounded.
int Millimetres(std::int32_t dots, std::int32_t dotsPerInch) {
  if (dotsPerInch <= 0) return 0;
  // Computes dots times 25.4 over dots per inch, with half a millimetre added before the integer
  // division so the result rounds. For example, 389 dots at 50 dpi give (98806 + 250) / 500 = 198.
  return static_cast<int>((static_cast<std::int64_t>(dots) * 254 + dotsPerInch * 5) / (dotsPerInch * 10));
}

// Sheets wider or taller than this (a metre at 600 dots per inch) are not
// drawn: a driver's answer must not make the layer allocate without bound.
constexpr std::int32_t kMaxPageSide = 24000;

bool SaneGeometry(const PrinterGeometry& g) {
  return g.printableWidth > 0 && g.printableHeight > 0 && g.printableWidth <= kMaxPageSide &&
         g.printableHeight <= kMaxPageSide && g.dotsPerInchX > 0 && g.dotsPerInchY > 0 && g.copies >= 1 &&
         g.sheetWidth >= g.printableWidth && g.sheetHeight >= g.printableHeight && g.offsetX >= 0 && g.offsetY >= 0;
}

}  // namespace

std::shared_ptr<PrinterDriver> PrinterDriver::Load(const char* driverName) {
  if (driverName == nullptr || *driverName == '\0') {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const std::string file = std::string(driverName) + ".DRV";
  // Built with new rather than make_shared because the constructor is private.
  std::shared_ptr<PrinterDriver> driver(new PrinterDriver());
  driver->module_ = LoadLibraryA(file.c_str());
  // The loader's own last error is left in place for the caller.
  if (driver->module_ == nullptr) return nullptr;
  if (!Resolve(driver->module_, kPrinterDescribeSymbol, &driver->describe) ||
      !Resolve(driver->module_, kPrinterOpenJobSymbol, &driver->openJob) ||
      !Resolve(driver->module_, kPrinterWriteSheetSymbol, &driver->writeSheet) ||
      !Resolve(driver->module_, kPrinterCloseJobSymbol, &driver->closeJob)) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    // Returning null drops the only reference, so the destructor frees the module just loaded.
    return nullptr;
  }
  return driver;
}

PrinterDriver::~PrinterDriver() {
  if (module_ != nullptr) FreeLibrary(module_);
}

PrinterDevice::~PrinterDevice() {
  if (job == JobState::kOpen) CloseJob(false);
}

void PrinterDevice::CloseJob(bool keep) {
  // The handle is cleared after the call, so a second CloseJob or the destructor does not close
  // the same job again.
  if (driverJob != nullptr) driver->closeJob(driverJob, keep ? 1 : 0);
  driverJob = nullptr;
  pageOpen = false;
}

std::shared_ptr<PrinterDevice> OpenPrinterDevice(LPCSTR driverName, LPCSTR device, LPCSTR port, const DEVMODEA* mode,
                                                 bool withPage) {
  std::shared_ptr<PrinterDriver> driver = PrinterDriver::Load(driverName);
  if (driver == nullptr) return nullptr;
  auto printer = std::make_shared<PrinterDevice>();
  // describe fills the geometry before it is checked. A device the driver does not know, or
  // geometry outside the limits, gives no device.
  if (device == nullptr || driver->describe(device, mode, &printer->geometry) == 0 ||
      !SaneGeometry(printer->geometry)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  printer->driver = std::move(driver);
  printer->device = device;
  printer->port = port != nullptr ? port : "";
  if (withPage) {
    printer->page = MakeSurface(printer->geometry.printableWidth, printer->geometry.printableHeight, 24, 4);
    if (printer->page.bits == nullptr) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return nullptr;
    }
    // Fills the whole image, row padding included, with 0xFF so a fresh page is white.
    std::memset(printer->page.bits, 0xFF, static_cast<std::size_t>(printer->page.stride) * printer->page.height);
  }
  return printer;
}

int PrinterDeviceCaps(const PrinterDevice& printer, int index) {
  const PrinterGeometry& g = printer.geometry;
  switch (index) {
    case DRIVERVERSION:
      return 0x400;
    case TECHNOLOGY:
      return DT_RASPRINTER;
    case HORZSIZE:
      return Millimetres(g.printableWidth, g.dotsPerInchX);
    case VERTSIZE:
      return Millimetres(g.printableHeight, g.dotsPerInchY);
    case HORZRES:
      return g.printableWidth;
    case VERTRES:
      return g.printableHeight;
    case BITSPIXEL:
      return 24;
    case PLANES:
      return 1;
    case NUMBRUSHES:
    case NUMPENS:
    case NUMCOLORS:
      return -1;
    case RASTERCAPS:
      return RC_BITBLT | RC_BITMAP64 | RC_DI_BITMAP | RC_DIBTODEV | RC_STRETCHBLT | RC_STRETCHDIB;
    case LOGPIXELSX:
      return g.dotsPerInchX;
    case LOGPIXELSY:
      return g.dotsPerInchY;
    case COLORRES:
      return 24;
    case PHYSICALWIDTH:
      return g.sheetWidth;
    case PHYSICALHEIGHT:
      return g.sheetHeight;
    case PHYSICALOFFSETX:
      return g.offsetX;
    case PHYSICALOFFSETY:
      return g.offsetY;
    default:
      // Any capability not listed answers 0.
      return 0;
  }
}

}  // namespace platform::gdi
