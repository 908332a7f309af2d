// Imaging services for tests: settings kept in a map, a registry of
// stand-in video-hardware components, one client record, and memory that
// counts its blocks so tests see leaks and failed allocations.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "imaging/imaging_services.h"
#include "imaging/video_hardware.h"

namespace movielib::imaging::test_support {

// One registered component. Its id is used both to look it up and to form its instance numbers.
struct FakeComponent {
  ComponentId id;
  std::string path;
  std::int32_t version;
  std::vector<int> modes;  // display modes it serves
  std::string name;
  bool fillsWholeTexts = false;  // writes every byte of its two texts, no zero
};

class FakeServices : public ImagingServices {
 public:
  std::map<std::pair<std::string, std::string>, std::string> settings;  // (section, key) -> value
  std::vector<FakeComponent> components;
  // When set, every FindNextComponent call answers kRegistryUnreachable.
  bool registryUnreachable = false;
  ClientVideoHardware client;
  bool isClient = true;
  // Opens minus closes of nonzero instances; the current count also numbers each new instance.
  int openInstances = 0;
  // Decremented by each allocation; once it reaches 0 every later GetMemory returns null.
  int allocationsLeft = -1;  // -1: no limit
  // Blocks handed out and not yet freed; anything left here at the end of a test is a leak.
  std::set<void*> blocks;

  // Memory comes back zero-filled, and a request for 0 bytes still gets a one-byte block.
  void* GetMemory(std::size_t bytes) override {
    if (allocationsLeft == 0) return nullptr;
    if (allocationsLeft > 0) --allocationsLeft;
    void* block = std::calloc(bytes == 0 ? 1 : bytes, 1);
    blocks.insert(block);
    return block;
  }
  void FreeMemory(void* block) override {
    if (block == nullptr) return;
    blocks.erase(block);
    std::free(block);
  }
  std::int16_t RecordError(std::int16_t code) override { return code; }
  ClientVideoHardware* CurrentClientVideoHardware() override { return isClient ? &client : nullptr; }

  // Only the video-hardware type is served; any other pattern ends the search at once with 0. The
  // walk follows the vector's order: previous 0 gives the first entry, and the last entry or an
  // unknown id gives 0.
  ComponentId FindNextComponent(ComponentId previous, const ComponentPattern& pattern) override {
    if (registryUnreachable) return kRegistryUnreachable;
    if (pattern.type != kVideoHardwareType) return 0;
    bool passed = previous == 0;
    for (const FakeComponent& c : components) {
      if (passed) return c.id;
      passed = c.id == previous;
    }
    return 0;
  }
  // Instance = id * 100 + open count, so instance / 100 recovers the id while the count stays
  // below 100. Example: id 3 opened first gives 301.
  ComponentInstance OpenComponent(ComponentId id) override {
    if (Find(id) == nullptr) return 0;
    ++openInstances;
    return id * 100 + static_cast<ComponentInstance>(openInstances);
  }
  void CloseComponentInstance(ComponentInstance instance) override {
    if (instance != 0) --openInstances;
  }
  std::string ComponentFilePath(ComponentId id) override {
    const FakeComponent* c = Find(id);
    return c != nullptr ? c->path : std::string();
  }
  std::int32_t ComponentVersion(ComponentInstance instance) override {
    const FakeComponent* c = Find(instance / 100);
    return c != nullptr ? c->version : 0;
  }
  // Null unless the component lists the mode. With fillsWholeTexts the texts are filled to 80 and
  // 82 bytes with no terminator; otherwise snprintf truncates and terminates them.
  FrameBufferAccessProc SurfaceOpenAccess(ComponentInstance instance, int mode, char* name,
                                          char* description) override {
    const FakeComponent* c = Find(instance / 100);
    if (c == nullptr) return nullptr;
    bool serves = false;
    for (int m : c->modes) serves = serves || m == mode;
    if (!serves) return nullptr;
    if (c->fillsWholeTexts) {
      std::memset(name, 'N', 80);
      std::memset(description, 'D', 82);
    } else {
      std::snprintf(name, 80, "%s", c->name.c_str());
      std::snprintf(description, 82, "%s screen", c->name.c_str());
    }
    return &Access;
  }

  std::int32_t CallComponent(std::uint16_t, std::int16_t, void*) override {
    return static_cast<std::int32_t>(kRegistryUnreachable);
  }
  std::uint32_t ComponentSubtype(ComponentInstance) override { return 0; }
  std::uint8_t* MakeColorTranslation(int depth, std::span<const std::uint8_t> table) override {
    return DefaultColorTranslation(depth, table);
  }
  void DisposeColorTranslation(std::uint8_t* translation) override {
    if (translation != nullptr) FreeMemory(translation);
  }
  void EnterLibrary() override {}
  void LeaveLibrary() override {}

  // A missing key yields the default, and either value is cut to maxLength characters. The file
  // argument is ignored, so every file shares one map.
  std::string ReadSetting(const char* section, const char* key, const char* defaultValue, std::size_t maxLength,
                          const char*) override {
    const auto it = settings.find({section, key});
    return (it != settings.end() ? it->second : std::string(defaultValue)).substr(0, maxLength);
  }
  // atoi, so text that is not a number reads as 0.
  int ReadSettingInt(const char* section, const char* key, int defaultValue, const char*) override {
    const auto it = settings.find({section, key});
    return it != settings.end() ? std::atoi(it->second.c_str()) : defaultValue;
  }
  void WriteSetting(const char* section, const char* key, const char* value, const char*) override {
    settings[{section, key}] = value;
  }
  // "(unset)" lets a test tell a missing key from an empty value.
  std::string Setting(const char* section, const char* key) const {
    const auto it = settings.find({section, key});
    return it != settings.end() ? it->second : std::string("(unset)");
  }

  // The access procedure of every stand-in: a linear frame buffer of 1280
  // bytes a row, access kind 1.
  static std::intptr_t Access(std::uint32_t query, std::uint32_t) {
    // Every query not listed, including the frame buffer address query, yields 0, so callers
    // asking for an address get null.
    switch (query) {
      case kQueryRowBytes:
        return 1280;
      case kQueryAccessKind:
        return 0x10001;
      default:
        return 0;
    }
  }

 private:
  // The pointer is into the vector and is invalidated if components grows.
  const FakeComponent* Find(ComponentId id) const {
    for (const FakeComponent& c : components) {
      if (c.id == id) return &c;
    }
    return nullptr;
  }
};

}  // namespace movielib::imaging::test_support
