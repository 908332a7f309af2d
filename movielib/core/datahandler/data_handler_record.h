// What ties a movie file to one open data-handler instance: an 8-byte
// block of the calling client's table, {magic, instance}. Callers hold the
// block's handle; a block holding anything else (or a handle that names no
// block) is no record.
#pragma once

#include <cstdint>

#include "cincore/core_calls.h"
#include "datahandler/locked_block.h"

namespace cincore {

inline constexpr std::uint32_t kDataHandlerRecordMagic = 0x0CAF0CAF;

struct DataHandlerRecord {
  std::uint32_t magic;
  ComponentInstance instance;
};

// A record for the instance; 0 when no block can be had.
BlockHandle NewDataHandlerRecord(ComponentInstance instance);

// The record, locked for a scope; null (and unlocked again) when the handle
// names no record.
class LockedDataHandlerRecord {
 public:
  explicit LockedDataHandlerRecord(BlockHandle handle);
  LockedDataHandlerRecord(const LockedDataHandlerRecord&) = delete;
  LockedDataHandlerRecord& operator=(const LockedDataHandlerRecord&) = delete;

  DataHandlerRecord* get() const { return record_; }
  explicit operator bool() const { return record_ != nullptr; }
  ComponentInstance instance() const { return record_ != nullptr ? record_->instance : 0; }

 private:
  LockedBlock block_;
  DataHandlerRecord* record_ = nullptr;
};

// The record's instance, or 0 when the handle names no record.
ComponentInstance InstanceOfDataHandlerRecord(BlockHandle handle);

}  // namespace cincore
