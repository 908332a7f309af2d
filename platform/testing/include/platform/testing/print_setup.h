// A printer of the page-image driver (PAGEBMP.DRV, built beside the tests)
// as a print-setup dialog hands it over: device names and a device mode in
// global blocks; and the sheets it wrote into its folder.
#pragma once

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "win/kernel.h"
#include "win/print.h"

namespace platform::test_hooks {

inline constexpr const char* kPageImageDriver = "PAGEBMP";
inline constexpr const char* kPageImages = "Page Images";
inline constexpr const char* kPageImageCopies = "Page Images (copies)";

// DEVNAMES and its three texts in one movable block.
inline HGLOBAL MakeDeviceNames(const std::string& driver, const std::string& device, const std::string& output) {
  const std::size_t size = sizeof(DEVNAMES) + driver.size() + device.size() + output.size() + 3;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
  auto* bytes = static_cast<char*>(GlobalLock(block));
  DEVNAMES names{};
  names.wDriverOffset = sizeof(DEVNAMES);
  names.wDeviceOffset = static_cast<WORD>(names.wDriverOffset + driver.size() + 1);
  names.wOutputOffset = static_cast<WORD>(names.wDeviceOffset + device.size() + 1);
  std::memcpy(bytes, &names, sizeof names);
  std::memcpy(bytes + names.wDriverOffset, driver.c_str(), driver.size() + 1);
  std::memcpy(bytes + names.wDeviceOffset, device.c_str(), device.size() + 1);
  std::memcpy(bytes + names.wOutputOffset, output.c_str(), output.size() + 1);
  GlobalUnlock(block);
  return block;
}

// A4 at 50 dots per inch (389 x 561 printable dots, a 12-dot margin), one
// copy asked of the driver.
inline HGLOBAL MakeSmallDeviceMode() {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DEVMODEA));
  auto* mode = static_cast<DEVMODEA*>(GlobalLock(block));
  mode->dmSize = sizeof(DEVMODEA);
  mode->dmFields = DM_PAPERSIZE | DM_PRINTQUALITY | DM_COPIES;
  mode->dmPaperSize = DMPAPER_A4;
  mode->dmPrintQuality = 50;
  mode->dmCopies = 1;
  GlobalUnlock(block);
  return block;
}

// The files in a folder in name order, which is the order sheets come out.
inline std::vector<std::string> FilesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace platform::test_hooks
