// Printing: a printer port drawing on the printer a print-setup record
// names, the job, its pages and copies, and the progress of a job.
//
// A caller creates a printer port from the record, locks it and makes it
// current, starts the job, and for each page starts the page, draws (copies
// its page into the port) and ends the page, until gfxEndPage answers
// kGfxErrPrintDone; then it ends the job. While a job runs, gfxPrintIdle
// lets the job notice that the user cancelled it.
#pragma once

#include <cstdint>
#include <string>

#include "gfx/gfx.h"
#include "win/kernel.h"

inline constexpr GfxErr kGfxErrPrintFailed = 10803;    // the job failed
inline constexpr GfxErr kGfxErrPrintAborted = 10804;   // the user or the spooler aborted the job
inline constexpr GfxErr kGfxErrPrintDone = 10805;      // every page and copy is done
inline constexpr GfxErr kGfxErrRecordInUse = 10856;    // a printer port already uses the record
inline constexpr GfxErr kGfxErrNoPrinter = 10857;      // no printer chosen in the record
inline constexpr GfxErr kGfxErrNoJob = 10858;          // no job started
inline constexpr GfxErr kGfxErrJobActive = 10859;      // a job is already printing
inline constexpr GfxErr kGfxErrNoPageOpen = 10861;     // no page open
inline constexpr GfxErr kGfxErrPageStillOpen = 10862;  // a page is still open

// The last page of a range that ends where the caller says (gfxEndPage's
// last-page flag).
inline constexpr std::uint16_t kGfxLastPageOpen = 0xFFFF;
// Print-dialog flag: copies are collated (the whole range, copy after copy).
inline constexpr std::uint32_t kGfxPrintCollate = 0x10;

// The print-setup record: the printer (device names and device mode, as a
// print-setup dialog hands them over), the document and the range, and
// what the printer port fills in.
struct PrintRecord {
  std::uint16_t valid = 0;   // non-zero when a printer was chosen
  std::string documentName;  // the job's name and the progress dialog's caption
  std::uint16_t firstPage = 1;
  std::uint16_t lastPage = 1;  // kGfxLastPageOpen: up to the page the caller marks last
  std::uint16_t copies = 1;
  Rect printableRect{};         // (0, 0, HORZRES, VERTRES) in device pixels
  Rect paperRect{};             // the whole sheet relative to the printable area
  std::int16_t paperWidth = 0;  // the sheet in device pixels
  std::int16_t paperHeight = 0;
  std::uint16_t resolutionX = 0;  // dots per inch
  std::uint16_t resolutionY = 0;
  std::uint16_t failed = 0;
  std::uint16_t aborted = 0;
  std::uint16_t done = 0;
  std::uint16_t currentPage = 0;
  std::uint16_t sheetsPrinted = 0;  // pages times copies so far
  Point pageOrigin{};               // the printable rect's top-left on the current page
  GfxPort* printerPort = nullptr;   // the port using the record
  HGLOBAL deviceMode = nullptr;     // a DEVMODEA, or none
  HGLOBAL deviceNames = nullptr;    // a DEVNAMES and its texts
  std::uint32_t flags = 0;          // kGfxPrintCollate

  // Frees the device names, the device mode and the name; not valid after.
  // A printer port still using the record aborts its job and prints no
  // more (its calls answer 10857).
  void Release();
};

// What a job tells its callback. kind: 0 the job starts, 1 it ends, 2 an
// error (errorKind 0 general, 1 out of memory, 2 out of disk), 3 idle.
struct GfxPrintNotice {
  std::uintptr_t callerData;
  std::uint32_t retryAllowed;
  std::uint32_t kind;
  std::uint32_t errorKind;
};
inline constexpr std::uint32_t kGfxPrintJobStarts = 0;
inline constexpr std::uint32_t kGfxPrintJobEnds = 1;
inline constexpr std::uint32_t kGfxPrintError = 2;
inline constexpr std::uint32_t kGfxPrintIdle = 3;
inline constexpr std::uint32_t kGfxPrintErrorGeneral = 0;
inline constexpr std::uint32_t kGfxPrintErrorMemory = 1;
inline constexpr std::uint32_t kGfxPrintErrorDisk = 2;
// Non-zero goes on (for an error that allows it: try again); 0 cancels.
using GfxPrintCallback = std::uint32_t (*)(const GfxPrintNotice* notice, std::uintptr_t userValue);

// A printer port for the record (palette null = the default one): 10857
// when no printer was chosen, 10856 when another port uses the record,
// 10807 when the driver or the printer will not open, 10802 when it is not
// a raster printer. Null on failure.
GfxPort* gfxCreatePrinterPort(PrintRecord* record, GfxPalette* palette);

// Each call works on the current port, which must be a printer port (else
// 10867).
// Starts the job. Without a callback the built-in one shows a progress
// dialog with a Cancel button over the owner window callerData names, and
// reports spooler errors in message boxes. 10859 while another job prints.
GfxErr gfxStartDoc(std::uintptr_t callerData, GfxPrintCallback callback, std::uintptr_t userValue);
GfxErr gfxStartPage();
// lastPage non-zero marks the page just printed as the range's last.
// kGfxErrPrintDone when every page and copy is done.
GfxErr gfxEndPage(std::uint16_t lastPage);
GfxErr gfxEndDoc();
// Lets the job's callback run (the built-in one pumps the thread's
// messages); kGfxErrPrintAborted when it cancelled the job.
GfxErr gfxPrintIdle();
