// The imaging code reaches the core and the registry through one table
// (imaging/imaging_services.h); this is the core's: its memory exports, its
// client records and errors, and the registry through the library's own
// binding.
#pragma once

namespace cincore {

// Idempotent.
void InstallCoreImagingServices();

}  // namespace cincore
