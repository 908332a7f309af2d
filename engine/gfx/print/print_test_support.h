// A print-setup record for the page-image printer writing into a folder.
#pragma once

#include <string>

#include "gfx/print/print.h"
#include "platform/testing/print_setup.h"

namespace vorlak::gfx::test_support {

using platform::test_hooks::kPageImageCopies;
using platform::test_hooks::kPageImages;

inline void FillRecord(PrintRecord& record, const std::string& folder, const char* device = kPageImages) {
  record.valid = 1;
  record.documentName = "Job";
  record.deviceNames = platform::test_hooks::MakeDeviceNames(platform::test_hooks::kPageImageDriver, device, folder);
  record.deviceMode = platform::test_hooks::MakeSmallDeviceMode();
}

}  // namespace vorlak::gfx::test_support
