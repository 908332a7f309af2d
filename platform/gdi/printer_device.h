// A printer as its device contexts see it: the driver module, the device's
// geometry under the device mode, the page image drawing goes into, and
// the job in progress. (GDI lock held, except where said.)
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "gdi/surface.h"
#include "platform/printer_driver.h"
#include "win/print.h"

namespace platform::gdi {

// The driver module, loaded by name and freed with its last user.
class PrinterDriver {
 public:
  // "NAME" loads "NAME.DRV"; null (with ERROR_MOD_NOT_FOUND or
  // ERROR_PROC_NOT_FOUND) when it will not load or lacks a printer call.
  // Loads modules: call without the GDI lock.
  static std::shared_ptr<PrinterDriver> Load(const char* driverName);
  ~PrinterDriver();
  PrinterDriver(const PrinterDriver&) = delete;
  PrinterDriver& operator=(const PrinterDriver&) = delete;

  PrinterDescribeProc describe = nullptr;
  PrinterOpenJobProc openJob = nullptr;
  PrinterWriteSheetProc writeSheet = nullptr;
  PrinterCloseJobProc closeJob = nullptr;

 private:
  PrinterDriver() = default;
  HMODULE module_ = nullptr;
};

enum class JobState { kNone, kOpen, kFailed };

struct PrinterDevice {
  PrinterDevice() = default;
  PrinterDevice(const PrinterDevice&) = delete;
  PrinterDevice& operator=(const PrinterDevice&) = delete;
  // A job still open is ended without keeping its sheets.
  ~PrinterDevice();

  std::shared_ptr<PrinterDriver> driver;
  std::string device;
  std::string port;
  PrinterGeometry geometry{};
  Surface page;  // 24 bits, the printable area; none for an information context

  JobState job = JobState::kNone;
  void* driverJob = nullptr;
  int jobId = 0;
  bool pageOpen = false;
  ABORTPROC abortProc = nullptr;

  // Ends the driver's job; keep false removes what it put out.
  void CloseJob(bool keep);
};

// The device a driver, device and output port name under a device mode
// (null: the device's defaults), with its page image when drawing is
// wanted; null (last error set) when the driver does not load or does not
// know the device. Call without the GDI lock.
std::shared_ptr<PrinterDevice> OpenPrinterDevice(LPCSTR driver, LPCSTR device, LPCSTR port, const DEVMODEA* mode,
                                                 bool withPage);

// GetDeviceCaps of a printer.
int PrinterDeviceCaps(const PrinterDevice& printer, int index);

}  // namespace platform::gdi
