// Reading the tool's command-line arguments. A reader that meets bad input
// throws BadInput with a message naming what was wrong.
#pragma once

#include <cstdint>
#include <string>

#include "file/file.h"
#include "res/res.h"

namespace vlk {

// A message for the user; the tool stops with exit code 2.
struct BadInput {
  std::string message;
};

// Exactly four characters, printable ASCII.
ResType ParseType(const std::string& text);
// A decimal number from 0 to 65535.
std::uint16_t ParseId(const std::string& text);
bool LooksLikeId(const std::string& text);
// A comma-separated list of purgeable, preload, protected, fixed.
std::uint8_t ParseFlags(const std::string& text);
// A Linux path, absolute or relative to the current directory, as a spec
// on the volume that holds it.
FileSpec ArchiveSpec(const std::string& path);

std::string TypeText(ResType type);
std::string FlagsText(std::uint8_t flags);

}  // namespace vlk
