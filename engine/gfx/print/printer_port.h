// The printer port's own state and the operations the port base calls for
// it: opening the printer, locking (the printer's device context), the
// page metrics, and the end of a job whose port goes away.
#pragma once

#include <cstdint>

#include "gfx/port/port_record.h"
#include "gfx/print/print.h"
#include "win/print.h"

namespace vorlak::gfx {

// A global block locked while it is held.
class LockedGlobal {
 public:
  LockedGlobal() = default;
  ~LockedGlobal() { Reset(); }
  LockedGlobal(const LockedGlobal&) = delete;
  LockedGlobal& operator=(const LockedGlobal&) = delete;
  // False when the block does not lock.
  bool Lock(HGLOBAL block);
  void Reset();
  void* data() const { return data_; }
  SIZE_T size() const { return size_; }

 private:
  HGLOBAL block_ = nullptr;
  void* data_ = nullptr;
  SIZE_T size_ = 0;
};

// A printer driver module, freed with its holder.
class DriverModule {
 public:
  DriverModule() = default;
  ~DriverModule() {
    if (module_ != nullptr) FreeLibrary(module_);
  }
  DriverModule(const DriverModule&) = delete;
  DriverModule& operator=(const DriverModule&) = delete;
  bool Load(const char* driverName);
  HMODULE get() const { return module_; }

 private:
  HMODULE module_ = nullptr;
};

struct PrinterPort {
  ~PrinterPort();

  PortRecord* owner = nullptr;  // the port this is the printer state of
  PrintRecord* record = nullptr;
  LockedGlobal names;
  LockedGlobal mode;
  const char* driverName = nullptr;  // within names
  const char* deviceName = nullptr;
  const char* outputName = nullptr;
  DriverModule driver;
  EXTDEVICEMODEPROC extDeviceMode = nullptr;      // ordinal 90
  DEVICECAPABILITIESPROC capabilities = nullptr;  // ordinal 91
  // The job.
  std::uintptr_t callerData = 0;
  GfxPrintCallback callback = nullptr;
  std::uintptr_t userValue = 0;
  bool jobActive = false;
  bool collate = false;
  std::uint16_t driverCopies = 1;  // copies the driver makes of each page
  bool pageOpen = false;
  std::uint16_t currentPage = 0;
  std::uint16_t repeatsDone = 0;
  std::uint16_t repeatsPerPage = 1;
  std::int32_t lastSpoolerCode = 0;

  DEVMODEA* deviceMode() const { return static_cast<DEVMODEA*>(mode.data()); }
};

// Opens the record's printer for a new port: its names, its driver and an
// information context that must show a raster printer.
GfxErr InitPrinterPort(PortRecord& port, PrintRecord& record);
// The port's lock; the first level makes the printer's device context.
GfxErr LockPrinterPort(PortRecord& port);
// Reads the printable area, resolution and sheet into the record.
void PageMetrics(PortRecord& port);
// The port's device context goes away while a job runs: the job is aborted.
void EndPrinterJobAtUnlock(PortRecord& port);

// The current port when it is a printer port, else null with 10867 (10857
// when its record was released).
PortRecord* CurrentPrinterPort();
// A record released while a port uses it: the port's job is aborted and
// the port lets go of the record (it prints no more).
void ForgetPrintRecord(PrintRecord& record);
// The printer port whose job is active, or null.
PortRecord*& ActivePrintingPort();

}  // namespace vorlak::gfx
