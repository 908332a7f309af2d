/*
 * Converts menu, accelerator and dialog resources between their in-memory structures and a
 * big-endian byte layout. Each Read function walks the bytes with one Reader and checks every
 * count, text length, flag set and nesting level against the limits. It builds its result in a
 * local and moves it into *out only on full success, so a failed read leaves *out as it was. Bytes
 * left over after the last field also count as failure. The Write functions append the same fields
 * in the readers' order, so a writer's output within the limits reads back through the matching
 * reader.
 */
#include "user/resources/ui_resource_formats.h"

#include "platform/byte_fields.h"

namespace platform::user {
namespace {

// Reads big-endian fields from the front of the data; once a read runs past
// the end every later read fails too.
class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> data) : fields_(data) {}

  // Each read stores whatever BigEndianReader yields and reports success through its failure flag,
  // so a chain of && stops at the first short read.
  bool U16(std::uint32_t* out) {
    *out = fields_.U16();
    return !fields_.Failed();
  }
  bool S16(int* out) {
    *out = fields_.I16();
    return !fields_.Failed();
  }
  bool U32(std::uint32_t* out) {
    *out = fields_.U32();
    return !fields_.Failed();
  }
  // A text is a 16-bit length followed by that many bytes; lengths above kMaxResourceText are
  // refused before the resize, so the string never grows beyond that bound.
  bool Text(std::string* out) {
    std::uint32_t length = 0;
    if (!U16(&length) || length > kMaxResourceText) return false;
    out->resize(length);
    return fields_.Bytes(out->data(), length);
  }
  // Needs both no failed read and nothing remaining; the readers use it to reject trailing bytes.
  bool AtEnd() const { return !fields_.Failed() && fields_.Remaining() == 0; }
  std::size_t Left() const { return fields_.Remaining(); }

 private:
  BigEndianReader fields_;
};

// Mirrors Reader::Text: a 16-bit length prefix, then the raw bytes with no terminator.
void PutText(std::vector<std::uint8_t>* out, const std::string& text) {
  AppendBigEndianU16(*out, static_cast<std::uint32_t>(text.size()));
  out->insert(out->end(), text.begin(), text.end());
}

// Reads one level of a menu list and recurses into the sub-list of each MF_POPUP item. depth
// starts at 1, so at most kMaxMenuDepth levels nest, and total counts items across all levels
// against kMaxMenuItems.
bool ReadMenuList(Reader& reader, int depth, std::size_t* total, std::vector<MenuTemplateItem>* out) {
  std::uint32_t count = 0;
  if (depth > kMaxMenuDepth || !reader.U16(&count)) return false;
  // Each item takes at least six bytes.
  if (count > reader.Left() / 6) return false;
  for (std::uint32_t i = 0; i < count; ++i) {
    if (++*total > kMaxMenuItems) return false;
    MenuTemplateItem item;
    std::uint32_t flags = 0;
    std::uint32_t id = 0;
    if (!reader.U16(&flags) || !reader.U16(&id) || !reader.Text(&item.text)) return false;
    // Bits outside kMenuTemplateFlags are refused, so unknown flags never reach a built item.
    if ((flags & ~kMenuTemplateFlags) != 0) return false;
    item.flags = flags;
    item.id = id;
    // A popup's sub-list follows directly after its own text, before the next sibling begins.
    if ((flags & MF_POPUP) != 0 && !ReadMenuList(reader, depth + 1, total, &item.children)) return false;
    out->push_back(std::move(item));
  }
  return true;
}

void WriteMenuList(const std::vector<MenuTemplateItem>& items, std::vector<std::uint8_t>* out) {
  AppendBigEndianU16(*out, static_cast<std::uint32_t>(items.size()));
  for (const MenuTemplateItem& item : items) {
    AppendBigEndianU16(*out, item.flags);
    AppendBigEndianU16(*out, item.id);
    PutText(out, item.text);
    // Children are written only for MF_POPUP items, matching the reader; children of any other
    // item are not written.
    if ((item.flags & MF_POPUP) != 0) WriteMenuList(item.children, out);
  }
}

bool ReadRect(Reader& reader, int* x, int* y, int* width, int* height) {
  // Coordinates are signed, while a negative width or height is rejected.
  return reader.S16(x) && reader.S16(y) && reader.S16(width) && reader.S16(height) && *width >= 0 && *height >= 0;
}

void PutRect(std::vector<std::uint8_t>* out, int x, int y, int width, int height) {
  // Each value is cut to 16 bits: an x of -3 is written as 0xFFFD, which S16 reads back as -3.
  for (int value : {x, y, width, height}) AppendBigEndianU16(*out, static_cast<std::uint16_t>(value));
}

}  // namespace

bool ReadMenuTemplate(std::span<const std::uint8_t> data, std::vector<MenuTemplateItem>* out) {
  Reader reader(data);
  std::vector<MenuTemplateItem> items;
  std::size_t total = 0;
  // The top-level list counts as depth 1.
  if (!ReadMenuList(reader, 1, &total, &items) || !reader.AtEnd()) return false;
  *out = std::move(items);
  return true;
}

bool ReadAcceleratorTable(std::span<const std::uint8_t> data, std::vector<ACCEL>* out) {
  Reader reader(data);
  std::uint32_t count = 0;
  // Each entry is exactly six bytes, so a count above the remaining bytes divided by six cannot be
  // met and is refused up front.
  if (!reader.U16(&count) || count > reader.Left() / 6) return false;
  std::vector<ACCEL> entries;
  for (std::uint32_t i = 0; i < count; ++i) {
    std::uint32_t flags = 0;
    std::uint32_t key = 0;
    std::uint32_t command = 0;
    if (!reader.U16(&flags) || !reader.U16(&key) || !reader.U16(&command)) return false;
    // Only kAcceleratorFlags bits may be set, so the narrowing to BYTE below drops no set bit.
    if ((flags & ~std::uint32_t{kAcceleratorFlags}) != 0) return false;
    entries.push_back(ACCEL{static_cast<BYTE>(flags), static_cast<WORD>(key), static_cast<WORD>(command)});
  }
  if (!reader.AtEnd()) return false;
  *out = std::move(entries);
  return true;
}

bool ReadDialogTemplate(std::span<const std::uint8_t> data, DialogTemplate* out) {
  Reader reader(data);
  DialogTemplate dialog;
  std::uint32_t count = 0;
  if (!reader.U32(&dialog.style) || !ReadRect(reader, &dialog.x, &dialog.y, &dialog.width, &dialog.height) ||
      !reader.Text(&dialog.caption) || !reader.U16(&count) || count > kMaxDialogItems) {
    return false;
  }
  for (std::uint32_t i = 0; i < count; ++i) {
    DialogItemTemplate item;
    std::uint32_t id = 0;
    std::uint32_t kind = 0;
    if (!reader.U32(&item.style) || !reader.U16(&id) ||
        !ReadRect(reader, &item.x, &item.y, &item.width, &item.height) || !reader.U16(&kind) ||
        !reader.Text(&item.text)) {
      return false;
    }
    // Only kinds from DLGITEM_BUTTON to DLGITEM_LISTBOX inclusive are accepted before the cast to
    // ControlKind.
    if (kind < DLGITEM_BUTTON || kind > DLGITEM_LISTBOX) return false;
    item.id = static_cast<int>(id);
    item.kind = static_cast<ControlKind>(kind);
    dialog.items.push_back(std::move(item));
  }
  if (!reader.AtEnd()) return false;
  *out = std::move(dialog);
  return true;
}

void WriteMenuTemplate(const std::vector<MenuTemplateItem>& items, std::vector<std::uint8_t>* out) {
  WriteMenuList(items, out);
}

void WriteAcceleratorTable(const std::vector<ACCEL>& entries, std::vector<std::uint8_t>* out) {
  AppendBigEndianU16(*out, static_cast<std::uint32_t>(entries.size()));
  for (const ACCEL& entry : entries) {
    // fVirt is widened to 16 bits with a zero high byte, matching the 16-bit field the reader
    // expects.
    AppendBigEndianU16(*out, entry.fVirt);
    AppendBigEndianU16(*out, entry.key);
    AppendBigEndianU16(*out, entry.cmd);
  }
}

// Same field order as ReadDialogTemplate: style, rect, caption, count, then per item style, id,
// rect, kind and text.
void WriteDialogTemplate(const DialogTemplate& dialog, std::vector<std::uint8_t>* out) {
  AppendBigEndianU32(*out, dialog.style);
  PutRect(out, dialog.x, dialog.y, dialog.width, dialog.height);
  PutText(out, dialog.caption);
  AppendBigEndianU16(*out, static_cast<std::uint32_t>(dialog.items.size()));
  for (const DialogItemTemplate& item : dialog.items) {
    AppendBigEndianU32(*out, item.style);
    AppendBigEndianU16(*out, static_cast<std::uint32_t>(item.id));
    PutRect(out, item.x, item.y, item.width, item.height);
    AppendBigEndianU16(*out, static_cast<std::uint32_t>(item.kind));
    PutText(out, item.text);
  }
}

}  // namespace platform::user
