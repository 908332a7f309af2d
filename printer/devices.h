// The printers this driver serves and what they are under a device mode:
// sheet sizes, resolution, margins and copies.
#pragma once

#include <cstdint>
#include <span>

#include "platform/printer_driver.h"
#include "win/print.h"

namespace pagebmp {

struct Device {
  const char* name;
  std::int32_t maxCopies;  // sheets the driver makes of one page
};

// The device of that name (any case), or null.
const Device* FindDevice(const char* name);

struct Paper {
  SHORT id;
  std::int32_t widthTenthsMm;
  std::int32_t lengthTenthsMm;
};
std::span<const Paper> Papers();

inline constexpr std::int32_t kDefaultDotsPerInch = 150;
inline constexpr std::int32_t kMinDotsPerInch = 25;
inline constexpr std::int32_t kMaxDotsPerInch = 600;

// The geometry of a device under a device mode (null = its defaults).
PrinterGeometry GeometryOf(const Device& device, const DEVMODEA* mode);
// The device's default mode, with the fields the input sets taken over.
void DefaultMode(const Device& device, const DEVMODEA* input, DEVMODEA* output);

}  // namespace pagebmp
