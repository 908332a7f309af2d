// Printing: printer device contexts and their documents (GDI32), the device
// mode and device names records a printer is chosen with, and what a printer
// driver answers by ordinal.
//
// Linux: a printer driver is a shared object found by the name "DRIVER.DRV"
// (see platform/printer_driver.h for the calls the layer makes of it); the
// printer DC draws each page into a 24-bit image that the driver writes out.
#pragma once

#include "win/gdi.h"

// ---- Printer device contexts ----------------------------------------------
inline constexpr int DT_RASPRINTER = 2;
inline constexpr int PHYSICALWIDTH = 110;
inline constexpr int PHYSICALHEIGHT = 111;
inline constexpr int PHYSICALOFFSETX = 112;
inline constexpr int PHYSICALOFFSETY = 113;

// Spooler codes: what the abort procedure is told and what failed document
// calls answer.
inline constexpr int SP_ERROR = -1;
inline constexpr int SP_APPABORT = -2;
inline constexpr int SP_USERABORT = -3;
inline constexpr int SP_OUTOFDISK = -4;
inline constexpr int SP_OUTOFMEMORY = -5;

struct DOCINFOA {
  int cbSize;
  LPCSTR lpszDocName;
  LPCSTR lpszOutput;
  LPCSTR lpszDatatype;
  DWORD fwType;
};

// Called with 0 while pages spool and with a spooler code when spooling
// fails; TRUE goes on (and tries the failed write again), FALSE ends the job.
using ABORTPROC = BOOL (*)(HDC dc, int code);

// Escape functions.
inline constexpr int QUERYESCSUPPORT = 8;
inline constexpr int GETPHYSPAGESIZE = 12;
inline constexpr int GETPRINTINGOFFSET = 13;

WIN_CALLS_BEGIN
// Job and page calls answer a positive number on success and a spooler
// code (at most 0) on failure. Drawing goes into the open page; EndPage
// hands it to the driver, once for each copy the device mode asks of it.
int StartDocA(HDC dc, const DOCINFOA* info);
int StartPage(HDC dc);
int EndPage(HDC dc);
int EndDoc(HDC dc);
// Ends the job without printing: the pages it wrote are removed.
int AbortDoc(HDC dc);
int SetAbortProc(HDC dc, ABORTPROC procedure);
// QUERYESCSUPPORT (input: the escape as an int) answers 1 for the escapes a
// printer DC takes; GETPRINTINGOFFSET and GETPHYSPAGESIZE fill a POINT.
// Other DCs and escapes answer 0.
int Escape(HDC dc, int escape, int inputSize, LPCSTR input, LPVOID output);
WIN_CALLS_END

// ---- Device modes ---------------------------------------------------------
inline constexpr DWORD DM_ORIENTATION = 0x00000001;
inline constexpr DWORD DM_PAPERSIZE = 0x00000002;
inline constexpr DWORD DM_PAPERLENGTH = 0x00000004;
inline constexpr DWORD DM_PAPERWIDTH = 0x00000008;
inline constexpr DWORD DM_COPIES = 0x00000100;
inline constexpr DWORD DM_PRINTQUALITY = 0x00000400;
inline constexpr DWORD DM_COLLATE = 0x00008000;

inline constexpr SHORT DMORIENT_PORTRAIT = 1;
inline constexpr SHORT DMORIENT_LANDSCAPE = 2;
inline constexpr SHORT DMPAPER_LETTER = 1;
inline constexpr SHORT DMPAPER_A4 = 9;

// The device names of a print-setup: offsets from the record's start to
// the driver, device and output port names (zero-terminated texts).
struct DEVNAMES {
  WORD wDriverOffset;
  WORD wDeviceOffset;
  WORD wOutputOffset;
  WORD wDefault;
};

// ---- Printer drivers, by ordinal ------------------------------------------
inline constexpr WORD kExtDeviceModeOrdinal = 90;
inline constexpr WORD kDeviceCapabilitiesOrdinal = 91;

// DeviceCapabilities queries: DC_COPIES answers the most copies the driver
// prints of a page; DC_PAPERS fills WORD paper ids and DC_PAPERSIZE a POINT
// (tenths of a millimetre) for each, in the same order, when output is not
// null; both answer the count.
inline constexpr WORD DC_PAPERS = 2;
inline constexpr WORD DC_PAPERSIZE = 3;
inline constexpr WORD DC_COPIES = 18;
using DEVICECAPABILITIESPROC = DWORD (*)(LPCSTR device, LPCSTR port, WORD index, LPSTR output, const DEVMODEA* mode);

// ExtDeviceMode: mode 0 answers the size of the driver's device mode;
// DM_OUT_BUFFER fills output with the device's default mode, changed by the
// fields input sets when DM_IN_BUFFER is given. IDOK (1) or a negative
// answer on failure.
inline constexpr WORD DM_OUT_BUFFER = 2;
inline constexpr WORD DM_IN_BUFFER = 8;
using EXTDEVICEMODEPROC = int (*)(HWND window, HMODULE driver, DEVMODEA* output, LPCSTR device, LPCSTR port,
                                  const DEVMODEA* input, LPCSTR profile, WORD mode);
