/*
 * Supplies the table of core services that the imaging code calls through Services(), plus the
 * default table that serves until one is installed. The default takes memory from calloc and free
 * and reports no clients and no components. It passes colour translations to
 * DefaultColorTranslation and reads settings through the private-profile calls.
 * InstallImagingServices swaps the table pointer atomically and hands back the old one, so a scope
 * can put it back.
 */
#include "imaging/imaging_services.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "imaging/colour_maps.h"
#include "imaging/display_info.h"
#include "platform/lock_order.h"

#include "win/kernel.h"

namespace movielib::imaging {
namespace {

// Serves until the core installs its table: plain memory, no clients, an
// empty registry, and the settings file through the layer's profile calls.
class DefaultServices final : public ImagingServices {
 public:
  // calloc may answer null for 0 bytes, which callers take as out of memory, so a zero-byte
  // request gets one byte.
  void* GetMemory(std::size_t bytes) override { return std::calloc(bytes == 0 ? 1 : bytes, 1); }
  void FreeMemory(void* block) override { std::free(block); }
  std::int16_t RecordError(std::int16_t code) override { return code; }
  ClientVideoHardware* CurrentClientVideoHardware() override { return nullptr; }

  ComponentId FindNextComponent(ComponentId, const ComponentPattern&) override { return 0; }
  ComponentInstance OpenComponent(ComponentId) override { return 0; }
  void CloseComponentInstance(ComponentInstance) override {}
  std::string ComponentFilePath(ComponentId) override { return {}; }
  std::int32_t ComponentVersion(ComponentInstance) override { return 0; }
  FrameBufferAccessProc SurfaceOpenAccess(ComponentInstance, int, char*, char*) override { return nullptr; }
  std::int32_t CallComponent(std::uint16_t, std::int16_t, void*) override {
    return static_cast<std::int32_t>(kRegistryUnreachable);
  }
  std::uint32_t ComponentSubtype(ComponentInstance) override { return 0; }
  std::uint8_t* MakeColorTranslation(int depth, std::span<const std::uint8_t> table) override {
    return DefaultColorTranslation(depth, table);
  }
  // The display's shared lookup, which MakeColorTranslation hands out for non-indexed depths, is
  // not freed here; other translations are.
  void DisposeColorTranslation(std::uint8_t* translation) override {
    const DisplayInfo* display = CurrentDisplay();
    if (display == nullptr || translation != display->colourLookup.get()) FreeMemory(translation);
  }
  // Every EnterLibrary must be matched by a LeaveLibrary on the same thread, as LibraryLock does.
  void EnterLibrary() override { lock_.lock(); }
  void LeaveLibrary() override { lock_.unlock(); }

  std::string ReadSetting(const char* section, const char* key, const char* defaultValue, std::size_t maxLength,
                          const char* file) override {
    return ReadProfileSetting(section, key, defaultValue, maxLength, file);
  }
  int ReadSettingInt(const char* section, const char* key, int defaultValue, const char* file) override {
    return static_cast<int>(GetPrivateProfileIntA(section, key, defaultValue, file));
  }
  void WriteSetting(const char* section, const char* key, const char* value, const char* file) override {
    WritePrivateProfileStringA(section, key, value, file);
  }

 private:
  platform::RankedRecursiveMutex lock_{platform::LockRank::kMovieImaging};
};

}  // namespace

// Only a description's own table (id 0) can be had without the core's
// default tables.
std::uint8_t* DefaultColorTranslation(int depth, std::span<const std::uint8_t> table) {
  DisplayInfo* display = CurrentDisplay();
  const bool indexed = depth == 2 || depth == 4 || depth == 8 || depth == 34 || depth == 36 || depth == 40;
  if (!indexed) return display != nullptr ? display->colourLookup.get() : nullptr;
  // An indexed table is built only when its first two bytes, the big-endian id, are 0 and the
  // depth is at most 32: depth 8 with bytes 00 00 is built, while bytes 00 08 or depth 34 give
  // null.
  if (table.size() < 2 || table[0] != 0 || table[1] != 0 || depth > 32) return nullptr;
  // Without a current display the translation is built for DIB mode with no shared lookup.
  const DisplayMode mode = display != nullptr ? display->mode : DisplayMode::kDib;
  return BuildColorTranslation(mode, ColourTableView(table.subspan(0)), depth,
                               display != nullptr ? display->colourLookup.get() : nullptr);
}

namespace {

DefaultServices& Default() {
  static DefaultServices services;
  return services;
}

std::atomic<ImagingServices*> installed{nullptr};

}  // namespace

std::string ReadProfileSetting(const char* section, const char* key, const char* defaultValue, std::size_t maxLength,
                               const char* file) {
  // The profile call answers at most size - 1 characters and a zero.
  const std::size_t size = std::min<std::size_t>(maxLength, 0xFFFF) + 1;
  std::vector<char> buffer(size, '\0');
  const DWORD length =
      GetPrivateProfileStringA(section, key, defaultValue, buffer.data(), static_cast<DWORD>(size), file);
  // The length the call reports is clamped to the buffer's characters before the string is made.
  return std::string(buffer.data(), std::min<std::size_t>(length, size - 1));
}

ImagingServices& Services() {
  // Acquire pairs with the exchange's release, so other threads see a table's setup done before it
  // was installed.
  ImagingServices* services = installed.load(std::memory_order_acquire);
  return services != nullptr ? *services : Default();
}

ImagingServices* InstallImagingServices(ImagingServices* services) {
  return installed.exchange(services, std::memory_order_acq_rel);
}

}  // namespace movielib::imaging
