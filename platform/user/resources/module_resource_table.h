// A module's resource table: the strings, cursors and icons our resource
// tool (tools/rsrcw) compiles into the program or a library, under the
// exported symbols VelmorModuleResources (the bytes) and
// VelmorModuleResourcesSize.
//
// Big-endian: "VRSC", a 16-bit version (1) and a 16-bit count, then count
// entries of kind (16 bits: 1 cursor, 2 bitmap, 3 icon, 6 string, 10 raw
// data, 16 version), id (16 bits), and offset and length (32 bits each, from
// the start of the table); then the data. A string or raw data is its bytes.
// A cursor or icon is width, height, hotspot x and y (16 bits each), then its
// AND plane and its XOR plane, rows padded to 16 bits, top row first. A
// bitmap is width and height (16 bits each), then its pixels as red, green
// and blue bytes, top row first.
//
// The reader bounds every offset and size by the table.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace platform::user {

inline constexpr char kResourceTableMagic[4] = {'V', 'R', 'S', 'C'};
inline constexpr std::uint16_t kResourceTableVersion = 1;
inline constexpr std::uint16_t kResourceCursor = 1;
inline constexpr std::uint16_t kResourceBitmap = 2;
inline constexpr std::uint16_t kResourceIcon = 3;
inline constexpr std::uint16_t kResourceString = 6;
inline constexpr std::uint16_t kResourceRawData = 10;
// The module's version (id 1): file version then product version, each four
// 16-bit parts a.b.c.d.
inline constexpr std::uint16_t kResourceVersion = 16;
inline constexpr std::size_t kVersionResourceBytes = 16;
inline constexpr std::size_t kResourceHeaderBytes = 8;
inline constexpr std::size_t kResourceEntryBytes = 12;
inline constexpr std::size_t kCursorHeaderBytes = 8;
inline constexpr int kMaxResourceCursorSide = 256;
inline constexpr std::size_t kBitmapHeaderBytes = 4;
inline constexpr int kMaxResourceBitmapSide = 1024;

// Bytes per row of a cursor plane.
constexpr int CursorRowBytes(int width) { return (width + 15) / 16 * 2; }

// The data of the resource, or nothing when the table is damaged or has no
// such resource.
std::optional<std::span<const std::uint8_t>> FindResource(std::span<const std::uint8_t> table, std::uint16_t kind,
                                                          std::uint16_t id);
// The offset of the resource's entry in the table, or nothing as above.
std::optional<std::size_t> FindResourceEntry(std::span<const std::uint8_t> table, std::uint16_t kind,
                                             std::uint16_t id);
// The data an entry (at an offset FindResourceEntry gave) names, or nothing
// when it lies outside the table.
std::optional<std::span<const std::uint8_t>> EntryData(std::span<const std::uint8_t> table, std::size_t entry);

struct BitmapImage {
  int width = 0;
  int height = 0;
  std::span<const std::uint8_t> rgb;  // width x height x 3 bytes, top row first
};
// False for a size outside 1 to 1024 or fewer pixel bytes than the size needs.
bool ReadBitmapImage(std::span<const std::uint8_t> data, BitmapImage* out);

struct CursorImage {
  int width = 0;
  int height = 0;
  int hotX = 0;
  int hotY = 0;
  std::span<const std::uint8_t> andPlane;
  std::span<const std::uint8_t> xorPlane;
};
// False for a size outside 1 to 256, a hotspot outside the image, or
// planes shorter than the size needs.
bool ReadCursorImage(std::span<const std::uint8_t> data, CursorImage* out);

}  // namespace platform::user

#include "win/types.h"

namespace platform::user {

// A cursor of the module's table, by id; a new handle.
HCURSOR LoadModuleCursor(HINSTANCE instance, LPCSTR name);

// The data of a resource of the module's table named by an id
// (MAKEINTRESOURCEA); nothing when the module has no table, the table is
// damaged or it has no such resource (ERROR_RESOURCE_NAME_NOT_FOUND is set).
std::optional<std::span<const std::uint8_t>> FindModuleResource(HINSTANCE instance, LPCSTR name,
                                                                std::uint16_t kind);

}  // namespace platform::user
