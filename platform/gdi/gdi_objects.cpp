#include "gdi/gdi_objects.h"

#include <deque>

namespace platform::gdi {
namespace {

constexpr std::uint64_t kObjectMark = 0x4744;

class ObjectTable {
 public:
  HGDIOBJ Insert(std::unique_ptr<GdiObject> object) {
    std::uint32_t index;
    if (!freeSlots_.empty()) {
      // Oldest freed slot first, so one slot is not cycled through its
      // generations while others sit idle.
      index = freeSlots_.front();
      freeSlots_.pop_front();
    } else {
      index = static_cast<std::uint32_t>(slots_.size());
      slots_.push_back(Slot{});
    }
    Slot& slot = slots_[index];
    slot.object = std::move(object);
    return reinterpret_cast<HGDIOBJ>(static_cast<std::uintptr_t>(
        (kObjectMark << 48) | (std::uint64_t{slot.generation} << 32) | (std::uint64_t{index} + 1)));
  }

  GdiObject* Find(const void* handle) const {
    const Slot* slot = SlotOf(handle);
    return slot != nullptr ? slot->object.get() : nullptr;
  }

  std::unique_ptr<GdiObject> Remove(const void* handle) {
    Slot* slot = const_cast<Slot*>(SlotOf(handle));
    if (slot == nullptr || !slot->object) return nullptr;
    std::unique_ptr<GdiObject> object = std::move(slot->object);
    if (++slot->generation == 0) slot->generation = 1;
    freeSlots_.push_back(static_cast<std::uint32_t>(slot - slots_.data()));
    return object;
  }

 private:
  struct Slot {
    std::unique_ptr<GdiObject> object;
    std::uint16_t generation = 1;
  };

  const Slot* SlotOf(const void* handle) const {
    const auto key = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(handle));
    if ((key >> 48) != kObjectMark) return nullptr;
    const auto low = static_cast<std::uint32_t>(key);
    if (low == 0 || low > slots_.size()) return nullptr;
    const Slot& slot = slots_[low - 1];
    if (slot.generation != static_cast<std::uint16_t>(key >> 32)) return nullptr;
    return &slot;
  }

  std::vector<Slot> slots_;
  std::deque<std::uint32_t> freeSlots_;
};

ObjectTable& Table() {
  static ObjectTable table;
  return table;
}

void Adjust(const void* handle, int delta) {
  GdiObject* object = FindObject(handle);
  if (object == nullptr) return;
  object->selections += delta;
  if (object->kind == ObjectKind::Bitmap && object->selections == 0) {
    static_cast<BitmapObject*>(object)->selectedInto = nullptr;
  }
}

}  // namespace

std::unique_lock<std::recursive_mutex> LockGdi() {
  static std::recursive_mutex mutex;
  return std::unique_lock(mutex);
}

HGDIOBJ InsertObject(std::unique_ptr<GdiObject> object) { return Table().Insert(std::move(object)); }
GdiObject* FindObject(const void* handle) { return Table().Find(handle); }
std::unique_ptr<GdiObject> RemoveObject(const void* handle) { return Table().Remove(handle); }

HBITMAP DefaultBitmap() {
  static HBITMAP bitmap = [] {
    auto object = std::make_unique<BitmapObject>();
    object->stock = true;
    object->surface = MakeSurface(1, 1, 1, 2);
    object->surface.colours = {RGBQUAD{0, 0, 0, 0}, RGBQUAD{255, 255, 255, 0}};
    object->surface.monochromeDevice = true;
    object->surface.Put(0, 0, 1);
    return static_cast<HBITMAP>(InsertObject(std::move(object)));
  }();
  return bitmap;
}

void RetainObject(const void* handle) { Adjust(handle, +1); }
void ReleaseObject(const void* handle) { Adjust(handle, -1); }

void RetainState(const DcState& state) {
  for (const void* h : {static_cast<const void*>(state.bitmap), static_cast<const void*>(state.brush),
                        static_cast<const void*>(state.pen), static_cast<const void*>(state.palette)}) {
    Adjust(h, +1);
  }
}

void ReleaseState(const DcState& state) {
  for (const void* h : {static_cast<const void*>(state.bitmap), static_cast<const void*>(state.brush),
                        static_cast<const void*>(state.pen), static_cast<const void*>(state.palette)}) {
    Adjust(h, -1);
  }
}

}  // namespace platform::gdi
