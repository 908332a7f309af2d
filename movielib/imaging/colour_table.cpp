/*
 * Reads the header fields and entries of a big-endian colour table held in a byte span. Header
 * reads first check the span's length; Entry expects an index below EntryCount.
 */
#include "imaging/colour_table.h"

#include <algorithm>

namespace movielib::imaging {

bool ColourTableView::InIndexOrder() const { return bytes_.size() >= 8 && (Word(6) & 0x8000u) != 0; }

std::int16_t ColourTableView::LastIndex() const {
  return bytes_.size() >= kHeaderBytes ? static_cast<std::int16_t>(Word(8)) : std::int16_t{-1};
}

std::size_t ColourTableView::EntryCount() const {
  const std::int16_t last = LastIndex();
  if (last < 0) return 0;
  // This counts the whole entries after the 10-byte header. For example, 30 bytes hold 2 entries,
  // so a stored last index of 5 still yields only 2. LastIndex returns -1 for a span under 10
  // bytes, so the subtraction is reached only when the header fits.
  const std::size_t present = (bytes_.size() - kHeaderBytes) / kEntryBytes;
  return std::min(static_cast<std::size_t>(last) + 1, present);
}

ColourTableEntry ColourTableView::Entry(std::size_t i) const {
  const std::size_t at = kHeaderBytes + i * kEntryBytes;
  ColourTableEntry entry;
  entry.value = Word(at);
  entry.red = bytes_[at + 2];
  entry.green = bytes_[at + 4];
  entry.blue = bytes_[at + 6];
  return entry;
}

}  // namespace movielib::imaging
