// The testing calls for files and volumes (platform/testing/files.h).
#include "kernel/files/file_overlay.h"
#include "kernel/system/windows_folder.h"
#include "kernel/volumes/volume_table.h"
#include "platform/testing/files.h"

namespace platform::test_hooks {

// Drives come from the ini file, as read by LoadVolumeTable.
void UseVolumeTable(const std::string& iniPath) { kernel::LoadVolumeTable(iniPath); }

// Empty folders are passed by the fixture's TearDown.
void UseFileOverlay(const std::string& programFolder, const std::string& overlayFolder) {
  kernel::SetOverlay(programFolder, overlayFolder);
}

void UseWindowsFolder(const std::string& hostFolder) { kernel::SetWindowsHostFolder(hostFolder); }

// Only a MediumChange::Done result counts as success. Any other result gives false.
bool ChangeDisc(char letter, const std::string& folder, const std::string& label, std::uint32_t serial) {
  return kernel::ChangeMedium(letter, kernel::Medium{folder, label, serial}) == kernel::MediumChange::Done;
}

}  // namespace platform::test_hooks
