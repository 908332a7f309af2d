#include "imaging/imaging_services.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <vector>

#include "win/kernel.h"

namespace movielib::imaging {
namespace {

// Serves until the core installs its table: plain memory, no clients, an
// empty registry, and the settings file through the layer's profile calls.
class DefaultServices final : public ImagingServices {
 public:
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
};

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
  return std::string(buffer.data(), std::min<std::size_t>(length, size - 1));
}

ImagingServices& Services() {
  ImagingServices* services = installed.load(std::memory_order_acquire);
  return services != nullptr ? *services : Default();
}

ImagingServices* InstallImagingServices(ImagingServices* services) {
  return installed.exchange(services, std::memory_order_acq_rel);
}

}  // namespace movielib::imaging
