// A shared, copy-on-write list of commands: copies share one block, which
// owns the commands; a block is changed in place only while one list holds
// it, so a list being run keeps its commands while its card changes them.
// An empty list may have no block at all. A block also keeps its commands
// decoded for the parser (decoded_list.h), made at the first run and
// dropped whenever the block's commands change.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "script/command.h"
#include "script/decoded_list.h"

namespace game {

class ACommandList {
 public:
  ACommandList() = default;
  // A block with room for that many commands (none for 0).
  explicit ACommandList(std::size_t capacity);
  // A block holding the one command.
  explicit ACommandList(std::unique_ptr<ACommand> command);
  ACommandList(const ACommandList& other);
  ACommandList(ACommandList&& other) noexcept;
  ACommandList& operator=(const ACommandList& other);
  ACommandList& operator=(ACommandList&& other) noexcept;
  ~ACommandList();

  // Appends clones of the other's commands; a list without a block shares
  // the other's.
  ACommandList& operator+=(const ACommandList& other);
  ACommandList operator+(const ACommandList& other) const;
  // Appends the command (a null one included: running stops there).
  void Append(std::unique_ptr<ACommand> command);
  ACommandList Plus(std::unique_ptr<ACommand> command) const;

  // Null out of range.
  ACommand* GetAt(std::size_t index) const {
    if (block_ == nullptr || index >= block_->items.size()) return nullptr;
    return block_->items[index].get();
  }
  std::size_t Count() const { return block_ == nullptr ? 0 : block_->items.size(); }
  bool HasBlock() const { return block_ != nullptr; }
  bool SharesBlockWith(const ACommandList& other) const { return block_ != nullptr && block_ == other.block_; }

  // The commands decoded, at the first call after a change (which may
  // throw std::bad_alloc). Valid while this list keeps its block unchanged.
  DecodedRun Decoded() const;

 private:
  struct Block {
    std::int32_t references = 1;
    std::vector<std::unique_ptr<ACommand>> items;
    DecodedList decoded;
  };
  void Release();
  // Makes the block this list's own (cloning the commands when shared),
  // with room for extra more.
  void Own(std::size_t extra);

  Block* block_ = nullptr;
};

}  // namespace game
