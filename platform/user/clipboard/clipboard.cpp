// The process's clipboard: which thread has it open, the window that owns
// it, and the data of each format.
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/lock_order.h"
#include "win/gdi.h"
#include "win/kernel.h"
#include "win/user.h"

namespace {

// One per process, reached only through TheClipboard. openBy holds the opening thread's id, with 0
// meaning closed. openWith is the window given to OpenClipboard and becomes owner on
// EmptyClipboard. data maps each format to its handle; an entry may hold null.
struct Clipboard {
  platform::RankedMutex mutex{platform::LockRank::kClipboard};
  DWORD openBy = 0;  // 0: closed
  HWND openWith = nullptr;
  HWND owner = nullptr;
  std::map<UINT, HANDLE> data;
};

Clipboard& TheClipboard() {
  static Clipboard clipboard;
  return clipboard;
}

using Released = std::vector<std::pair<UINT, HANDLE>>;

// Bitmaps and palettes are GDI objects; every other format a global block.
// Freed after the clipboard's lock is left (GDI and memory take their own).
void Release(const Released& released) {
  for (const auto& [format, data] : released) {
    if (data == nullptr) continue;
    if (format == CF_BITMAP || format == CF_PALETTE) DeleteObject(static_cast<HGDIOBJ>(data));
    else GlobalFree(data);
  }
}

// The nonzero check keeps a closed clipboard, whose openBy is 0, from matching.
bool OpenedByCaller(const Clipboard& c) { return c.openBy != 0 && c.openBy == GetCurrentThreadId(); }

}  // namespace

BOOL OpenClipboard(HWND owner) {
  Clipboard& c = TheClipboard();
  std::lock_guard lock(c.mutex);
  // The same thread may open it again; that succeeds and replaces openWith.
  if (c.openBy != 0 && c.openBy != GetCurrentThreadId()) return FALSE;
  c.openBy = GetCurrentThreadId();
  c.openWith = owner;
  return TRUE;
}

BOOL CloseClipboard() {
  Clipboard& c = TheClipboard();
  std::lock_guard lock(c.mutex);
  if (!OpenedByCaller(c)) return FALSE;
  c.openBy = 0;
  c.openWith = nullptr;
  return TRUE;
}

BOOL EmptyClipboard() {
  Clipboard& c = TheClipboard();
  Released released;
  {
    std::lock_guard lock(c.mutex);
    if (!OpenedByCaller(c)) return FALSE;
    // The handles are copied out and freed only after the lock is left.
    released.assign(c.data.begin(), c.data.end());
    c.data.clear();
    // The owner is the window named when the clipboard was opened, which may be null.
    c.owner = c.openWith;
  }
  Release(released);
  return TRUE;
}

HANDLE SetClipboardData(UINT format, HANDLE data) {
  Clipboard& c = TheClipboard();
  Released released;
  {
    std::lock_guard lock(c.mutex);
    if (!OpenedByCaller(c) || format == 0) return nullptr;
    // A new format's slot starts null; Release skips that null. Setting the handle already held
    // frees nothing.
    HANDLE& slot = c.data[format];
    if (slot != data) released.emplace_back(format, slot);
    slot = data;
  }
  Release(released);
  return data;
}

HANDLE GetClipboardData(UINT format) {
  Clipboard& c = TheClipboard();
  std::lock_guard lock(c.mutex);
  // Only the opening thread may read; any other thread, or any caller while closed, gets null.
  if (!OpenedByCaller(c)) return nullptr;
  const auto found = c.data.find(format);
  return found != c.data.end() ? found->second : nullptr;
}

// No open is required here, and a format whose stored handle is null counts as absent.
BOOL IsClipboardFormatAvailable(UINT format) {
  Clipboard& c = TheClipboard();
  std::lock_guard lock(c.mutex);
  const auto found = c.data.find(format);
  return found != c.data.end() && found->second != nullptr ? TRUE : FALSE;
}
