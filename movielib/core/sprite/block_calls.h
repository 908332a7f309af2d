// The handle calls the atom containers and the sprite world keep all their
// data through. In the library they go through its own binding to its API
// entry, exactly as an outside client's calls do (so each holds the API
// lock for its own duration, entered again inside an API call); tests put a
// table of their own in place.
#pragma once

#include <cstdint>

#include "cincore/core_calls.h"

namespace cincore {

class BlockCalls {
 public:
  virtual ~BlockCalls() = default;
  // 0 when the block cannot be had (Error() tells why).
  virtual BlockHandle New(std::uint32_t size) = 0;
  // The locked address; null for an unlocked block or one of size 0.
  virtual void* Pointer(BlockHandle handle) = 0;
  virtual void Lock(BlockHandle handle) = 0;
  virtual void Unlock(BlockHandle handle) = 0;
  virtual std::uint32_t Size(BlockHandle handle) = 0;
  // The error the last call left (0 none).
  virtual std::int32_t Error() = 0;
  virtual void SetSize(BlockHandle handle, std::uint32_t size) = 0;
  virtual void Dispose(BlockHandle handle) = 0;
  virtual std::uint8_t Flags(BlockHandle handle) = 0;
  virtual void SetFlags(BlockHandle handle, std::uint8_t flags) = 0;

  bool IsLocked(BlockHandle handle) { return (Flags(handle) & CIN_BLOCK_LOCKED) != 0; }
};

// The calls in force: the installed table, else the library's own binding.
BlockCalls& CurrentBlockCalls();
// Installs a table (null puts the binding back); returns the previous one.
BlockCalls* InstallBlockCalls(BlockCalls* calls);

class ScopedBlockCalls {
 public:
  explicit ScopedBlockCalls(BlockCalls& calls) : previous_(InstallBlockCalls(&calls)) {}
  ~ScopedBlockCalls() { InstallBlockCalls(previous_); }
  ScopedBlockCalls(const ScopedBlockCalls&) = delete;
  ScopedBlockCalls& operator=(const ScopedBlockCalls&) = delete;

 private:
  BlockCalls* previous_;
};

// A block locked for the scope when it was not locked already; a block the
// caller had locked stays locked.
class BlockAccess {
 public:
  explicit BlockAccess(BlockHandle handle);
  ~BlockAccess();
  BlockAccess(const BlockAccess&) = delete;
  BlockAccess& operator=(const BlockAccess&) = delete;

  std::uint8_t* bytes() const { return bytes_; }
  std::uint32_t size() const { return size_; }
  bool ok() const { return bytes_ != nullptr; }

 private:
  BlockHandle handle_;
  bool lockedHere_ = false;
  std::uint8_t* bytes_ = nullptr;
  std::uint32_t size_ = 0;
};

}  // namespace cincore
