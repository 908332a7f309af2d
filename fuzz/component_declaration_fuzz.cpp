// What a component file hands the registry when asked what it declares: the
// export's answer and the record's block. Whatever the bytes, the reader
// stays inside the block and keeps only descriptors that lie wholly in it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "declaration_reader.h"

namespace {

// Where the component "placed" the block: pointers inside the record are
// compared with this, never followed.
constexpr std::uintptr_t kBlockAddress = 0x10000000;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < sizeof(std::uint32_t)) return 0;
  std::uint32_t answer;
  std::memcpy(&answer, data, sizeof answer);
  std::vector<std::byte> block(size - sizeof answer);
  if (!block.empty()) std::memcpy(block.data(), data + sizeof answer, block.size());
  const std::optional<cinreg::Declaration> declaration = cinreg::ReadDeclaration(answer, block, kBlockAddress);
  if (declaration &&
      sizeof(ComponentIdentifyRecord) + declaration->descriptors.size() * sizeof(ComponentDescriptor) > block.size()) {
    std::abort();  // more descriptors than the block could hold
  }
  return 0;
}
