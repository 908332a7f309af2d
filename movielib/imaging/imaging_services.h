// What the imaging code needs of the movie library core and the component
// registry, as one narrow table: memory blocks handed between the two,
// client records and errors, the search for video-hardware components and
// the calls routed to them, and the library's settings file. The core
// installs its own table when it starts; until then (and in tests) the
// default one serves: plain zero-filled memory, no client threads, no
// components, settings from the layer's profile calls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace movielib::imaging {

using ComponentId = std::uint32_t;
using ComponentInstance = std::uint32_t;
// The answer of a registry call when the registry cannot be reached.
inline constexpr std::uint32_t kRegistryUnreachable = 0x80008001u;

// The fields of a search pattern the imaging code fills; 0 matches anything.
struct ComponentPattern {
  std::uint32_t type = 0;
  std::uint32_t subType = 0;
  std::uint32_t manufacturer = 0;
  std::uint32_t flags = 0;
  std::uint32_t flagsMask = 0;
};

// A video-hardware component's access procedure: a query number and an
// argument, answering a number or (query 5) a frame-buffer address.
using FrameBufferAccessProc = std::intptr_t (*)(std::uint32_t query, std::uint32_t argument);

struct ClientVideoHardware;

class ImagingServices {
 public:
  virtual ~ImagingServices() = default;

  // Memory blocks the core frees or hands on: zero-filled, null when memory
  // runs out.
  virtual void* GetMemory(std::size_t bytes) = 0;
  virtual void FreeMemory(void* block) = 0;
  // Keeps a non-zero code as the calling client's error; returns the code.
  virtual std::int16_t RecordError(std::int16_t code) = 0;
  // The calling thread's record, null when the thread is no client.
  virtual ClientVideoHardware* CurrentClientVideoHardware() = 0;

  // Registry calls.
  virtual ComponentId FindNextComponent(ComponentId previous, const ComponentPattern& pattern) = 0;
  virtual ComponentInstance OpenComponent(ComponentId component) = 0;
  virtual void CloseComponentInstance(ComponentInstance instance) = 0;
  // The full path of the component's file (empty when it cannot be had).
  virtual std::string ComponentFilePath(ComponentId component) = 0;
  virtual std::int32_t ComponentVersion(ComponentInstance instance) = 0;
  // A video-hardware surface's access procedure for the display mode, or
  // null; the component fills its name (80 bytes) and description (82).
  virtual FrameBufferAccessProc SurfaceOpenAccess(ComponentInstance instance, int displayMode, char* name,
                                                  char* description) = 0;
  // An instance call routed by interface code (image decompressors,
  // surfaces): the component's answer, kRegistryUnreachable without one.
  virtual std::int32_t CallComponent(std::uint16_t interfaceCode, std::int16_t selector, void* args) = 0;
  // The subtype of an instance's component, 0 when it does not resolve.
  virtual std::uint32_t ComponentSubtype(ComponentInstance instance) = 0;

  // The colour translation of a description's colour table (its id and
  // entries, big-endian) for the current display mode, for an image of the
  // depth; the display's shared lookup for depths without one; null when a
  // translation is needed and cannot be had.
  virtual std::uint8_t* MakeColorTranslation(int depth, std::span<const std::uint8_t> table) = 0;
  virtual void DisposeColorTranslation(std::uint8_t* translation) = 0;
  // The library's default colour table of an id (a depth), big-endian as
  // movies store tables; empty when it has none. The default table has
  // none: only the core holds them.
  virtual std::vector<std::uint8_t> DefaultColourTable(int id) {
    (void)id;
    return {};
  }

  // The library's lock, held while the shared band buffers are in use:
  // drawing runs on every client thread, some of it outside the API.
  virtual void EnterLibrary() = 0;
  virtual void LeaveLibrary() = 0;

  // The library's settings file (a file name only: it lives in the Windows
  // directory).
  virtual std::string ReadSetting(const char* section, const char* key, const char* defaultValue, std::size_t maxLength,
                                  const char* file) = 0;
  virtual int ReadSettingInt(const char* section, const char* key, int defaultValue, const char* file) = 0;
  virtual void WriteSetting(const char* section, const char* key, const char* value, const char* file) = 0;
};

// The settings calls over the layer's profile calls, for every table: a
// value is read into a buffer of maxLength characters and a zero.
std::string ReadProfileSetting(const char* section, const char* key, const char* defaultValue, std::size_t maxLength,
                               const char* file);

// What the default table makes of MakeColorTranslation: a translation of a
// table that follows its description (id 0) for the current display, the
// display's shared lookup for direct depths, else null.
std::uint8_t* DefaultColorTranslation(int depth, std::span<const std::uint8_t> table);

// The table in force: the installed one, else the default.
ImagingServices& Services();
// Installs a table (null puts the default back); returns the previous one.
ImagingServices* InstallImagingServices(ImagingServices* services);

// Installs a table for a scope (tests, and the core's own start).
class ScopedImagingServices {
 public:
  explicit ScopedImagingServices(ImagingServices& services) : previous_(InstallImagingServices(&services)) {}
  ~ScopedImagingServices() { InstallImagingServices(previous_); }
  ScopedImagingServices(const ScopedImagingServices&) = delete;
  ScopedImagingServices& operator=(const ScopedImagingServices&) = delete;

 private:
  ImagingServices* previous_;
};

// Holds the library's lock for a scope.
class LibraryLock {
 public:
  LibraryLock() { Services().EnterLibrary(); }
  ~LibraryLock() { Services().LeaveLibrary(); }
  LibraryLock(const LibraryLock&) = delete;
  LibraryLock& operator=(const LibraryLock&) = delete;
};

// Frees a block from GetMemory when it goes out of scope.
struct ServicesMemoryDeleter {
  void operator()(void* block) const { Services().FreeMemory(block); }
};

}  // namespace movielib::imaging
