/*
 * Chooses, among the registered 'vhdw' components that serve a display mode, the one of the
 * highest version, and records the choice in the settings file. The choice reuses an instance the
 * record already holds. Each client opens its own instance of the chosen component through the
 * same OpenAccess, so both paths cut the component's texts the same way. The file also builds the
 * table of rows at which a banked frame buffer crosses 64 KB boundaries.
 */
#include "imaging/video_hardware.h"

#include <strings.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "imaging/display_info.h"
#include "imaging/pixel_rows.h"
#include "imaging/video_settings.h"

namespace movielib::imaging {
namespace {

// One component under consideration. `best` is copied from a candidate, and a candidate that does
// not become best has its instance closed, so only the best's instance stays open.
struct Candidate {
  ComponentId component = 0;
  ComponentInstance instance = 0;
  FrameBufferAccessProc access = nullptr;
  std::int32_t version = 0;
  VideoHardwareInfo info{};
};

// Copies at most `size` - 1 characters and always ends the text; `size` must be at least 1.
void CopyText(char* to, std::size_t size, const std::string& text) {
  const std::size_t n = std::min(size - 1, text.size());
  std::memcpy(to, text.data(), n);
  to[n] = '\0';
}

// Asks the component for its access procedure in the mode. Its two texts
// come from outside this system: they are cut to their fields whether or
// not the component ended them.
FrameBufferAccessProc OpenAccess(ImagingServices& services, ComponentInstance instance, DisplayMode mode,
                                 VideoHardwareInfo& info) {
  const FrameBufferAccessProc access =
      services.SurfaceOpenAccess(instance, ModeNumber(mode), info.name, info.description);
  // The last byte is overwritten even when the component ended its text earlier; an earlier end is
  // left as it was.
  info.name[sizeof info.name - 1] = '\0';
  info.description[sizeof info.description - 1] = '\0';
  return access;
}

}  // namespace

std::int16_t ChooseVideoHardwareComponent(VideoHardwareInfo& info, VideoHardwareRecord& record, bool prefer,
                                          DisplayMode mode) {
  ImagingServices& services = Services();
  std::string preferred;
  if (prefer) {
    preferred = ReadPreferredComponent();
    // Preferring with no preferred file named returns before any component is opened or any
    // setting written.
    if (preferred.empty()) return kErrorNoComponent;
  }
  // Closes an instance, forgetting it in the record when the record held it.
  auto close = [&](ComponentInstance instance) {
    services.CloseComponentInstance(instance);
    if (record.instance == instance) record = VideoHardwareRecord{};
  };

  ComponentPattern pattern;
  pattern.type = kVideoHardwareType;
  Candidate best;
  bool haveBest = false;
  for (ComponentId component = services.FindNextComponent(0, pattern);
       component != 0 && component != kRegistryUnreachable;
       component = services.FindNextComponent(component, pattern)) {
    Candidate candidate;
    candidate.component = component;
    // The path is cut to its field before comparing, so the preferred name is matched, case
    // ignored, against the cut path.
    const std::string path = services.ComponentFilePath(component).substr(0, sizeof candidate.info.path - 1);
    if (prefer && strcasecmp(path.c_str(), preferred.c_str()) != 0) continue;
    CopyText(candidate.info.path, sizeof candidate.info.path, path);
    // The record's instance is reused when it belongs to this component, so the same component is
    // not opened a second time.
    candidate.instance =
        record.instance != 0 && record.component == component ? record.instance : services.OpenComponent(component);
    // When the registry cannot be reached, the walk ends and keeps whatever best was found so far.
    if (candidate.instance == kRegistryUnreachable) break;
    if (candidate.instance == 0) continue;
    candidate.access = OpenAccess(services, candidate.instance, mode, candidate.info);
    if (candidate.access == nullptr) {
      close(candidate.instance);
      continue;
    }
    candidate.version = services.ComponentVersion(candidate.instance);
    // >= lets the later of equal versions win. The previous best is closed at once, so at most one
    // instance stays open.
    if (!haveBest || candidate.version >= best.version) {
      if (haveBest) close(best.instance);
      best = candidate;
      haveBest = true;
    } else {
      close(candidate.instance);
    }
  }

  if (!haveBest) {
    services.WriteSetting(kRecordSection, "VHDW Component", "None", kSettingsFile);
    services.WriteSetting(kRecordSection, "Video Hardware", "Not directly supported", kSettingsFile);
    return kErrorNoComponent;
  }
  info = best.info;
  info.component = best.component;
  info.version = best.version;
  // The record now holds the best's open instance for later choices to reuse.
  record = VideoHardwareRecord{best.component, best.instance, best.access};
  services.WriteSetting(kVideoSection, "PreferredComponent", info.path, kSettingsFile);
  services.WriteSetting(kRecordSection, "VHDW Component", info.name, kSettingsFile);
  services.WriteSetting(kRecordSection, "Video Hardware", info.description, kSettingsFile);
  return 0;
}

std::int16_t OpenClientVideoHardware(ClientVideoHardware* record) {
  if (record == nullptr) return kErrorParameter;
  ImagingServices& services = Services();
  // The record is emptied before any check on the display, so every failure below leaves it with
  // no instance, no procedure and no palette block.
  services.FreeMemory(record->paletteFlags);
  record->paletteFlags = nullptr;
  record->trackingOff = false;
  record->instance = 0;
  record->access = nullptr;
  DisplayInfo* display = CurrentDisplay();
  if (display == nullptr || display->videoHardware.component == 0) return kErrorParameter;
  VideoHardwareInfo& info = display->videoHardware;
  const ComponentInstance instance = services.OpenComponent(info.component);
  if (instance == 0 || instance == kRegistryUnreachable) return kErrorRefused;
  // OpenAccess rewrites the texts of the display's own VideoHardwareInfo.
  const FrameBufferAccessProc access = OpenAccess(services, instance, display->mode, info);
  if (access == nullptr) {
    services.CloseComponentInstance(instance);
    return kErrorRefused;
  }
  record->instance = instance;
  record->access = access;
  return 0;
}

std::int16_t CloseClientVideoHardware(ClientVideoHardware* record) {
  if (record == nullptr) return kErrorParameter;
  if (record->instance != 0) Services().CloseComponentInstance(record->instance);
  record->instance = 0;
  record->access = nullptr;
  Services().FreeMemory(record->paletteFlags);
  record->paletteFlags = nullptr;
  return 0;
}

void BuildBankCrossingTable(std::uint8_t* table, std::size_t capacity, std::uint16_t rowBytes, std::uint16_t rows,
                            int bytesPerPixel) {
  if (capacity < 2) return;  // not even room for the end mark
  const unsigned perPixel = static_cast<unsigned>(std::max(bytesPerPixel, 1));
  // The entries get the capacity less 8 bytes and go on until they overdraw
  // it: the last may reach into the 8 bytes held back, which still leave
  // the end mark its two (600 bytes hold 149 entries).
  const std::ptrdiff_t room = static_cast<std::ptrdiff_t>(capacity) - 8;
  // When `capacity` is 8 or less, `most` is 0 and the loop writes no entries; only the end mark is
  // written.
  const std::size_t most = room > 0 ? static_cast<std::size_t>(room) / 4 + 1 : 0;
  std::size_t used = 0;
  std::uint32_t offset = 0;  // within the current 64 KB bank
  for (std::uint32_t row = 0; row < rows && used < 4 * most; ++row) {
    // With 1280 row bytes and 2 bytes a pixel, row 51 starts at 65280 and ends past 0xFFFF. Its
    // entry is {51, (65536 - 65280) / 2 = 128}, and the next row starts at offset 1024 in the new
    // bank.
    const std::uint32_t next = offset + rowBytes;
    if (next > 0xFFFF) {
      platform::StoreLittleEndianU16(table + used, static_cast<std::uint16_t>(row));
      platform::StoreLittleEndianU16(table + used + 2, static_cast<std::uint16_t>((0x10000 - offset) / perPixel));
      used += 4;
    }
    offset = next & 0xFFFF;
  }
  // The end mark goes right after the last entry written, or at the start when there are none.
  platform::StoreLittleEndianU16(table + used, 0xFFFF);
}

// Writes only an end mark at `table`, giving a table with no crossings.
void EndBankCrossingTable(std::uint8_t* table) { platform::StoreLittleEndianU16(table, 0xFFFF); }

}  // namespace movielib::imaging
