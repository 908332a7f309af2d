// Printer ports: opening the printer a print-setup record names, the
// printer's device context at the first lock, and the page metrics.
#include "gfx/print/printer_port.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "gfx/print/print_job.h"
#include "win/user.h"

namespace vorlak::gfx {
namespace {

// An information context, deleted with its holder.
class InfoContext {
 public:
  // The context is built from the three names read out of the device names and the locked device
  // mode, and it may be null when creation fails, so callers test get() before querying it.
  InfoContext(const PrinterPort& printer)
      : dc_(CreateICA(printer.driverName, printer.deviceName, printer.outputName, printer.deviceMode())) {}
  // Only a context that was actually created is deleted.
  ~InfoContext() {
    if (dc_ != nullptr) DeleteDC(dc_);
  }
  // Copying is barred so that each context is deleted exactly once.
  InfoContext(const InfoContext&) = delete;
  InfoContext& operator=(const InfoContext&) = delete;
  HDC get() const { return dc_; }

 private:
  HDC dc_;
};

constexpr int kTechnologyRasterPrinter = DT_RASPRINTER;
constexpr int kTechnologyRasterPrinterAlternate = 11;
// More paper sizes than any driver lists; a larger count is not believed.
constexpr DWORD kMaxPapers = 256;

// A text at an offset of the device names that ends within the block.
const char* NameAt(const LockedGlobal& names, WORD offset) {
  const auto* bytes = static_cast<const char*>(names.data());
  // An offset inside the header or past the block's end yields null, so a 60-byte block rejects an
  // offset of 60.
  if (offset < sizeof(DEVNAMES) || offset >= names.size()) return nullptr;
  // The terminator must be found between the offset and the block's end, so the returned text
  // never runs past the lock.
  if (std::memchr(bytes + offset, '\0', names.size() - offset) == nullptr) return nullptr;
  return bytes + offset;
}

bool ReadNames(PrinterPort& printer) {
  if (printer.names.size() < sizeof(DEVNAMES)) return false;
  DEVNAMES header{};
  std::memcpy(&header, printer.names.data(), sizeof header);
  printer.driverName = NameAt(printer.names, header.wDriverOffset);
  printer.deviceName = NameAt(printer.names, header.wDeviceOffset);
  printer.outputName = NameAt(printer.names, header.wOutputOffset);
  return printer.driverName != nullptr && printer.deviceName != nullptr && printer.outputName != nullptr &&
         *printer.driverName != '\0';
}

// Saturates to the 16-bit range, so 40000 becomes 32767 and -40000 becomes -32768.
std::int16_t Clamp16(long long value) { return static_cast<std::int16_t>(std::clamp<long long>(value, -32768, 32767)); }

// Computes a*b/divisor rounded half up for positive values. A divisor of zero or less returns a
// unchanged.
long long RoundedRatio(long long a, long long b, long long divisor) {
  return divisor > 0 ? (a * b + divisor / 2) / divisor : a;
}

// The sheet in tenths of a millimetre from the device mode: its own size,
// else the size the driver gives its paper id; (0, 0) when neither says.
POINT SheetSize(const PrinterPort& printer) {
  const DEVMODEA* mode = printer.deviceMode();
  POINT sheet{0, 0};
  if (mode == nullptr) return sheet;
  // An explicit width and length in the device mode take precedence over its paper id.
  if ((mode->dmFields & DM_PAPERWIDTH) != 0 && (mode->dmFields & DM_PAPERLENGTH) != 0) {
    sheet = {mode->dmPaperWidth, mode->dmPaperLength};
  } else if ((mode->dmFields & DM_PAPERSIZE) != 0 && printer.capabilities != nullptr) {
    // A first call with no buffer asks only for the count of papers.
    const DWORD count = printer.capabilities(printer.deviceName, printer.outputName, DC_PAPERS, nullptr, mode);
    if (count == 0 || count > kMaxPapers) return sheet;
    std::vector<WORD> ids(count);
    std::vector<POINT> sizes(count);
    // Both lists must come back with the counted length, or the sheet stays (0, 0).
    if (printer.capabilities(printer.deviceName, printer.outputName, DC_PAPERS, reinterpret_cast<LPSTR>(ids.data()),
                             mode) != count ||
        printer.capabilities(printer.deviceName, printer.outputName, DC_PAPERSIZE,
                             reinterpret_cast<LPSTR>(sizes.data()), mode) != count) {
      return sheet;
    }
    // The last matching id wins, and with no match the sheet stays (0, 0).
    for (DWORD i = 0; i < count; ++i) {
      if (ids[i] == static_cast<WORD>(mode->dmPaperSize)) sheet = sizes[i];
    }
  }
  // A paper id's size is given upright: a sheet turned on its side is as
  // wide as it is long, whichever way its size was given.
  if ((mode->dmFields & DM_ORIENTATION) != 0 && mode->dmOrientation == DMORIENT_LANDSCAPE) {
    std::swap(sheet.x, sheet.y);
  }
  return sheet;
}

}  // namespace

bool LockedGlobal::Lock(HGLOBAL block) {
  // Any earlier lock is released first, so a failed Lock leaves the holder empty.
  Reset();
  if (block == nullptr) return false;
  data_ = GlobalLock(block);
  if (data_ == nullptr) return false;
  block_ = block;
  // The size is that of the whole block, which NameAt and the device-mode check rely on as their
  // bound.
  size_ = GlobalSize(block);
  return true;
}

void LockedGlobal::Reset() {
  if (block_ != nullptr) GlobalUnlock(block_);
  block_ = nullptr;
  data_ = nullptr;
  size_ = 0;
}

bool DriverModule::Load(const char* driverName) {
  // The driver's module file is its name with ".DRV" appended.
  const std::string file = std::string(driverName) + ".DRV";
  module_ = LoadLibraryA(file.c_str());
  return module_ != nullptr;
}

void PrinterPortDelete::operator()(PrinterPort* printer) const { delete printer; }

// The destructor drops the job and clears the record's back link, so the record no longer refers
// to a freed port.
PrinterPort::~PrinterPort() {
  if (jobActive) ForgetJob(*this);
  if (record != nullptr) record->printerPort = nullptr;
}

PortRecord*& ActivePrintingPort() {
  // The static starts null and is handed out by reference so that callers can set it. The progress
  // dialog reads it for its title.
  static PortRecord* active = nullptr;
  return active;
}

// A port that is not a printer is reported apart from a printer whose record has been forgotten.
PortRecord* CurrentPrinterPort() {
  PortRecord* port = CurrentPort();
  if (port == nullptr || port->type != PortType::kPrinter || port->printer == nullptr) {
    SetError(kGfxErrBadPort);
    return nullptr;
  }
  if (port->printer->record == nullptr) {
    SetError(kGfxErrNoPrinter);
    return nullptr;
  }
  return port;
}

void ForgetPrintRecord(PrintRecord& record) {
  GfxPort* handle = record.printerPort;
  // The link is cleared before anything else, so a second call returns at once.
  record.printerPort = nullptr;
  if (handle == nullptr || !IsLivePort(handle)) return;
  PortRecord* port = CheckPort(handle);
  // Nothing is touched unless the handle is still live and its port still belongs to this record.
  if (port == nullptr || port->printer == nullptr || port->printer->record != &record) return;
  PrinterPort& printer = *port->printer;
  if (printer.jobActive && port->dc != nullptr) AbortJob(*port);
  if (printer.jobActive) ForgetJob(printer);
  printer.record = nullptr;
  // The name pointers are cleared before the names block is unlocked, because they point into it.
  printer.driverName = printer.deviceName = printer.outputName = nullptr;
  printer.names.Reset();
  printer.mode.Reset();
}

GfxErr InitPrinterPort(PortRecord& port, PrintRecord& record) {
  // On every early return the deleter frees the unfinished port, whose destructor finds no record
  // yet.
  std::unique_ptr<PrinterPort, PrinterPortDelete> printer(new (std::nothrow) PrinterPort());
  if (printer == nullptr) return kGfxErrNoMemory;
  // The names come first because loading the driver needs the driver name.
  if (!printer->names.Lock(record.deviceNames) || !ReadNames(*printer)) return kGfxErrNoPrinter;
  // A device mode too small to be one is none the driver could read.
  if (record.deviceMode != nullptr &&
      (!printer->mode.Lock(record.deviceMode) || printer->mode.size() < sizeof(DEVMODEA))) {
    return kGfxErrGdiFailed;
  }
  if (!printer->driver.Load(printer->driverName)) return kGfxErrGdiFailed;
  // Either entry point may be null, so SheetSize and LockPrinterPort check capabilities before
  // calling it.
  printer->extDeviceMode = reinterpret_cast<EXTDEVICEMODEPROC>(
      GetProcAddress(printer->driver.get(), MAKEINTRESOURCEA(kExtDeviceModeOrdinal)));
  printer->capabilities = reinterpret_cast<DEVICECAPABILITIESPROC>(
      GetProcAddress(printer->driver.get(), MAKEINTRESOURCEA(kDeviceCapabilitiesOrdinal)));
  {
    // The scope deletes the information context on every path before the port is linked.
    InfoContext info(*printer);
    if (info.get() == nullptr) return kGfxErrGdiFailed;
    const int technology = GetDeviceCaps(info.get(), TECHNOLOGY);
    if ((technology != kTechnologyRasterPrinter && technology != kTechnologyRasterPrinterAlternate) ||
        (GetDeviceCaps(info.get(), RASTERCAPS) & RC_BITBLT) == 0) {
      return kGfxErrNotSupported;
    }
  }
  // The links run both ways: the port owns the printer, and the record holds the port's handle,
  // which makes gfxCreatePrinterPort refuse that record later.
  printer->owner = &port;
  printer->record = &record;
  port.printer = std::move(printer);
  record.printerPort = HandleOf(&port);
  return 0;
}

GfxErr LockPrinterPort(PortRecord& port) {
  PrinterPort& printer = *port.printer;
  // The device context is made only at the first lock, and nested locks only add to the count.
  if (port.lockCount == 0) {
    if (printer.record == nullptr) return SetError(kGfxErrNoPrinter);
    PrintRecord& record = *printer.record;
    printer.collate = (record.flags & kGfxPrintCollate) != 0;
    printer.driverCopies = 1;
    DEVMODEA* mode = printer.deviceMode();
    // A copy count of 0 is treated as 1.
    const std::uint16_t wanted = std::max<std::uint16_t>(record.copies, 1);
    // The driver makes the copies only when they are uncollated and within its limit. With 3
    // wanted and a limit of 99, driverCopies becomes 3, while with collation it stays 1.
    if (!printer.collate && mode != nullptr && (mode->dmFields & DM_COPIES) != 0 && printer.capabilities != nullptr) {
      const DWORD most = printer.capabilities(printer.deviceName, printer.outputName, DC_COPIES, nullptr, mode);
      // A driver that cannot answer prints one copy of each page.
      if (most != 0xFFFFFFFFu && wanted <= most) printer.driverCopies = wanted;
    }
    if (mode != nullptr) mode->dmCopies = static_cast<SHORT>(printer.driverCopies);
    HDC dc = CreateDCA(printer.driverName, printer.deviceName, printer.outputName, mode);
    if (dc == nullptr) return SetError(kGfxErrGdiFailed);
    port.dc = dc;
    // PageMetrics fills printableRect before the geometry and the clip use it.
    PageMetrics(port);
    ApplyGeometry(port, record.printableRect, {0, 0}, 0);
    GfxErr error = rgnSetRect(port.clip, &record.printableRect);
    if (error == 0) error = AttachDC(port);
    // On failure the context is detached and lockCount is left unchanged.
    if (error != 0) {
      DetachDC(port);
      return SetError(error);
    }
    port.drawCount = 0;
    port.savedStates = 0;
    ReadDeviceDepth(port);
  }
  ++port.lockCount;
  return SetError(0);
}

void PageMetrics(PortRecord& port) {
  PrinterPort& printer = *port.printer;
  PrintRecord& record = *printer.record;
  HDC dc = port.dc;
  const int width = GetDeviceCaps(dc, HORZRES);
  const int height = GetDeviceCaps(dc, VERTRES);
  record.printableRect = {0, 0, Clamp16(width), Clamp16(height)};
  record.resolutionX = static_cast<std::uint16_t>(GetDeviceCaps(dc, LOGPIXELSX));
  record.resolutionY = static_cast<std::uint16_t>(GetDeviceCaps(dc, LOGPIXELSY));

  long long paperWidth = width;
  long long paperHeight = height;
  const POINT sheet = SheetSize(printer);
  if (sheet.x > 0 && sheet.y > 0) {
    // For a 4800-pixel width, a 2100 sheet and a HORZSIZE of 203, the result is
    // (4800*2100+1015)/2030 = 4966.
    paperWidth = RoundedRatio(width, sheet.x, GetDeviceCaps(dc, HORZSIZE) * 10LL);
    paperHeight = RoundedRatio(height, sheet.y, GetDeviceCaps(dc, VERTSIZE) * 10LL);
  }
  // The printable area is guessed as centred on the paper, and with no sheet size the offset is 0.
  POINT offset{static_cast<LONG>((paperWidth - width) / 2), static_cast<LONG>((paperHeight - height) / 2)};
  int asked = GETPRINTINGOFFSET;
  POINT reported{};
  // The offset escape is asked for only when the query escape reports it is supported. Its answer
  // replaces the centred guess.
  if (Escape(dc, QUERYESCSUPPORT, sizeof asked, reinterpret_cast<LPCSTR>(&asked), nullptr) > 0 &&
      Escape(dc, GETPRINTINGOFFSET, 0, nullptr, &reported) > 0) {
    offset = reported;
  }
  record.paperWidth = Clamp16(paperWidth);
  record.paperHeight = Clamp16(paperHeight);
  // The paper rectangle is given in printable-area coordinates, so the paper begins at the
  // negative offset.
  record.paperRect = {Clamp16(-offset.x), Clamp16(-offset.y), Clamp16(paperWidth - offset.x),
                      Clamp16(paperHeight - offset.y)};
}

void EndPrinterJobAtUnlock(PortRecord& port) {
  // A job still running at the final unlock is aborted, but only while a device context exists.
  if (port.printer != nullptr && port.printer->jobActive && port.dc != nullptr) AbortJob(port);
}

}  // namespace vorlak::gfx

using namespace vorlak::gfx;

GfxPort* gfxCreatePrinterPort(PrintRecord* record, GfxPalette* palette) {
  // Only a valid record that is not already linked to a port is accepted.
  if (record == nullptr || record->valid == 0) {
    SetError(kGfxErrNoPrinter);
    return nullptr;
  }
  if (record->printerPort != nullptr) {
    SetError(kGfxErrRecordInUse);
    return nullptr;
  }
  // The port starts at 1 x 1, and the real page bounds are set at the first lock.
  PortRecord* port = NewPort(PortType::kPrinter, {0, 0, 1, 1}, palette);
  if (port == nullptr) return nullptr;
  if (const GfxErr error = InitPrinterPort(*port, *record); error != 0) {
    DestroyPort(port);
    SetError(error);
    return nullptr;
  }
  SetError(0);
  return HandleOf(port);
}
