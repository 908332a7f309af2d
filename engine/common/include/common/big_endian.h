// The engine's names for the one reader/writer pair of big-endian on-disk
// records, shared with the layer and the tools (platform/byte_fields.h).
#pragma once

#include "platform/byte_fields.h"

namespace vorlak {

using platform::BigEndianReader;
using platform::BigEndianWriter;

}  // namespace vorlak
