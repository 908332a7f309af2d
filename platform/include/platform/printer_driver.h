// What the layer's printer device contexts ask of a printer driver (a shared
// object "NAME.DRV", loaded by the driver name of the printer's device
// names). Besides these calls a driver answers ordinals 90 (ExtDeviceMode)
// and 91 (DeviceCapabilities), see win/print.h and platform/ordinal_exports.h.
//
// The layer draws each page into a 24-bit image; the driver only describes
// the device and puts out finished sheets. A driver links nothing of the
// layer, so any program that carries the layer can load it.
#pragma once

#include <stdint.h>

#include "win/gdi.h"

extern "C" {

// A device under a device mode: the printable area and the whole sheet in
// device pixels, the printable area's top-left on the sheet, and how many
// sheets the driver puts out for each page (the device mode's copies).
struct PrinterGeometry {
  int32_t printableWidth;
  int32_t printableHeight;
  int32_t dotsPerInchX;
  int32_t dotsPerInchY;
  int32_t sheetWidth;
  int32_t sheetHeight;
  int32_t offsetX;
  int32_t offsetY;
  int32_t copies;
};

// Non-zero when device is one of the driver's; fills geometry for the
// device mode (null = the device's defaults).
typedef int (*PrinterDescribeProc)(const char* device, const DEVMODEA* mode, PrinterGeometry* geometry);
// Starts a job on the output port for a document; 1 with *job set, or a
// spooler code (SP_ERROR, SP_OUTOFDISK, SP_OUTOFMEMORY).
typedef int (*PrinterOpenJobProc)(const char* device, const char* port, const char* document, void** job);
// Puts out one sheet: rows of 24-bit pixels (blue, green, red), top row
// first, stride bytes apart. 1, or a spooler code; a failed sheet may be
// written again.
typedef int (*PrinterWriteSheetProc)(void* job, const uint8_t* rows, int32_t width, int32_t height, int32_t stride);
// Ends a job; keep 0 removes every sheet it put out (the job was aborted).
typedef int (*PrinterCloseJobProc)(void* job, int keep);

}  // extern "C"

inline constexpr const char* kPrinterDescribeSymbol = "PrinterDescribe";
inline constexpr const char* kPrinterOpenJobSymbol = "PrinterOpenJob";
inline constexpr const char* kPrinterWriteSheetSymbol = "PrinterWriteSheet";
inline constexpr const char* kPrinterCloseJobSymbol = "PrinterCloseJob";
