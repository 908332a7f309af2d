/*
 * Holds one NAME resource and finds names by binary search over a sort index kept in CompareNames
 * order. LoadData checks the big-endian data with CheckNameData, turns the offset and sort arrays
 * to host order inside the locked handle, and points the spans at them. MakeWritable then copies
 * the three arrays into vectors and frees the handle. Lookups read only through the spans, so
 * every change to the vectors is followed by ViewHeapArrays. Save writes the same layout back, and
 * each load, clear or add takes a fresh stamp from NewStamp.
 */
#include "names/name_list.h"

#include <cstring>
#include <new>
#include <string>
#include <utility>

#include "carddata/resource_bytes.h"
#include "common/big_endian.h"
#include "names/name_compare.h"
#include "report/game_errors.h"
#include "report/game_report.h"
#include "res/res.h"

namespace game {
namespace {

constexpr ResType kNameType = ResTypeFromText("NAME");
// Name indexes are signed 16-bit numbers.
constexpr std::uint32_t kMaxNames = 0x7FFF;

// What is wrong with the NAME data, or null when it holds together: every
// offset starts a name that ends inside the pool and every sort entry is a
// name index.
const char* CheckNameData(std::span<const std::uint8_t> data) {
  vorlak::BigEndianReader reader(data);
  const std::uint32_t count = reader.U16();
  if (reader.Failed()) return "count cut short";
  if (count > kMaxNames) return "more names than an index can number";
  // Example: count 2 needs 8 bytes of arrays after the count, and the pool is whatever follows
  // them, here the 5 bytes "ab\0c\0" of a 15-byte resource.
  if (reader.Remaining() < 4 * std::size_t{count}) return "count larger than the data";
  const std::span<const std::uint8_t> pool = data.subspan(2 + 4 * std::size_t{count});
  // A name starting at or before the pool's last NUL ends inside the pool.
  std::size_t ended = 0;  // bytes up to and including the last NUL
  // Scanning back finds the last NUL: for the pool "ab\0c\0" ended is 5, but for "ab\0c" it is 3,
  // so offset 3 is refused because "c" has no NUL.
  for (std::size_t i = pool.size(); i > 0; --i) {
    if (pool[i - 1] == 0) {
      ended = i;
      break;
    }
  }
  // The reader is already past the count, and offsets come before sort entries, the order in which
  // they are stored.
  for (std::uint32_t i = 0; i < count; ++i)
    if (reader.U16() >= ended) return "name offset past the pool";
  // Each entry must be below count, because NameAt uses it to index offsets.
  for (std::uint32_t i = 0; i < count; ++i)
    if (reader.U16() >= count) return "sort index entry out of range";
  return nullptr;
}

}  // namespace

// Returns 1 on the first call and one more on each later call.
std::uint64_t NewStamp() {
  // Lists are made and changed on the main thread's cooperative threads only.
  static std::uint64_t last = 0;
  return ++last;
}

ANameList::ANameList() : stamp_(NewStamp()) {}

ANameList::~ANameList() { Clear(); }

// The handle is held only by a read-only list; a writable list has already freed it in
// MakeWritable.
void ANameList::Clear() {
  if (data_ != 0) {
    memUnlock(data_);
    memFreeHandle(data_);
    data_ = 0;
  }
  heapOffsets_.clear();
  heapSortIndex_.clear();
  heapPool_.clear();
  offsets_ = {};
  sortIndex_ = {};
  pool_ = {};
  count_ = 0;
  readOnly_ = false;
  // A new stamp is taken even when the list was already empty, so anything kept against the old
  // stamp no longer matches.
  stamp_ = NewStamp();
}

void ANameList::Swap(ANameList& other) noexcept {
  // The views stay valid: resource data does not move, and swapped vectors
  // keep their buffers.
  std::swap(readOnly_, other.readOnly_);
  // The stamps move with the names, so a stamp still belongs to the same contents after the swap.
  std::swap(stamp_, other.stamp_);
  std::swap(data_, other.data_);
  std::swap(count_, other.count_);
  std::swap(offsets_, other.offsets_);
  std::swap(sortIndex_, other.sortIndex_);
  std::swap(pool_, other.pool_);
  heapOffsets_.swap(other.heapOffsets_);
  heapSortIndex_.swap(other.heapSortIndex_);
  heapPool_.swap(other.heapPool_);
}

std::uint16_t ANameList::Load(std::uint16_t id, bool readOnly) {
  // Clearing first means the list is empty after every failure below.
  Clear();
  const ResRef ref = resFindById(kNameType, id, 0);
  if (ref == 0) return resGetError();
  if (resLoad(ref, 0) == 0) return resGetError();
  const MemHandle data = resDetachData(ref, 0);
  // A detached handle of 0 counts as damaged data; 0xFFFF takes the resource manager's error.
  if (data == 0xFFFF || data == 0) return data == 0 ? kGameErrDamaged : resGetError();
  return LoadData(data, readOnly);
}

std::uint16_t ANameList::LoadData(MemHandle data, bool readOnly) {
  Clear();
  const std::int32_t size = memGetHandleSize(data);
  // A size of zero or less is never locked and is refused as "no data".
  auto* bytes = size > 0 ? static_cast<std::uint8_t*>(memLock(data)) : nullptr;
  const std::span<const std::uint8_t> whole(bytes, bytes == nullptr ? 0 : static_cast<std::size_t>(size));
  const char* problem = bytes == nullptr ? "no data" : CheckNameData(whole);
  if (problem != nullptr) {
    ReportError("ANameList::Load", kGameErrDamaged, (std::string("NAME data refused: ") + problem).c_str());
    if (bytes != nullptr) memUnlock(data);
    // The handle is freed on refusal as well, because the caller has handed it over.
    memFreeHandle(data);
    return kGameErrDamaged;
  }
  data_ = data;
  vorlak::BigEndianReader reader(whole);
  const std::uint16_t count = reader.U16();
  // The arrays turn to host order in place (each word is read before it is
  // overwritten); the pool is used as it is.
  auto* words = reinterpret_cast<std::uint16_t*>(bytes + 2);
  // The reader takes each big-endian word from the same bytes that words[i] then overwrites, so
  // bytes 00 03 become the host value 3 in place.
  for (std::size_t i = 0; i < 2 * std::size_t{count}; ++i) words[i] = reader.U16();
  // CheckNameData has limited count to 0x7FFF, so it fits the signed field.
  count_ = static_cast<std::int16_t>(count);
  offsets_ = std::span(words, count);
  sortIndex_ = std::span(words + count, count);
  pool_ = std::span(reinterpret_cast<const char*>(bytes + 2 + 4 * std::size_t{count}),
                    static_cast<std::size_t>(size) - 2 - 4 * std::size_t{count});
  // The list is read-only until MakeWritable succeeds; if that fails, Clear frees the handle and
  // empties the list.
  readOnly_ = true;
  stamp_ = NewStamp();
  if (!readOnly) {
    if (const std::uint16_t error = MakeWritable(); error != 0) {
      Clear();
      return error;
    }
  }
  return 0;
}

std::uint16_t ANameList::MakeWritable() {
  // Lists that were never loaded, or were already copied, have nothing to copy.
  if (!readOnly_) return 0;
  try {
    heapOffsets_.assign(offsets_.begin(), offsets_.end());
    heapSortIndex_.assign(sortIndex_.begin(), sortIndex_.end());
    heapPool_.assign(pool_.begin(), pool_.end());
  } catch (const std::bad_alloc&) {
    heapOffsets_.clear();
    heapSortIndex_.clear();
    heapPool_.clear();
    return kGameErrNoMemory;
  }
  // The handle is freed only after all three copies succeed, since the spans point into it until
  // ViewHeapArrays.
  memUnlock(data_);
  memFreeHandle(data_);
  data_ = 0;
  readOnly_ = false;
  ViewHeapArrays();
  return 0;
}

// NameAt, Find and Save read only the spans, so the spans must be pointed at the vectors again
// after anything that may move their buffers.
void ANameList::ViewHeapArrays() {
  offsets_ = heapOffsets_;
  sortIndex_ = heapSortIndex_;
  pool_ = heapPool_;
}

std::uint16_t ANameList::Save(std::uint16_t id) const {
  vorlak::BigEndianWriter out;
  // count_ is never above 0x7FFF, and the layout is the one LoadData reads, so loading, making
  // writable and saving gives back the same bytes.
  const auto count = static_cast<std::uint16_t>(count_);
  out.U16(count);
  for (std::size_t i = 0; i < count; ++i) out.U16(offsets_[i]);
  for (std::size_t i = 0; i < count; ++i) out.U16(sortIndex_[i]);
  out.Bytes(pool_.data(), pool_.size());
  return AddResourceBytes(kNameType, id, out.Data());
}

const char* ANameList::Index2Name(std::int32_t index) const {
  if (index < 0 || index >= count_) return nullptr;
  return NameAt(static_cast<std::uint16_t>(index));
}

std::int16_t ANameList::SortedAt(std::int32_t position) const {
  if (position < 0 || position >= count_) return -1;
  return static_cast<std::int16_t>(sortIndex_[static_cast<std::size_t>(position)]);
}

std::int16_t ANameList::Find(const char* name) const {
  if (name == nullptr) return -1;
  // low is the first candidate position and n the number left. Example with the sort index 1, 0, 2
  // for "b", "A", "c": Find("c") tests position 1 ("b"), moves to low 2 with n 1, then finds index
  // 2.
  std::size_t low = 0;
  std::size_t n = static_cast<std::size_t>(count_);
  while (n > 0) {
    const std::size_t middle = low + n / 2;
    const std::uint16_t index = sortIndex_[middle];
    const int order = CompareNames(name, NameAt(index));
    if (order == 0) return static_cast<std::int16_t>(index);
    if (order < 0) {
      n /= 2;
    } else {
      low = middle + 1;
      // The upper part is what remains once the lower n / 2 positions and the middle are gone.
      n = n - n / 2 - 1;
    }
  }
  return -1;
}

std::int16_t ANameList::Name2Index(const char* name) {
  const std::int16_t found = Find(name);
  // A found name, a null name or a read-only list returns Find's answer without adding anything.
  if (found != -1 || readOnly_ || name == nullptr) return found;
  const std::int16_t added = Add(name);
  if (added == -1) ReportError("ANameList::Name2Index", 0, "couldn't add the name to the list");
  return added;
}

std::int16_t ANameList::Add(const char* name) {
  if (readOnly_ || name == nullptr || count_ >= static_cast<std::int16_t>(kMaxNames)) return -1;
  const std::size_t length = std::strlen(name);
  // Offsets are 16-bit: the new name must start inside their reach.
  if (heapPool_.size() > 0xFFFF) return -1;
  const auto index = static_cast<std::uint16_t>(count_);
  // All memory is reserved before anything changes, so a bad_alloc leaves the list as it was, and
  // the push_back and inserts below stay within capacity.
  try {
    heapOffsets_.reserve(heapOffsets_.size() + 1);
    heapSortIndex_.reserve(heapSortIndex_.size() + 1);
    heapPool_.reserve(heapPool_.size() + length + 1);
  } catch (const std::bad_alloc&) {
    return -1;
  }
  ViewHeapArrays();  // the reserves may have moved the arrays
  std::size_t position = 0;
  while (position < heapSortIndex_.size() && CompareNames(NameAt(heapSortIndex_[position]), name) <= 0) ++position;
  // The new name's offset is the pool's size before the name is appended.
  heapOffsets_.push_back(static_cast<std::uint16_t>(heapPool_.size()));
  heapSortIndex_.insert(heapSortIndex_.begin() + static_cast<std::ptrdiff_t>(position), index);
  heapPool_.insert(heapPool_.end(), name, name + length + 1);
  ++count_;
  ViewHeapArrays();
  stamp_ = NewStamp();
  return static_cast<std::int16_t>(index);
}

}  // namespace game
