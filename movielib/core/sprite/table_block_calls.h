// Tests: the handle calls over a block table of the test's own, without a
// client thread or the library's entry.
#pragma once

#include "block_table.h"
#include "sprite/block_calls.h"

namespace cincore {

class TableBlockCalls final : public BlockCalls {
 public:
  BlockHandle New(std::uint32_t size) override { return Clear().New(size); }
  void* Pointer(BlockHandle h) override { return Clear().Pointer(h); }
  void Lock(BlockHandle h) override { Clear().Lock(h); }
  void Unlock(BlockHandle h) override { Clear().Unlock(h); }
  std::uint32_t Size(BlockHandle h) override { return Clear().Size(h); }
  std::int32_t Error() override { return table_.error(); }
  void SetSize(BlockHandle h, std::uint32_t size) override { Clear().SetSize(h, size); }
  void Dispose(BlockHandle h) override { Clear().Dispose(h); }
  std::uint8_t Flags(BlockHandle h) override { return Clear().Flags(h); }
  void SetFlags(BlockHandle h, std::uint8_t flags) override { Clear().SetFlags(h, flags); }

  BlockTable& table() { return table_; }

 private:
  BlockTable& Clear() {
    table_.ClearError();
    return table_;
  }
  BlockTable table_;
};

// Installs a fresh table for the scope.
class ScopedTableBlockCalls {
 public:
  ScopedTableBlockCalls() : scope_(calls_) {}
  TableBlockCalls& calls() { return calls_; }

 private:
  TableBlockCalls calls_;
  ScopedBlockCalls scope_;
};

}  // namespace cincore
