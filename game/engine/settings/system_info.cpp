/*
 * Answers the start-up checks' questions about the machine. Two free functions turn a movie
 * library version and a display colour count into a yes/no and a bit depth; the tests check them
 * directly. Most SystemInfo methods ask the engine or the system again on each call: the display
 * mode, the global OS facts, the wave devices, the memory status or the default audio device's
 * caps. The DirectDraw answer alone is read once and kept in the object, so that call is not
 * const.
 */
#include "settings/system_info.h"

#include <strings.h>

#include <vector>

#include "audio/audio.h"
#include "audio/mixer/mixer_caps.h"
#include "config/config.h"
#include "gfx/gfx.h"
#include "mem/mem.h"
#include "os/os.h"
#include "win/winmm.h"

namespace game {
namespace {

constexpr char kMovieLibraryFile[] = "CINCORE.DLL";
constexpr std::uint64_t kMegabyte = 1u << 20;

}  // namespace

bool IsMovieLibraryVersionCurrent(const VS_FIXEDFILEINFO& version) {
  // The whole high dword is compared: the major version sits in its upper word and the minor in
  // its lower. So 0x00020000 (2.0) is below 0x00020001 and refused, 0x00030000 passes, and the low
  // dword never counts.
  return version.dwProductVersionMS >= kMovieLibraryVersionNeeded;
}

std::uint16_t DisplayDepthOfColours(std::uint32_t colours) {
  // For 15, 16 and 24 bits both the count and the count minus one are accepted. Every other count
  // gives 0, 16 colours among them.
  switch (colours) {
    case 256:
      return 8;
    case 0x7FFF:
    case 0x8000:
      return 15;
    case 0xFFFF:
    case 0x10000:
      return 16;
    case 0xFFFFFF:
    case 0x1000000:
      return 24;
    default:
      return 0;
  }
}

std::uint16_t SystemInfo::GetDisplayDepth() const {
  GfxDisplayMode mode{};
  // A display mode that cannot be read reports depth 0, the same as an unknown colour count.
  if (gfxGetDisplayMode(&mode) != 0) return 0;
  return DisplayDepthOfColours(mode.colors);
}

void SystemInfo::GetScreenSize(std::int16_t* width, std::int16_t* height) const {
  GfxDisplayMode mode{};
  // A failed read reports a 0 by 0 screen rather than leaving the outputs unset.
  if (gfxGetDisplayMode(&mode) != 0) mode.width = mode.height = 0;
  *width = static_cast<std::int16_t>(mode.width);
  *height = static_cast<std::int16_t>(mode.height);
}

bool SystemInfo::IsMovieLibraryCurrent() const {
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeA(kMovieLibraryFile, &ignored);
  // A size of 0 means the library or its version block was not found, so it is taken as not
  // current.
  if (size == 0) return false;
  std::vector<unsigned char> block(size);
  if (!GetFileVersionInfoA(kMovieLibraryFile, 0, size, block.data())) return false;
  void* root = nullptr;
  UINT length = 0;
  // The root block is cast to VS_FIXEDFILEINFO only when the query succeeded and returned at least
  // that many bytes.
  if (!VerQueryValueA(block.data(), "\\", &root, &length) || root == nullptr || length < sizeof(VS_FIXEDFILEINFO))
    return false;
  return IsMovieLibraryVersionCurrent(*static_cast<const VS_FIXEDFILEINFO*>(root));
}

std::uint16_t SystemInfo::GetProcessorType() const { return gOsSystemInfo.processorFamily; }

std::uint16_t SystemInfo::GetOSVersion() const { return gOsSystemInfo.windowsVersion; }

bool SystemInfo::HasWaveOut() const { return waveOutGetNumDevs() > 0; }

bool SystemInfo::HasEnoughMemory(std::uint32_t megabytes) const {
  MemStatus status{};
  memGetStatus(&status);
  // The margin is one megabyte below the request, computed in 64 bits. For example, 64 needs 63 ×
  // 1048576 = 66060288 bytes, and 0 or 1 need nothing, so they always pass.
  const std::uint64_t needed = megabytes > 1 ? (megabytes - 1) * kMegabyte : 0;
  return status.totalPhysical >= needed;
}

bool SystemInfo::HasMMX() const { return gOsSystemInfo.mmxPresent != 0; }

bool SystemInfo::IsWindowsNT() const { return gOsSystemInfo.ntFlag != 0; }

bool SystemInfo::UsesDirectSound() const {
  WAVEOUTCAPSA caps{};
  // If the device's caps cannot be read, DirectSound is reported as not in use.
  if (dadoRezGetDevCaps(audioGetDefaultWaveDevice(), &caps, sizeof caps) != MMSYSERR_NOERROR) return false;
  return (caps.dwSupport & kDadoRezCapsDirectSound) != 0;
}

bool SystemInfo::IsDirectDrawEnabled() {
  // The config is read on the first call only. The optional then holds the answer, so a later
  // change to the setting is not seen. Only "true", in any letter case, enables it.
  if (!directDraw_) {
    char value[32] = "";
    configGetString(nullptr, "DirectDraw", "fEnable", value, sizeof value, "");
    directDraw_ = strcasecmp(value, "true") == 0;
  }
  return *directDraw_;
}

}  // namespace game
