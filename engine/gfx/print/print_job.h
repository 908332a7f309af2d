// The job of a printer port: its start, pages, copies and end, and the
// spooler codes the printer reports, told to the job's callback.
#pragma once

#include "gfx/print/printer_port.h"

namespace vorlak::gfx {

GfxErr StartJob(PortRecord& port, std::uintptr_t callerData, GfxPrintCallback callback, std::uintptr_t userValue);
GfxErr StartJobPage(PortRecord& port);
GfxErr EndJobPage(PortRecord& port, bool lastPage);
GfxErr EndJob(PortRecord& port);
// Aborts the printer's job and ends it.
GfxErr AbortJob(PortRecord& port);
GfxErr IdleJob(PortRecord& port);
// A port that goes away with its job running: the callback hears that the
// job ends and no job is active any more.
void ForgetJob(PrinterPort& printer);

// The built-in callback: a progress dialog over the owner window (the
// caller data) with a Cancel button, and message boxes for errors.
std::uint32_t BuiltInPrintCallback(const GfxPrintNotice* notice, std::uintptr_t userValue);

}  // namespace vorlak::gfx
