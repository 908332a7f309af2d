#include "core/math/user_data.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <span>

#include "core/math/locked_global.h"
#include "platform/byte_fields.h"
#include "core/math/user_data_services.h"

namespace movielib::core {
namespace {

constexpr std::uint32_t kAtomHeaderSize = 8;
constexpr std::uint64_t kLastFileOffset = std::numeric_limits<std::uint32_t>::max();

std::int16_t Fail(std::int16_t code) { return CurrentUserDataServices().RecordError(code); }

// Calls visit(entry) for each atom inside the 'udta' atom, in file order, at
// most limit times; returns how many it visited.
template <typename Visit>
std::size_t WalkUserDataAtoms(std::uint32_t record, std::uint32_t atomOffset, std::uint32_t atomSize,
                              std::size_t limit, Visit visit) {
  const std::uint64_t end = std::uint64_t{atomOffset} + atomSize;
  std::uint64_t position = std::uint64_t{atomOffset} + kAtomHeaderSize;
  std::size_t visited = 0;
  while (visited < limit && end > position && end - position > kAtomHeaderSize &&
         position <= kLastFileOffset - kAtomHeaderSize) {
    std::uint8_t header[kAtomHeaderSize];
    if (!CurrentUserDataServices().ReadMovieData(record, header, static_cast<std::uint32_t>(position),
                                                 kAtomHeaderSize)) {
      break;
    }
    const std::uint32_t size = platform::LoadBigEndianU32(header);
    // An item may not reach past the atom that holds it: a size that does
    // is no item of this list, and nothing after it can be trusted.
    if (size < kAtomHeaderSize || size > end - position) break;
    UserDataEntry entry{size, 0, static_cast<std::uint32_t>(position)};
    std::memcpy(&entry.atomType, header + 4, sizeof entry.atomType);
    visit(entry);
    ++visited;
    position += size;
  }
  return visited;
}

bool SortsBefore(const UserDataEntry& x, const UserDataEntry& y) {
  const auto typeX = static_cast<std::int32_t>(x.atomType);
  const auto typeY = static_cast<std::int32_t>(y.atomType);
  if (typeX != typeY) return typeX < typeY;
  return x.fileOffset < y.fileOffset;
}

std::size_t ListBytes(std::size_t itemCount) {
  return sizeof(UserDataListHeader) + (itemCount + 1) * sizeof(UserDataEntry);
}

// A list locked for reading: accepted only when both signatures match and
// the block holds every entry its count claims.
class LockedUserDataList {
 public:
  explicit LockedUserDataList(UserDataList list) : block_(list) {
    if (!block_ || block_.Size() < sizeof(UserDataListHeader)) return;
    std::memcpy(&header_, block_.Address(), sizeof header_);
    if (header_.signature != kUserDataSignature || header_.secondSignature != kUserDataSecondSignature ||
        header_.itemCount < 0) {
      return;
    }
    const std::uint64_t needed =
        sizeof(UserDataListHeader) + std::uint64_t{static_cast<std::uint32_t>(header_.itemCount)} * sizeof(UserDataEntry);
    if (needed > block_.Size()) return;
    entries_ = std::span(reinterpret_cast<const UserDataEntry*>(static_cast<const std::uint8_t*>(block_.Address()) +
                                                                sizeof(UserDataListHeader)),
                         static_cast<std::size_t>(header_.itemCount));
    valid_ = true;
  }

  explicit operator bool() const { return valid_; }
  std::uint32_t DataHandlerRecord() const { return header_.dataHandlerRecord; }
  std::span<const UserDataEntry> Entries() const { return entries_; }

  // The run of entries of the type (empty when there is none).
  std::span<const UserDataEntry> Run(std::uint32_t type) const {
    const auto first = std::find_if(entries_.begin(), entries_.end(),
                                    [type](const UserDataEntry& e) { return e.atomType == type; });
    const auto last =
        std::find_if(first, entries_.end(), [type](const UserDataEntry& e) { return e.atomType != type; });
    return entries_.subspan(static_cast<std::size_t>(first - entries_.begin()), static_cast<std::size_t>(last - first));
  }

 private:
  LockedGlobal block_;
  UserDataListHeader header_{};
  std::span<const UserDataEntry> entries_;
  bool valid_ = false;
};

// Resizes a caller's block. A fixed block's handle is its address and would
// die if the block moved, so it may only change size in place.
bool ResizeCallerBlock(HGLOBAL handle, std::uint32_t bytes) {
  const bool fixed = GlobalHandle(handle) == handle;
  const UINT flags = fixed ? GMEM_ZEROINIT : GMEM_MOVEABLE | GMEM_ZEROINIT;
  return GlobalReAlloc(handle, bytes, flags) == handle;
}

}  // namespace

UserDataList NewUserDataListFromFile(std::uint32_t dataHandlerRecord, std::uint32_t atomOffset,
                                     std::uint32_t atomSize) {
  const std::size_t count = WalkUserDataAtoms(dataHandlerRecord, atomOffset, atomSize,
                                              std::numeric_limits<std::size_t>::max(), [](const UserDataEntry&) {});
  // Every item has 8 bytes at least, so the count stays far below 2^31.
  OwnedGlobal block(GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, ListBytes(count)));
  if (block.Get() == nullptr) {
    Fail(kUserDataNoMemory);
    return nullptr;
  }
  {
    LockedGlobal locked(block.Get());
    if (!locked) {
      Fail(kUserDataNoMemory);
      return nullptr;
    }
    auto* entries = reinterpret_cast<UserDataEntry*>(static_cast<std::uint8_t*>(locked.Address()) +
                                                     sizeof(UserDataListHeader));
    // The second walk reads the file again; it fills no more than the first
    // one counted, and the list holds what it found.
    const std::size_t filled = WalkUserDataAtoms(dataHandlerRecord, atomOffset, atomSize, count,
                                                 [entries, n = std::size_t{0}](const UserDataEntry& entry) mutable {
                                                   entries[n++] = entry;
                                                 });
    std::sort(entries, entries + filled, SortsBefore);
    const UserDataListHeader header{kUserDataSignature, kUserDataSecondSignature, dataHandlerRecord,
                                    static_cast<std::int32_t>(filled)};
    std::memcpy(locked.Address(), &header, sizeof header);
  }
  return block.Release();
}

std::int32_t DisposeUserDataList(UserDataList list) {
  if (list == nullptr) return 0;
  {
    const LockedUserDataList locked(list);
    if (!locked) return Fail(kUserDataNotAList);
  }
  GlobalFree(list);
  return 0;
}

std::int32_t CountUserDataItems(UserDataList list, std::uint32_t type) {
  const LockedUserDataList locked(list);
  const std::size_t count = locked ? locked.Run(type).size() : 0;
  if (count == 0) Fail(locked ? kUserDataNoSuchItem : kUserDataNotAList);
  return static_cast<std::int32_t>(count);
}

std::uint32_t FindNextUserDataType(UserDataList list, std::uint32_t type) {
  const LockedUserDataList locked(list);
  if (!locked) {
    Fail(kUserDataNotAList);
    return 0;
  }
  const auto entries = locked.Entries();
  if (type == 0 && !entries.empty()) return entries.front().atomType;
  const auto run = locked.Run(type);
  const auto next = static_cast<std::size_t>(run.data() + run.size() - entries.data());
  if (run.empty() || next >= entries.size()) {
    Fail(kUserDataNoSuchItem);
    return 0;
  }
  return entries[next].atomType;
}

std::int32_t CopyUserDataItem(UserDataList list, HGLOBAL handle, std::uint32_t type, std::int32_t index,
                              std::uint32_t* size) {
  const LockedUserDataList locked(list);
  if (!locked) return Fail(kUserDataNotAList);
  const auto run = locked.Run(type);
  if (index < 1 || static_cast<std::size_t>(index) > run.size()) return Fail(kUserDataNoSuchItem);
  const UserDataEntry entry = run[static_cast<std::size_t>(index) - 1];
  // Entries come from a block anyone could have written: its atom must
  // still hold its header and lie within the file's 32-bit offsets.
  const std::uint64_t dataOffset = std::uint64_t{entry.fileOffset} + kAtomHeaderSize;
  if (entry.atomSize < kAtomHeaderSize || dataOffset + (entry.atomSize - kAtomHeaderSize) > kLastFileOffset + 1) {
    return Fail(kUserDataReadFailed);
  }
  const std::uint32_t dataSize = entry.atomSize - kAtomHeaderSize;
  if (handle != nullptr) {
    // The item's last byte is read first: an item the file does not hold
    // whole (its size is the file's word) must not size the caller's block.
    std::uint8_t last;
    if (dataSize > 0 && !CurrentUserDataServices().ReadMovieData(
                            locked.DataHandlerRecord(), &last, static_cast<std::uint32_t>(dataOffset + dataSize - 1), 1)) {
      return Fail(kUserDataReadFailed);
    }
    if (!ResizeCallerBlock(handle, entry.atomSize)) return Fail(kUserDataNoMemory);
    const LockedGlobal destination(handle);
    if (!destination) return Fail(kUserDataNoMemory);
    auto* bytes = static_cast<std::uint8_t*>(destination.Address());
    if (dataSize > 0 && !CurrentUserDataServices().ReadMovieData(locked.DataHandlerRecord(), bytes,
                                                                 static_cast<std::uint32_t>(dataOffset), dataSize)) {
      return Fail(kUserDataReadFailed);
    }
    std::memset(bytes + dataSize, 0, kAtomHeaderSize);
  }
  if (size != nullptr) *size = dataSize;
  return 0;
}

std::int32_t CopyUserDataText(UserDataList list, HGLOBAL handle, std::uint32_t type, std::int32_t index,
                              std::int32_t regionCode, std::uint32_t* length) {
  const OwnedGlobal item(GlobalAlloc(GMEM_MOVEABLE, 128));
  if (item.Get() == nullptr) return Fail(kUserDataNoMemory);
  std::uint32_t itemSize = 0;
  if (const std::int32_t error = CopyUserDataItem(list, item.Get(), type, index, &itemSize); error != 0) return error;
  const LockedGlobal locked(item.Get());
  if (!locked) return Fail(kUserDataNoMemory);
  const auto* bytes = static_cast<const std::uint8_t*>(locked.Address());
  std::uint32_t position = 0;
  while (position < itemSize) {
    if (itemSize - position < 4) return Fail(kUserDataBadText);
    const std::uint16_t textLength = platform::LoadBigEndianU16(bytes + position);
    const std::uint16_t code = platform::LoadBigEndianU16(bytes + position + 2);
    if (textLength == 0 || textLength > itemSize - position - 4) return Fail(kUserDataBadText);
    if (code == regionCode) {
      if (handle != nullptr) {
        if (!ResizeCallerBlock(handle, textLength)) return Fail(kUserDataNoMemory);
        const LockedGlobal text(handle);
        if (!text) return Fail(kUserDataNoMemory);
        std::memcpy(text.Address(), bytes + position + 4, textLength);
      }
      if (length != nullptr) *length = textLength;
      return 0;
    }
    position += 4 + std::uint32_t{textLength};
  }
  return Fail(kUserDataNoSuchItem);
}

}  // namespace movielib::core
