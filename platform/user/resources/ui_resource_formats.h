// The menus, accelerator tables and dialog templates of a module's resource
// table (module_resource_table.h), read by the layer and written by our
// resource tool with the same code, so the two cannot drift apart.
//
// Big-endian throughout; a text is a 16-bit length and its bytes.
//   menu (kind 4): a list: 16-bit count, then per item 16-bit MF_ flags,
//     16-bit command id, text, and for MF_POPUP the sub-menu's list.
//   accelerators (kind 9): 16-bit count, then per entry 16-bit flags
//     (FVIRTKEY, FSHIFT, FCONTROL, FALT), 16-bit key, 16-bit command.
//   dialog (kind 5): 32-bit style, x, y, width, height (signed 16-bit, in
//     dialog units), caption, 16-bit item count, then per item 32-bit style,
//     16-bit id, x, y, width, height, 16-bit control kind, text.
//
// The readers bound every count, length and nesting by the data and the
// limits below, and fail on anything left over.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "win/dialog_templates.h"

namespace platform::user {

inline constexpr std::uint16_t kResourceMenu = 4;
inline constexpr std::uint16_t kResourceDialog = 5;
inline constexpr std::uint16_t kResourceAccelerators = 9;

inline constexpr int kMaxMenuDepth = 8;
inline constexpr std::size_t kMaxMenuItems = 1024;
inline constexpr std::size_t kMaxResourceText = 255;
inline constexpr std::size_t kMaxDialogItems = 255;
// The item flags a menu resource may carry.
inline constexpr UINT kMenuTemplateFlags =
    MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_POPUP | MF_MENUBARBREAK | MF_MENUBREAK | MF_SEPARATOR;
inline constexpr BYTE kAcceleratorFlags = FVIRTKEY | FNOINVERT | FSHIFT | FCONTROL | FALT;

struct MenuTemplateItem {
  UINT flags = 0;
  UINT id = 0;
  std::string text;
  std::vector<MenuTemplateItem> children;  // with MF_POPUP
};

enum class ControlKind : std::uint16_t {
  kButton = DLGITEM_BUTTON,
  kEdit = DLGITEM_EDIT,
  kStatic = DLGITEM_STATIC,
  kListBox = DLGITEM_LISTBOX,
};

struct DialogItemTemplate {
  DWORD style = 0;
  int id = 0;
  int x = 0, y = 0, width = 0, height = 0;
  ControlKind kind = ControlKind::kStatic;
  std::string text;
};

struct DialogTemplate {
  DWORD style = 0;
  int x = 0, y = 0, width = 0, height = 0;
  std::string caption;
  std::vector<DialogItemTemplate> items;
};

bool ReadMenuTemplate(std::span<const std::uint8_t> data, std::vector<MenuTemplateItem>* out);
bool ReadAcceleratorTable(std::span<const std::uint8_t> data, std::vector<ACCEL>* out);
bool ReadDialogTemplate(std::span<const std::uint8_t> data, DialogTemplate* out);

// The writers append; they expect what the readers accept (texts of at most
// kMaxResourceText bytes, the limits above).
void WriteMenuTemplate(const std::vector<MenuTemplateItem>& items, std::vector<std::uint8_t>* out);
void WriteAcceleratorTable(const std::vector<ACCEL>& entries, std::vector<std::uint8_t>* out);
void WriteDialogTemplate(const DialogTemplate& dialog, std::vector<std::uint8_t>* out);

}  // namespace platform::user
