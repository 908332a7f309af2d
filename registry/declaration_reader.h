// Reading what a component file declares: the identification record its
// export hands over and the descriptors inside that record's block. The
// record comes from another file and is trusted for nothing: its version, its
// count and where its descriptors lie are checked against the block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "cinreg/component_abi.h"

namespace cinreg {

struct Declaration {
  std::vector<ComponentDescriptor> descriptors;
  CinReceiveEntryProc receiveCoreEntry = nullptr;
  CinReceiveEntryProc receiveRegistryEntry = nullptr;
};

// `block` holds the bytes of the record's memory block, which the component
// placed at `blockAddress`; `answer` is what the export returned. Nothing when
// the answer is not "thng", the version is refused, or the descriptors do not
// lie wholly inside the block.
std::optional<Declaration> ReadDeclaration(std::uint32_t answer, std::span<const std::byte> block,
                                           std::uintptr_t blockAddress);

// Calls a file's identification export and reads its answer; the record's
// block is freed in every case. Nothing when the file declares nothing.
std::optional<Declaration> IdentifyComponents(ComponentIdentifyProc identify);

}  // namespace cinreg
