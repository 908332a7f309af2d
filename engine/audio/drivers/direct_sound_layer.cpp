/*
 * Loads DSOUND.DLL once, when the DirectSound settings allow it, into one process-wide layer
 * holding its create and enumerate entry points, the certified-drivers flag and the file's BCD
 * version. Start does nothing if the layer is already loaded. Stop stops the activation relay,
 * unloads the library and resets the layer. CurrentDirectSound gives the library only while the
 * module is loaded.
 */
#include "audio/drivers/direct_sound_layer.h"

#include <vector>

#include "audio/drivers/activation_relay.h"
#include "audio/drivers/bcd_version.h"
#include "config/config.h"
#include "os/os_core.h"
#include "win/version.h"

namespace vorlak::audio::drivers {
namespace {

constexpr char kSection[] = "DirectSound";
constexpr char kLibraryName[] = "DSOUND.DLL";

struct Layer {
  HMODULE module = nullptr;
  DirectSoundLibrary library;
};

Layer& TheLayer() {
  static Layer layer;
  return layer;
}

// The value is seeded with the fallback; any nonzero value afterwards counts as true.
bool ReadFlag(const char* key, bool fallback) {
  std::uint16_t value = fallback ? 1 : 0;
  configGetBool(nullptr, kSection, key, &value);
  return value != 0;
}

}  // namespace

std::uint16_t FileVersionBcd(const char* fileName) {
  DWORD handle = 0;
  const DWORD size = GetFileVersionInfoSizeA(fileName, &handle);
  if (size == 0) return 0;
  std::vector<std::uint8_t> block(size);
  if (!GetFileVersionInfoA(fileName, handle, size, block.data())) return 0;
  void* fixed = nullptr;
  UINT length = 0;
  // The root query yields the fixed file info; a shorter block is treated as no version.
  if (!VerQueryValueA(block.data(), "\\", &fixed, &length) || fixed == nullptr || length < sizeof(VS_FIXEDFILEINFO))
    return 0;
  // E.g. dwFileVersionMS 0x0004000A gives major 4 and minor 10.
  const DWORD versionMs = static_cast<const VS_FIXEDFILEINFO*>(fixed)->dwFileVersionMS;
  // The major number is the high word and the minor the low word; both fit
  // a byte in any version worth telling apart.
  return BcdVersion(versionMs >> 16 & 0xFF, versionMs & 0xFF);
}

void StartDirectSoundLayer() {
  Layer& layer = TheLayer();
  if (layer.module != nullptr) return;
  if (!ReadFlag("fEnable", gOsSystemInfo.ntFlag != 0)) return;
  HMODULE module = LoadLibraryA(kLibraryName);
  if (module == nullptr) return;
  DirectSoundLibrary library;
  library.create = reinterpret_cast<decltype(&DirectSoundCreate)>(GetProcAddress(module, "DirectSoundCreate"));
  library.enumerate =
      reinterpret_cast<decltype(&DirectSoundEnumerateA)>(GetProcAddress(module, "DirectSoundEnumerateA"));
  // Both entry points are required; otherwise the library is freed and the layer stays
  // unavailable.
  if (library.create == nullptr || library.enumerate == nullptr) {
    FreeLibrary(module);
    return;
  }
  library.certifiedDriversOnly = ReadFlag("fCertifiedDriversOnly", false);
  library.versionBcd = FileVersionBcd(kLibraryName);
  // The module is stored last, so CurrentDirectSound never returns a partly filled library.
  layer.module = module;
  layer.library = library;
  RelayActivation(gOsSystemInfo.hiddenWindow);
}

void StopDirectSoundLayer() {
  Layer& layer = TheLayer();
  if (layer.module == nullptr) return;
  StopRelayingActivation(gOsSystemInfo.hiddenWindow);
  FreeLibrary(layer.module);
  // Resetting clears the entry points, which would point into the freed library.
  layer = Layer{};
}

const DirectSoundLibrary* CurrentDirectSound() {
  const Layer& layer = TheLayer();
  return layer.module != nullptr ? &layer.library : nullptr;
}

}  // namespace vorlak::audio::drivers
