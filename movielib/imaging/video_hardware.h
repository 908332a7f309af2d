// The choice of a video-hardware component ('vhdw') that can write frames
// straight into video memory, and each client thread's own instance of it.
// Such components are outside this system; the library relies only on
// their access procedure's queries and on their refusing a display mode
// they cannot serve.
#pragma once

#include <cstddef>
#include <cstdint>

#include "imaging/display_mode.h"
#include "imaging/imaging_services.h"

namespace movielib::imaging {

inline constexpr std::uint32_t kVideoHardwareType = 0x76686477;  // 'vhdw'

// Access procedure queries.
inline constexpr std::uint32_t kQueryBeginWrite = 3;
inline constexpr std::uint32_t kQueryEndWrite = 4;
inline constexpr std::uint32_t kQueryFrameBufferAddress = 5;
inline constexpr std::uint32_t kQueryBanked = 23;
inline constexpr std::uint32_t kQueryAccessKind = 24;
inline constexpr std::uint32_t kQueryRowBytes = 25;

// The chosen component, laid out as the component fills its two texts.
struct VideoHardwareInfo {
  ComponentId component;  // 0 = none
  std::int32_t version;
  char path[254];
  char name[80];
  char description[82];
};
static_assert(sizeof(VideoHardwareInfo) == 424);

// An open instance and its access procedure.
struct VideoHardwareRecord {
  ComponentId component = 0;
  ComponentInstance instance = 0;
  FrameBufferAccessProc access = nullptr;
};

// Each client thread's own: the instance of the chosen component, its
// access procedure, the palette-flags block (256 bytes, made on first use)
// and whether palette tracking is off.
struct ClientVideoHardware {
  ComponentInstance instance = 0;
  FrameBufferAccessProc access = nullptr;
  std::uint8_t* paletteFlags = nullptr;
  bool trackingOff = false;
};

inline constexpr std::int16_t kErrorParameter = -50;
inline constexpr std::int16_t kErrorNoComponent = -2004;
inline constexpr std::int16_t kErrorRefused = -2034;

// Walks the registered 'vhdw' components and keeps, among those that serve
// the mode, the one of the highest version (the later one of equal
// versions); `prefer` admits only the file named by PreferredComponent.
// The choice is recorded in the settings file ("None" and "Not directly
// supported" without one). 0, or -2004 when none serves the mode.
std::int16_t ChooseVideoHardwareComponent(VideoHardwareInfo& info, VideoHardwareRecord& record, bool prefer,
                                          DisplayMode mode);

// A client's instance of the chosen component: 0, -50 for a null record or
// when none was chosen, -2034 when the component refuses the mode.
std::int16_t OpenClientVideoHardware(ClientVideoHardware* record);
// Closes it and frees the palette-flags block: 0, -50 for a null record.
std::int16_t CloseClientVideoHardware(ClientVideoHardware* record);

// The rows at which a banked frame buffer crosses a 64 KB boundary: entries
// {row, pixel column of the boundary} of two 16-bit words, then 0xFFFF.
// Entries go on while the room left, `capacity` - 8 less 4 a entry, is not
// negative: 149 in 600 bytes (none at 8 bytes or fewer; nothing at all
// below 2).
void BuildBankCrossingTable(std::uint8_t* table, std::size_t capacity, std::uint16_t rowBytes, std::uint16_t rows,
                            int bytesPerPixel);
void EndBankCrossingTable(std::uint8_t* table);

}  // namespace movielib::imaging
