// A device-independent bitmap written as a .bmp file: the 14-byte file
// header, then the DIB's 40-byte header and its rows as they stand.
#pragma once

#include <cstdint>
#include <string>

#include "file/file.h"
#include "win/gdi.h"

namespace game {

// The rows' size: the header's own for run-length compressions, else the
// padded rows of its width and depth times its height.
std::uint32_t BitmapImageSize(const BITMAPINFOHEADER& header);
// Creates (or replaces) the file; false when it cannot be made or a write
// comes up short.
bool WriteBitmapFile(const FileSpec& spec, const BITMAPINFOHEADER& header, const std::uint8_t* pixels);
// "<stack><card index>.bmp", as screen dumps are named.
std::string ScreenDumpName(const char* stackName, std::int16_t cardIndex);

}  // namespace game
