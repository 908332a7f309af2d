// Print jobs: pages and copies counted against the record's range, the
// spooler codes reported through the job's callback, and the manager's
// calls on the current printer port.
#include "gfx/print/print_job.h"

#include <algorithm>

#include "win/user.h"

namespace vorlak::gfx {
namespace {

PrinterPort& Printer(PortRecord& port) { return *port.printer; }
PrintRecord& Record(PortRecord& port) { return *port.printer->record; }

// A callback may pump the program's messages, and the application may
// release the record meanwhile: the port has then aborted the job and let go
// of the record, which must not be read again.
bool RecordReleased(const PortRecord& port) { return port.printer->record == nullptr; }

// Tells the job's callback, with the current port put back afterwards.
std::uint32_t Tell(PrinterPort& printer, std::uint32_t kind, bool retryAllowed, std::uint32_t errorKind = 0) {
  const GfxPrintNotice notice{printer.callerData, retryAllowed ? 1u : 0u, kind, errorKind};
  GfxPort* current = gfxGetPort();
  const std::uint32_t answer = printer.callback(&notice, printer.userValue);
  if (current != nullptr && IsLivePort(current)) gfxSetPort(current);
  return answer;
}

// A spooler code: remembered, and reported; answers non-zero only when the
// callback answers non-zero and the code allowed a retry.
std::uint32_t SpoolerCode(PortRecord& port, int code, bool retryAllowed) {
  PrinterPort& printer = Printer(port);
  printer.lastSpoolerCode = code;
  if (code == SP_APPABORT || code == SP_USERABORT) {
    Record(port).aborted = 1;
    return 0;
  }
  std::uint32_t answer = 0;
  if (code == 0) {
    answer = Tell(printer, kGfxPrintIdle, retryAllowed);
  } else if (code == SP_OUTOFMEMORY) {
    answer = Tell(printer, kGfxPrintError, retryAllowed, kGfxPrintErrorMemory);
  } else if (code == SP_OUTOFDISK) {
    answer = Tell(printer, kGfxPrintError, retryAllowed, kGfxPrintErrorDisk);
  } else {
    retryAllowed = false;
    answer = Tell(printer, kGfxPrintError, false, kGfxPrintErrorGeneral);
  }
  return answer != 0 && retryAllowed ? 1 : 0;
}

// The printer asks while it spools: 0 to go on, or a code it failed with.
BOOL AbortProcedure(HDC, int code) {
  PortRecord* port = ActivePrintingPort();
  if (port == nullptr) return FALSE;
  return SpoolerCode(*port, code, true) != 0 ? TRUE : FALSE;
}

// A failed call of the printer: its code reported, the job failed unless
// it was aborted; the result for the caller.
GfxErr FailedCall(PortRecord& port, int code) {
  if (RecordReleased(port)) return kGfxErrPrintAborted;
  SpoolerCode(port, code, false);
  if (RecordReleased(port)) return kGfxErrPrintAborted;
  PrintRecord& record = Record(port);
  if (record.aborted == 0) record.failed = 1;
  return record.aborted != 0 ? kGfxErrPrintAborted : kGfxErrPrintFailed;
}

void JobOff(PortRecord& port) {
  Printer(port).jobActive = false;
  Printer(port).pageOpen = false;
  if (ActivePrintingPort() == &port) ActivePrintingPort() = nullptr;
}

// Brings the program's foreground window back after the printer took it.
class ForegroundKeeper {
 public:
  ForegroundKeeper() : window_(GetForegroundWindow()) {
    if (window_ != nullptr && GetWindowThreadProcessId(window_, nullptr) != GetCurrentThreadId()) window_ = nullptr;
  }
  ~ForegroundKeeper() {
    if (window_ != nullptr && IsWindow(window_)) SetForegroundWindow(window_);
  }
  ForegroundKeeper(const ForegroundKeeper&) = delete;
  ForegroundKeeper& operator=(const ForegroundKeeper&) = delete;

 private:
  HWND window_;
};

// The job's state as an answer, 0 while it may go on.
GfxErr JobStatus(PortRecord& port) {
  const PrintRecord& record = Record(port);
  if (record.failed != 0) return kGfxErrPrintFailed;
  if (record.aborted != 0) return kGfxErrPrintAborted;
  if (record.done != 0) return kGfxErrPrintDone;
  return 0;
}

}  // namespace

void ForgetJob(PrinterPort& printer) {
  printer.jobActive = false;
  printer.pageOpen = false;
  if (ActivePrintingPort() == printer.owner) ActivePrintingPort() = nullptr;
  Tell(printer, kGfxPrintJobEnds, false);
}

GfxErr StartJob(PortRecord& port, std::uintptr_t callerData, GfxPrintCallback callback, std::uintptr_t userValue) {
  if (ActivePrintingPort() != nullptr) return kGfxErrJobActive;
  PrinterPort& printer = Printer(port);
  PrintRecord& record = Record(port);
  printer.callerData = callerData;
  printer.callback = callback != nullptr ? callback : BuiltInPrintCallback;
  printer.userValue = userValue;
  SetAbortProc(port.dc, AbortProcedure);
  printer.jobActive = true;
  ActivePrintingPort() = &port;
  record.failed = record.aborted = record.done = 0;
  record.currentPage = 0;
  record.sheetsPrinted = 0;
  printer.pageOpen = false;
  printer.currentPage = record.firstPage;
  printer.repeatsDone = 0;
  printer.repeatsPerPage = printer.collate ? 1 : std::max<std::uint16_t>(record.copies, 1);
  const std::uint32_t goOn = Tell(printer, kGfxPrintJobStarts, true);
  if (RecordReleased(port)) return kGfxErrPrintAborted;
  if (goOn == 0) {
    record.aborted = 1;
    JobOff(port);
    return kGfxErrPrintAborted;
  }
  int started = 0;
  {
    ForegroundKeeper foreground;
    const DOCINFOA info{sizeof(DOCINFOA), record.documentName.c_str(), nullptr, nullptr, 0};
    started = StartDocA(port.dc, &info);
  }
  if (started <= 0) {
    const GfxErr result = FailedCall(port, started);
    if (RecordReleased(port)) return result;
    Tell(printer, kGfxPrintJobEnds, false);
    JobOff(port);
    return result;
  }
  return 0;
}

GfxErr StartJobPage(PortRecord& port) {
  PrinterPort& printer = Printer(port);
  if (!printer.jobActive) return kGfxErrNoJob;
  if (printer.pageOpen) return kGfxErrPageStillOpen;
  if (const GfxErr status = JobStatus(port); status != 0) return status;
  DrawScope draw(port);
  if (draw.error() != 0) return draw.error();
  const int started = StartPage(port.dc);
  if (started <= 0) return FailedCall(port, started);
  // A page starts with the device context's own state: the port's is
  // selected again.
  DetachDCState(port);
  if (AttachDC(port) != 0) {
    EndPage(port.dc);
    Record(port).failed = 1;
    return kGfxErrPrintFailed;
  }
  PrintRecord& record = Record(port);
  record.currentPage = printer.currentPage;
  record.pageOrigin = {record.printableRect.left, record.printableRect.top};
  printer.pageOpen = true;
  return 0;
}

GfxErr EndJobPage(PortRecord& port, bool lastPage) {
  PrinterPort& printer = Printer(port);
  PrintRecord& record = Record(port);
  if (!printer.jobActive || !printer.pageOpen) return kGfxErrNoPageOpen;
  if (record.done != 0) return kGfxErrPrintDone;
  // The page is over whatever the printer says.
  printer.pageOpen = false;
  const int ended = EndPage(port.dc);
  if (ended <= 0) return FailedCall(port, ended);
  printer.repeatsDone = static_cast<std::uint16_t>(printer.repeatsDone + printer.driverCopies);
  if (printer.repeatsDone >= printer.repeatsPerPage) {
    if (lastPage || printer.currentPage == record.lastPage) {
      if (record.lastPage == kGfxLastPageOpen) record.lastPage = printer.currentPage;
      printer.currentPage = record.firstPage;
    } else {
      ++printer.currentPage;
    }
    printer.repeatsDone = 0;
  }
  record.sheetsPrinted = static_cast<std::uint16_t>(record.sheetsPrinted + printer.driverCopies);
  const long long pages = static_cast<long long>(record.lastPage) - record.firstPage + 1;
  if (record.sheetsPrinted >= pages * std::max<std::uint16_t>(record.copies, 1)) {
    record.done = 1;
    return kGfxErrPrintDone;
  }
  return 0;
}

GfxErr EndJob(PortRecord& port) {
  PrinterPort& printer = Printer(port);
  PrintRecord& record = Record(port);
  if (!printer.jobActive) return kGfxErrNoJob;
  if (printer.pageOpen) return kGfxErrPageStillOpen;
  if (record.failed != 0 || record.aborted != 0) {
    AbortDoc(port.dc);
  } else if (const int ended = EndDoc(port.dc); ended <= 0) {
    SpoolerCode(port, ended, false);
    AbortDoc(port.dc);
    if (record.aborted == 0) record.failed = 1;
  }
  const GfxErr result = record.failed != 0 ? kGfxErrPrintFailed : record.aborted != 0 ? kGfxErrPrintAborted : 0;
  // Off before the callback hears of the end, as ForgetJob does: the
  // record may go while it runs, and the job must not be aborted again.
  JobOff(port);
  Tell(printer, kGfxPrintJobEnds, false);
  return result;
}

GfxErr AbortJob(PortRecord& port) {
  PrinterPort& printer = Printer(port);
  if (!printer.jobActive) return kGfxErrNoJob;
  AbortDoc(port.dc);
  PrintRecord& record = Record(port);
  if (record.failed == 0) record.aborted = 1;
  printer.pageOpen = false;
  return EndJob(port);
}

GfxErr IdleJob(PortRecord& port) {
  PrinterPort& printer = Printer(port);
  if (!printer.jobActive) return kGfxErrNoJob;
  if (const GfxErr status = JobStatus(port); status != 0) return status;
  const std::uint32_t goOn = SpoolerCode(port, 0, true);
  if (RecordReleased(port)) return kGfxErrPrintAborted;
  if (goOn == 0) {
    AbortDoc(port.dc);
    Record(port).aborted = 1;
    return kGfxErrPrintAborted;
  }
  return 0;
}

}  // namespace vorlak::gfx

using namespace vorlak::gfx;

GfxErr gfxStartDoc(std::uintptr_t callerData, GfxPrintCallback callback, std::uintptr_t userValue) {
  PortRecord* port = CurrentPrinterPort();
  if (port == nullptr) return gfxGetError();
  return SetError(StartJob(*port, callerData, callback, userValue));
}

GfxErr gfxStartPage() {
  PortRecord* port = CurrentPrinterPort();
  if (port == nullptr) return gfxGetError();
  return SetError(StartJobPage(*port));
}

GfxErr gfxEndPage(std::uint16_t lastPage) {
  PortRecord* port = CurrentPrinterPort();
  if (port == nullptr) return gfxGetError();
  return SetError(EndJobPage(*port, lastPage != 0));
}

GfxErr gfxEndDoc() {
  PortRecord* port = CurrentPrinterPort();
  if (port == nullptr) return gfxGetError();
  return SetError(EndJob(*port));
}

GfxErr gfxPrintIdle() {
  PortRecord* port = CurrentPrinterPort();
  if (port == nullptr) return gfxGetError();
  return SetError(IdleJob(*port));
}
