// The document calls of printer DCs: jobs, pages, the abort procedure and
// the printer escapes. Finished pages go to the driver one sheet per copy;
// a sheet the driver could not put out is offered to the abort procedure,
// which may have it written again or end the job.
#include <cstring>

#include "gdi/gdi_objects.h"
#include "gdi/printer_device.h"

using namespace platform::gdi;

using GdiLock = std::unique_lock<platform::RankedRecursiveMutex>;

namespace {

// The printer behind a printer DC, or null (ERROR_INVALID_HANDLE).
std::shared_ptr<PrinterDevice> PrinterOf(HDC dc) {
  const DcObject* context = FindDc(dc);
  if (context == nullptr || context->dcKind != DcKind::Printer) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return context->printer;
}

// The abort procedure's answer for a code, asked without the GDI lock (it
// pumps the program's messages); TRUE when there is none and code is 0.
BOOL AskAbortProc(GdiLock& lock, HDC dc, ABORTPROC procedure, int code) {
  if (procedure == nullptr) return code == 0;
  lock.unlock();
  const BOOL answer = procedure(dc, code);
  lock.lock();
  return answer;
}

// A job that cannot go on: its sheets are removed and later calls fail
// until EndDoc or AbortDoc.
int FailJob(PrinterDevice& printer, int code) {
  printer.CloseJob(false);
  printer.job = JobState::kFailed;
  return code;
}

int PutOutPage(GdiLock& lock, HDC dc, const std::shared_ptr<PrinterDevice>& printer) {
  if (!AskAbortProc(lock, dc, printer->abortProc, 0)) return FailJob(*printer, SP_APPABORT);
  for (std::int32_t copy = 0; copy < printer->geometry.copies; ++copy) {
    while (true) {
      // The job may have been ended while the abort procedure ran.
      if (printer->job != JobState::kOpen) return SP_ERROR;
      const Surface& page = printer->page;
      const int result = printer->driver->writeSheet(printer->driverJob, page.Row(0), page.width, page.height,
                                                     page.bottomUp ? -page.stride : page.stride);
      if (result > 0) break;
      if (!AskAbortProc(lock, dc, printer->abortProc, result)) {
        return FailJob(*printer, printer->abortProc != nullptr ? SP_APPABORT : result);
      }
    }
  }
  return 1;
}

}  // namespace

int StartDocA(HDC dc, const DOCINFOA* info) {
  static int jobIds = 0;
  auto lock = LockGdi();
  std::shared_ptr<PrinterDevice> printer = PrinterOf(dc);
  if (printer == nullptr || info == nullptr || printer->job != JobState::kNone) return SP_ERROR;
  const char* port = info->lpszOutput != nullptr ? info->lpszOutput : printer->port.c_str();
  void* job = nullptr;
  const int result = printer->driver->openJob(printer->device.c_str(), port, info->lpszDocName, &job);
  if (result <= 0) return result;
  printer->driverJob = job;
  printer->job = JobState::kOpen;
  printer->pageOpen = false;
  jobIds = jobIds % 0x7FFFFFFF + 1;
  printer->jobId = jobIds;
  return printer->jobId;
}

int StartPage(HDC dc) {
  auto lock = LockGdi();
  std::shared_ptr<PrinterDevice> printer = PrinterOf(dc);
  if (printer == nullptr || printer->job != JobState::kOpen || printer->pageOpen) return SP_ERROR;
  Surface& page = printer->page;
  std::memset(page.bits, 0xFF, static_cast<std::size_t>(page.stride) * page.height);
  page.NoteChange();
  printer->pageOpen = true;
  return 1;
}

int EndPage(HDC dc) {
  auto lock = LockGdi();
  std::shared_ptr<PrinterDevice> printer = PrinterOf(dc);
  if (printer == nullptr || printer->job != JobState::kOpen || !printer->pageOpen) return SP_ERROR;
  printer->pageOpen = false;
  return PutOutPage(lock, dc, printer);
}

int EndDoc(HDC dc) {
  auto lock = LockGdi();
  std::shared_ptr<PrinterDevice> printer = PrinterOf(dc);
  if (printer == nullptr || printer->job == JobState::kNone) return SP_ERROR;
  const bool failed = printer->job == JobState::kFailed;
  printer->CloseJob(true);
  printer->job = JobState::kNone;
  return failed ? SP_ERROR : 1;
}

int AbortDoc(HDC dc) {
  auto lock = LockGdi();
  std::shared_ptr<PrinterDevice> printer = PrinterOf(dc);
  if (printer == nullptr || printer->job == JobState::kNone) return SP_ERROR;
  printer->CloseJob(false);
  printer->job = JobState::kNone;
  return 1;
}

int SetAbortProc(HDC dc, ABORTPROC procedure) {
  auto lock = LockGdi();
  std::shared_ptr<PrinterDevice> printer = PrinterOf(dc);
  if (printer == nullptr) return SP_ERROR;
  printer->abortProc = procedure;
  return 1;
}

int Escape(HDC dc, int escape, int inputSize, LPCSTR input, LPVOID output) {
  auto lock = LockGdi();
  const DcObject* context = FindDc(dc);
  if (context == nullptr || context->printer == nullptr) return 0;
  const PrinterGeometry& g = context->printer->geometry;
  switch (escape) {
    case QUERYESCSUPPORT: {
      if (input == nullptr || inputSize < static_cast<int>(sizeof(int))) return 0;
      int asked = 0;
      std::memcpy(&asked, input, sizeof asked);
      return asked == QUERYESCSUPPORT || asked == GETPRINTINGOFFSET || asked == GETPHYSPAGESIZE ? 1 : 0;
    }
    case GETPRINTINGOFFSET:
    case GETPHYSPAGESIZE: {
      if (output == nullptr) return 0;
      const POINT point =
          escape == GETPRINTINGOFFSET ? POINT{g.offsetX, g.offsetY} : POINT{g.sheetWidth, g.sheetHeight};
      std::memcpy(output, &point, sizeof point);
      return 1;
    }
    default:
      return 0;
  }
}
