// The driver's exports: the device-capability and device-mode calls by
// ordinal, and the calls the layer's printer device contexts make.
#include <cstring>

#include "devices.h"
#include "platform/ordinal_exports.h"
#include "sheet_files.h"

using namespace pagebmp;

#define PAGEBMP_EXPORT extern "C" __attribute__((visibility("default")))

PAGEBMP_EXPORT DWORD DeviceCapabilities(LPCSTR device, LPCSTR, WORD index, LPSTR output, const DEVMODEA* mode) {
  const Device* found = FindDevice(device);
  if (found == nullptr) return 0xFFFFFFFFu;
  switch (index) {
    case DC_COPIES:
      return static_cast<DWORD>(found->maxCopies);
    case DC_PAPERS:
    case DC_PAPERSIZE: {
      const auto papers = Papers();
      if (output != nullptr) {
        for (std::size_t i = 0; i < papers.size(); ++i) {
          if (index == DC_PAPERS) {
            const WORD id = static_cast<WORD>(papers[i].id);
            std::memcpy(output + i * sizeof id, &id, sizeof id);
          } else {
            const POINT size{papers[i].widthTenthsMm, papers[i].lengthTenthsMm};
            std::memcpy(output + i * sizeof size, &size, sizeof size);
          }
        }
      }
      (void)mode;
      return static_cast<DWORD>(papers.size());
    }
    default:
      return 0xFFFFFFFFu;
  }
}

PAGEBMP_EXPORT int ExtDeviceMode(HWND, HMODULE, DEVMODEA* output, LPCSTR device, LPCSTR, const DEVMODEA* input, LPCSTR,
                                 WORD mode) {
  const Device* found = FindDevice(device);
  if (found == nullptr) return -1;
  if (mode == 0) return static_cast<int>(sizeof(DEVMODEA));
  if ((mode & DM_OUT_BUFFER) == 0) return 1;
  if (output == nullptr) return -1;
  DefaultMode(*found, (mode & DM_IN_BUFFER) != 0 ? input : nullptr, output);
  return 1;
}

PAGEBMP_EXPORT const VelmorOrdinalExport VelmorOrdinalExports[] = {
    {kExtDeviceModeOrdinal, "ExtDeviceMode"},
    {kDeviceCapabilitiesOrdinal, "DeviceCapabilities"},
    {0, nullptr},
};

PAGEBMP_EXPORT int PrinterDescribe(const char* device, const DEVMODEA* mode, PrinterGeometry* geometry) {
  const Device* found = FindDevice(device);
  if (found == nullptr || geometry == nullptr) return 0;
  *geometry = GeometryOf(*found, mode);
  return 1;
}

PAGEBMP_EXPORT int PrinterOpenJob(const char* device, const char* port, const char* document, void** job) {
  if (FindDevice(device) == nullptr || job == nullptr) return SP_ERROR;
  SheetFiles* files = nullptr;
  const int result = SheetFiles::Open(port, document, &files);
  if (result > 0) *job = files;
  return result;
}

PAGEBMP_EXPORT int PrinterWriteSheet(void* job, const uint8_t* rows, int32_t width, int32_t height, int32_t stride) {
  if (job == nullptr) return SP_ERROR;
  return static_cast<SheetFiles*>(job)->Write(rows, width, height, stride);
}

PAGEBMP_EXPORT int PrinterCloseJob(void* job, int keep) {
  if (job == nullptr) return SP_ERROR;
  static_cast<SheetFiles*>(job)->Close(keep != 0);
  return 1;
}
