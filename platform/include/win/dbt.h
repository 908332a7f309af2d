// Device-change notices: WM_DEVICECHANGE as sent to top-level windows when a
// disc arrives in or leaves a drive.
#pragma once

#include "win/types.h"

inline constexpr UINT WM_DEVICECHANGE = 0x0219;

// wParam of WM_DEVICECHANGE.
inline constexpr WPARAM DBT_DEVICEARRIVAL = 0x8000;
inline constexpr WPARAM DBT_DEVICEQUERYREMOVE = 0x8001;
inline constexpr WPARAM DBT_DEVICEREMOVECOMPLETE = 0x8004;

inline constexpr DWORD DBT_DEVTYP_VOLUME = 0x00000002;
inline constexpr WORD DBTF_MEDIA = 0x0001;
inline constexpr LRESULT BROADCAST_QUERY_DENY = 0x424D5144;

struct DEV_BROADCAST_HDR {
  DWORD dbch_size;
  DWORD dbch_devicetype;
  DWORD dbch_reserved;
};

// lParam of a volume notice. Linux: the record stays valid for the life of the
// process, so notices can be posted.
struct DEV_BROADCAST_VOLUME {
  DWORD dbcv_size;
  DWORD dbcv_devicetype;
  DWORD dbcv_reserved;
  DWORD dbcv_unitmask;  // bit 0 = drive A
  WORD dbcv_flags;
};
