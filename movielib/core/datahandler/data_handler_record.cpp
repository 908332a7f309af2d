/*
 * Creates and checks record blocks. A new record is a block of the caller's own table filled with
 * the magic and the instance. A handle counts as a record only while its block is at least
 * record-sized and starts with that magic.
 */
#include "datahandler/data_handler_record.h"

#include "block_selectors.h"
#include "block_table.h"

namespace cincore {

BlockHandle NewDataHandlerRecord(ComponentInstance instance) {
  BlockTable* table = OwnTable();
  if (table == nullptr) return 0;
  const BlockHandle handle = table->New(sizeof(DataHandlerRecord));
  if (handle == 0) return 0;
  {
    LockedBlock block(handle);
    // If the table hands back a block of another size, it is disposed below and 0 is returned.
    if (block.size() == sizeof(DataHandlerRecord)) {
      *static_cast<DataHandlerRecord*>(block.address()) = DataHandlerRecord{kDataHandlerRecordMagic, instance};
      return handle;
    }
  }
  table->Dispose(handle);
  return 0;
}

LockedDataHandlerRecord::LockedDataHandlerRecord(BlockHandle handle) : block_(handle) {
  if (block_.size() < sizeof(DataHandlerRecord)) return;
  auto* record = static_cast<DataHandlerRecord*>(block_.address());
  // With any other magic, record_ stays null and instance() answers 0.
  if (record->magic == kDataHandlerRecordMagic) record_ = record;
}

ComponentInstance InstanceOfDataHandlerRecord(BlockHandle handle) {
  return LockedDataHandlerRecord(handle).instance();
}

}  // namespace cincore
