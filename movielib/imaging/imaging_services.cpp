#include "imaging/imaging_services.h"

#include <atomic>
#include <cstdlib>

namespace movielib::imaging {
namespace {

// Serves until the core installs its table: plain memory, no clients, an
// empty registry, and the built-in defaults of every setting.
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

  std::string ReadSetting(const char*, const char*, const char* defaultValue, std::size_t maxLength,
                          const char*) override {
    return std::string(defaultValue).substr(0, maxLength);
  }
  int ReadSettingInt(const char*, const char*, int defaultValue, const char*) override { return defaultValue; }
  void WriteSetting(const char*, const char*, const char*, const char*) override {}
};

DefaultServices& Default() {
  static DefaultServices services;
  return services;
}

std::atomic<ImagingServices*> installed{nullptr};

}  // namespace

ImagingServices& Services() {
  ImagingServices* services = installed.load(std::memory_order_acquire);
  return services != nullptr ? *services : Default();
}

ImagingServices* InstallImagingServices(ImagingServices* services) {
  return installed.exchange(services, std::memory_order_acq_rel);
}

}  // namespace movielib::imaging
