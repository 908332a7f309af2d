/*
 * Builds and holds the single DisplayInfo that drawing code reads through CurrentDisplay.
 * InitDisplay replaces any earlier record and reads the device's caps. Unless the Optimize setting
 * is DIB, it then probes the display mode and may choose a video-hardware component, reading
 * frame-buffer facts from it. Last, it allocates the row buffer and records the settings and
 * lookups. ReleaseDisplay frees the band buffers and destroys the record.
 */
#include "imaging/display_info.h"

#include "imaging/blit_paths.h"

#include <cstring>

namespace movielib::imaging {
namespace {

std::unique_ptr<DisplayInfo>& Slot() {
  // A function-local static: one record per process, destroyed only by reset or at exit.
  static std::unique_ptr<DisplayInfo> display;
  return display;
}

// Asks the chosen component's access procedure about the frame buffer,
// then closes the instance the choice opened: each client opens its own.
void ReadFrameBufferFacts(DisplayInfo& display, VideoHardwareRecord& record) {
  display.frameBufferRowBytes = static_cast<std::uint16_t>(record.access(kQueryRowBytes, 0));
  display.accessKind = static_cast<std::uint16_t>(record.access(kQueryAccessKind, 0));
  // Only a banked frame buffer gets crossing rows; a linear one keeps the end mark that
  // InitDisplay wrote.
  if (record.access(kQueryBanked, 0) != 0) {
    BuildBankCrossingTable(display.bankCrossings.data(), kBankCrossingBytes, display.frameBufferRowBytes,
                           static_cast<std::uint16_t>(display.caps.verticalResolution), display.bytesPerPixel);
  }
  Services().CloseComponentInstance(record.instance);
  // Cleared so the record no longer refers to the closed instance.
  record = VideoHardwareRecord{};
}

}  // namespace

DisplayInfo::~DisplayInfo() {
  if (oneByOne != nullptr) DeleteObject(oneByOne);
}

DisplayInfo* CurrentDisplay() { return Slot().get(); }

bool InitDisplay() { return InitDisplay(OpenGdiDisplayDevice()); }

bool InitDisplay(std::unique_ptr<DisplayDevice> device) {
  // What was made before a failure stays until ReleaseDisplay.
  Slot() = std::make_unique<DisplayInfo>();
  DisplayInfo& display = *Slot();
  display.oneByOne = CreateBitmap(1, 1, 1, 1, nullptr);
  // A failure here leaves the new record in the slot, so CurrentDisplay is not null afterwards.
  if (display.oneByOne == nullptr || device == nullptr) return false;
  display.device = std::move(device);
  display.caps = display.device->Caps();
  // Below 8 bits per pixel this is 0.
  display.bytesPerPixel = display.caps.bitsPerPixel / 8;
  display.planesTimesBits = static_cast<std::int16_t>(display.caps.planes * display.caps.bitsPerPixel);
  // Without this, a linear frame buffer would leave the table with no end mark.
  EndBankCrossingTable(display.bankCrossings.data());

  display.optimize = ReadOptimize();
  VideoHardwareRecord record;
  // With Optimize set to DIB the probe is skipped and the mode keeps its default of kDib.
  if (display.optimize != Optimize::kDib) {
    ProbeOutcome probe = ProbeDisplayMode(*display.device, display.caps);
    display.mode = probe.mode;
    display.colourLookup = std::move(probe.colourLookup);
    display.systemPalettes = std::move(probe.systemPalettes);
    display.planeSplit = std::move(probe.planeSplit);
    // Components are looked for only when the probe found a mode other than DIB and the setting is
    // Hardware. A nonzero result from the first call, which passes true, leads to a second call
    // passing false.
    if (display.mode != DisplayMode::kDib && display.optimize == Optimize::kHardware) {
      std::memset(&display.videoHardware, 0, sizeof display.videoHardware);
      if (ChooseVideoHardwareComponent(display.videoHardware, record, true, display.mode) != 0) {
        ChooseVideoHardwareComponent(display.videoHardware, record, false, display.mode);
      }
    }
  }
  // access is set only when a component was chosen.
  if (record.access != nullptr) ReadFrameBufferFacts(display, record);
  // Sized in full: a wide screen would wrap the 16-bit sum the buffer's
  // users assume and leave it too short for them.
  display.rowBufferBytes =
      (static_cast<std::size_t>(display.caps.horizontalResolution) * 2 + 2 + display.frameBufferRowBytes) * 2;
  display.rowBuffer.reset(static_cast<std::uint8_t*>(Services().GetMemory(display.rowBufferBytes)));
  if (!display.rowBuffer) return false;

  // RAW turns direct output off, except when the mode is DIB.
  display.directOutputOff = display.optimize == Optimize::kRaw && display.mode != DisplayMode::kDib;
  display.hardwareStretch = ReadHardwareStretch();
  display.modeLookup = PixelLookupForMode(display.mode);
  display.defaultLookup = &DefaultPixelLookup();
  return true;
}

void ReleaseDisplay() {
  ReleaseBandBuffers();
  Slot().reset();
}

int GetDisplayMode() {
  const DisplayInfo* display = CurrentDisplay();
  if (display == nullptr) return 0;
  // Also 0 when there is no display record.
  return display->directOutputOff ? 0 : ModeNumber(display->mode);
}

int GetHardwareStretchSetting() {
  const DisplayInfo* display = CurrentDisplay();
  return display != nullptr ? display->hardwareStretch : 0;
}

bool ReadSystemPalette(DisplayDevice& device, std::span<std::uint32_t, 256> entries) {
  return device.ReadSystemPalette(entries);
}

}  // namespace movielib::imaging
