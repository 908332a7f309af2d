#include "declaration_reader.h"

#include <cstring>

#include "win/kernel.h"

namespace cinreg {

std::optional<Declaration> ReadDeclaration(std::uint32_t answer, std::span<const std::byte> block,
                                           std::uintptr_t blockAddress) {
  if (answer != CIN_IDENTIFY_ANSWER || block.size() < sizeof(ComponentIdentifyRecord)) return std::nullopt;
  ComponentIdentifyRecord record;
  std::memcpy(&record, block.data(), sizeof record);
  // Newer records are another format; a negative version is no format at all.
  if (record.version < 0 || record.version > CIN_IDENTIFY_VERSION) return std::nullopt;

  Declaration declaration;
  declaration.receiveCoreEntry = record.receiveCoreEntry;
  declaration.receiveRegistryEntry = record.receiveRegistryEntry;
  if (record.count == 0) return declaration;
  // The descriptors must lie inside the block, after the record, whole.
  const auto at = reinterpret_cast<std::uintptr_t>(record.descriptors);
  if (at < blockAddress + sizeof record || at - blockAddress > block.size()) return std::nullopt;
  const std::size_t offset = at - blockAddress;
  const std::size_t bytes = std::size_t{record.count} * sizeof(ComponentDescriptor);
  if (bytes > block.size() - offset) return std::nullopt;
  declaration.descriptors.resize(record.count);
  std::memcpy(declaration.descriptors.data(), block.data() + offset, bytes);
  return declaration;
}

namespace {

// Unlocks and frees the record's block, whatever the record turned out to be.
class RecordBlock {
 public:
  explicit RecordBlock(const void* record) : handle_(record != nullptr ? GlobalHandle(record) : nullptr) {}
  ~RecordBlock() {
    if (handle_ == nullptr) return;
    GlobalUnlock(handle_);
    GlobalFree(handle_);
  }
  RecordBlock(const RecordBlock&) = delete;
  RecordBlock& operator=(const RecordBlock&) = delete;
  HGLOBAL handle() const { return handle_; }

 private:
  HGLOBAL handle_;
};

}  // namespace

std::optional<Declaration> IdentifyComponents(ComponentIdentifyProc identify) {
  ComponentIdentifyRecord* record = nullptr;
  std::uint32_t answer = 0;
  try {
    answer = identify(&record);
  } catch (...) {
    // A file whose export throws declares nothing; what it handed out is
    // still freed below.
    answer = 0;
  }
  // An address that is not the start of a global block is not read at all:
  // the registry could not know how far it may read.
  const RecordBlock block(record);
  if (block.handle() == nullptr) return std::nullopt;
  const auto* bytes = reinterpret_cast<const std::byte*>(record);
  return ReadDeclaration(answer, std::span(bytes, GlobalSize(block.handle())),
                         reinterpret_cast<std::uintptr_t>(record));
}

}  // namespace cinreg
