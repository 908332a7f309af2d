/*
 * Implements the imaging services table on top of the core. Memory, errors and per-client video
 * hardware go to the core's exports and client records. Component lookup, opening, closing,
 * version and description go through CallRegistry on kCinRegistry, and frame-buffer access goes
 * through the video-hardware interface. One static CoreImagingServices serves the process, and
 * InstallCoreImagingServices always hands over that same object's address.
 */
#include "imaging_bridge.h"

#include "cincore/core_calls.h"
#include "cinreg/registry_calls.h"
#include "api_lock.h"
#include "client_records.h"
#include "colour_translation.h"
#include "default_colour_tables.h"
#include "imaging/imaging_services.h"
#include "memory_exports.h"
#include "own_binding.h"
#include "win/kernel.h"

namespace cincore {
namespace {

using movielib::imaging::ComponentId;
using movielib::imaging::ComponentInstance;
using movielib::imaging::ComponentPattern;
using movielib::imaging::FrameBufferAccessProc;

class CoreImagingServices final : public movielib::imaging::ImagingServices {
 public:
  void* GetMemory(std::size_t bytes) override {
    // The core allocator takes a 32-bit size, so larger requests answer null rather than being
    // truncated.
    return bytes > UINT32_MAX ? nullptr : cincore::GetMemory(static_cast<std::uint32_t>(bytes));
  }
  void FreeMemory(void* block) override { cincore::FreeMemory(block); }
  std::int16_t RecordError(std::int16_t code) override { return cincore::RecordError(code); }
  movielib::imaging::ClientVideoHardware* CurrentClientVideoHardware() override {
    ClientRecord* record = GetClientRecord();
    // This is null when the calling thread has no client record; otherwise the hardware state is
    // the one stored in that client's record.
    return record != nullptr ? &record->videoHardware : nullptr;
  }

  ComponentId FindNextComponent(ComponentId previous, const ComponentPattern& pattern) override {
    // The imaging pattern is copied field by field into a registry descriptor, and the registry
    // answers the next match after previous.
    ComponentDescriptor descriptor{};
    descriptor.type = pattern.type;
    descriptor.subtype = pattern.subType;
    descriptor.manufacturer = pattern.manufacturer;
    descriptor.flags = pattern.flags;
    descriptor.flagsMask = pattern.flagsMask;
    CinFindNextArgs args{previous, &descriptor};
    return static_cast<ComponentId>(CallRegistry(kCinRegistry, kCMgrFindNext, &args));
  }
  ComponentInstance OpenComponent(ComponentId component) override {
    CinComponentRef args{component};
    return static_cast<ComponentInstance>(CallRegistry(kCinRegistry, kCMgrOpen, &args));
  }
  void CloseComponentInstance(ComponentInstance instance) override {
    CinInstanceArgs args{instance};
    CallRegistry(kCinRegistry, kCMgrCloseInstance, &args);
  }
  std::string ComponentFilePath(ComponentId component) override {
    CinComponentRef ref{component};
    // The library number is in the low 16 bits of the answer. Zero or negative returns an empty
    // path at once, without a release call.
    const auto number = static_cast<std::int16_t>(CallRegistry(kCinRegistry, kCMgrLoadLibrary, &ref) & 0xFFFF);
    if (number <= 0) return {};
    CinLibraryArgs library{number};
    // The module handle comes back as a 32-bit call result, widened unsigned to pointer size.
    const auto module = static_cast<std::uintptr_t>(
        static_cast<std::uint32_t>(CallRegistry(kCinRegistry, kCMgrGetLibraryModule, &library)));
    std::string path;
    char buffer[MAX_PATH];
    const DWORD length =
        module != 0 ? GetModuleFileNameA(reinterpret_cast<HMODULE>(module), buffer, sizeof buffer) : 0;
    if (length > 0 && length < sizeof buffer) path.assign(buffer, length);
    // After a successful load the library is released on every path, including when no path was
    // read.
    CallRegistry(kCinRegistry, kCMgrReleaseLibrary, &library);
    return path;
  }
  std::int32_t ComponentVersion(ComponentInstance instance) override {
    CinInstanceArgs args{instance};
    return CallRegistry(kCinRegistry, kCMgrGetVersion, &args);
  }
  FrameBufferAccessProc SurfaceOpenAccess(ComponentInstance instance, int displayMode, char* name,
                                          char* description) override {
    CinSurfaceOpenAccessArgs args{instance, displayMode, name, description, nullptr};
    // The call's result is ignored: access stays null when the component cannot serve the mode,
    // and that null is what the caller gets.
    CallRegistry(kCinVideoHardware, CIN_SURFACE_OPEN_ACCESS, &args);
    return reinterpret_cast<FrameBufferAccessProc>(args.access);
  }

  std::int32_t CallComponent(std::uint16_t interfaceCode, std::int16_t selector, void* args) override {
    return CallRegistry(interfaceCode, selector, args);
  }
  std::uint32_t ComponentSubtype(ComponentInstance instance) override {
    ComponentDescriptor descriptor{};
    CinDescriptionArgs args{instance, &descriptor};
    // A failed description answers subtype 0.
    return CallRegistry(kCinRegistry, kCMgrGetDescription, &args) == 0 ? descriptor.subtype : 0;
  }
  std::uint8_t* MakeColorTranslation(int depth, std::span<const std::uint8_t> table) override {
    return cincore::MakeColorTranslation(depth, 0, table, nullptr);
  }
  void DisposeColorTranslation(std::uint8_t* translation) override { cincore::DisposeColorTranslation(translation); }
  std::vector<std::uint8_t> DefaultColourTable(int id) override {
    const std::uint32_t bytes = DefaultColourTableBytes(id);
    // The GetMemory block carries no size, so DefaultColourTableBytes gives the count to copy. A
    // count of 0 skips the allocation.
    auto* block = static_cast<const std::uint8_t*>(bytes != 0 ? GetDefaultColorTable(id) : nullptr);
    if (block == nullptr) return {};
    std::vector<std::uint8_t> table(block, block + bytes);
    // The block is freed once copied, so the caller owns only the vector.
    cincore::FreeMemory(const_cast<std::uint8_t*>(block));
    return table;
  }
  // These take and release the library's one lock, which a thread may take again from inside a
  // call. Callers must pair them.
  void EnterLibrary() override { TheApiLock().Enter(); }
  void LeaveLibrary() override { TheApiLock().Leave(); }

  std::string ReadSetting(const char* section, const char* key, const char* defaultValue, std::size_t maxLength,
                          const char* file) override {
    return movielib::imaging::ReadProfileSetting(section, key, defaultValue, maxLength, file);
  }
  int ReadSettingInt(const char* section, const char* key, int defaultValue, const char* file) override {
    // GetPrivateProfileIntA answers unsigned; the value is cast to int.
    return static_cast<int>(GetPrivateProfileIntA(section, key, defaultValue, file));
  }
  void WriteSetting(const char* section, const char* key, const char* value, const char* file) override {
    WritePrivateProfileStringA(section, key, value, file);
  }
};

CoreImagingServices& TheServices() {
  // Created on first call and shared by every installation.
  static CoreImagingServices services;
  return services;
}

}  // namespace

void InstallCoreImagingServices() { movielib::imaging::InstallImagingServices(&TheServices()); }

}  // namespace cincore
