/*
 * Keeps the GDI objects in one process-wide handle table, made on first use, and counts how many
 * DC states hold each one. InsertObject, FindObject and RemoveObject front the table. RetainObject
 * and ReleaseObject, or the State forms for all five handles a DcState names, move that count. A
 * bitmap whose count reaches zero loses selectedInto, so another DC may then select it.
 */
#include "gdi/gdi_objects.h"

#include "platform/handle_table.h"
#include "common/trace.h"

namespace platform::gdi {
namespace {

// GDI handles carry the mark "GD" (0x4744) in their top bits.
class ObjectTable {
 public:
  // The table's numeric key becomes the handle's bits, and KeyOf reads them back as the same
  // number.
  HGDIOBJ Insert(std::unique_ptr<GdiObject> object) {
    return reinterpret_cast<HGDIOBJ>(static_cast<std::uintptr_t>(table_.Add(std::move(object))));
  }
  GdiObject* Find(const void* handle) const { return table_.Find(KeyOf(handle)); }
  std::unique_ptr<GdiObject> Remove(const void* handle) { return table_.Remove(KeyOf(handle)); }

 private:
  static std::uint64_t KeyOf(const void* handle) { return reinterpret_cast<std::uintptr_t>(handle); }

  HandleTable<GdiObject, 0x4744> table_;
};

ObjectTable& Table() {
  static ObjectTable table;
  return table;
}

void Adjust(const void* handle, int delta) {
  GdiObject* object = FindObject(handle);
  // Handles the table does not find are skipped.
  if (object == nullptr) return;
  object->selections += delta;
  // A bitmap still held by a saved state keeps its DC; only at zero is it freed.
  if (object->kind == ObjectKind::Bitmap && object->selections == 0) {
    static_cast<BitmapObject*>(object)->selectedInto = nullptr;
  }
}

// Every object a DC state names.
void AdjustState(const DcState& state, int delta) {
  for (const void* h : {static_cast<const void*>(state.bitmap), static_cast<const void*>(state.brush),
                        static_cast<const void*>(state.pen), static_cast<const void*>(state.palette),
                        static_cast<const void*>(state.font)}) {
    Adjust(h, delta);
  }
}

}  // namespace

// Recursive, so a GDI call made with the lock held can take it again on the same thread.
std::unique_lock<RankedRecursiveMutex> LockGdi() {
  static RankedRecursiveMutex mutex{LockRank::kGdi};
  return std::unique_lock(mutex);
}

namespace {

const char* KindName(ObjectKind kind) {
  switch (kind) {
    case ObjectKind::Pen:
      return "pen";
    case ObjectKind::Brush:
      return "brush";
    case ObjectKind::Dc:
      return "DC";
    case ObjectKind::Palette:
      return "palette";
    case ObjectKind::Font:
      return "font";
    case ObjectKind::Bitmap:
      return "bitmap";
  }
  return "object";
}

}  // namespace

HGDIOBJ InsertObject(std::unique_ptr<GdiObject> object) {
  // Read before the move, since object is empty afterwards.
  const ObjectKind kind = object->kind;
  HGDIOBJ handle = Table().Insert(std::move(object));
  VELMOR_TRACE_AT(trace::kGdi, "made %s %p", KindName(kind), handle);
  return handle;
}
GdiObject* FindObject(const void* handle) { return Table().Find(handle); }
std::unique_ptr<GdiObject> RemoveObject(const void* handle) { return Table().Remove(handle); }

HBITMAP DefaultBitmap() {
  // Made once and marked stock, so SelectObject lets any number of DCs hold it and DeleteObject
  // leaves it; its one pixel is index 1, white in its two-colour table.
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

void RetainState(const DcState& state) { AdjustState(state, +1); }
void ReleaseState(const DcState& state) { AdjustState(state, -1); }

}  // namespace platform::gdi
