// Device-change notices reaching the OS manager's hidden window: a disc that
// arrives is mounted, one that leaves is forgotten, and Windows is asked not
// to take away other devices while the program runs.
#include "file/device_notices.h"

#include "file/file_state.h"
#include "win/dbt.h"

namespace vorlak::file {

namespace {

template <class Action>
void ForEachDriveInMask(DWORD unitMask, Action action) {
  for (int bit = 0; bit < 26; ++bit) {
    if ((unitMask & (DWORD{1} << bit)) == 0) continue;
    if (DriveEntry* drive = DriveOfNumber(bit + 1)) action(*drive);
  }
}

void MediumArrived(DWORD unitMask) {
  ForEachDriveInMask(unitMask, [](DriveEntry& drive) {
    if (drive.locked != 0) return;
    // Nobody is asked for a disc while a notice is handled.
    --State().noticeCounter;
    fileMountVolume(drive.number);
    ++State().noticeCounter;
  });
}

void MediumRemoved(DWORD unitMask) {
  ForEachDriveInMask(unitMask, [](DriveEntry& drive) { drive.volume = nullptr; });
}

}  // namespace

LRESULT DeviceChangeProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Only these events carry a record; others may put anything in lParam.
  const bool carriesRecord =
      wParam == DBT_DEVICEARRIVAL || wParam == DBT_DEVICEQUERYREMOVE || wParam == DBT_DEVICEREMOVECOMPLETE;
  const auto* header = reinterpret_cast<const DEV_BROADCAST_HDR*>(lParam);
  if (message == WM_DEVICECHANGE && carriesRecord && header != nullptr &&
      header->dbch_devicetype == DBT_DEVTYP_VOLUME) {
    const auto* notice = reinterpret_cast<const DEV_BROADCAST_VOLUME*>(lParam);
    const bool media = (notice->dbcv_flags & DBTF_MEDIA) != 0;
    if (wParam == DBT_DEVICEQUERYREMOVE && !media) return BROADCAST_QUERY_DENY;
    // A notice may arrive between any two calls: it leaves their error alone.
    const FileErr savedError = fileGetError();
    if (wParam == DBT_DEVICEARRIVAL && media) MediumArrived(notice->dbcv_unitmask);
    if (wParam == DBT_DEVICEREMOVECOMPLETE && media) MediumRemoved(notice->dbcv_unitmask);
    SetError(savedError);
  }
  return CallWindowProcA(State().previousWindowProc, window, message, wParam, lParam);
}

}  // namespace vorlak::file
