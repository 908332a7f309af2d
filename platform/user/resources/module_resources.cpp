// LoadStringA, LoadIconA and the module half of LoadCursorA: resources from
// the table our resource tool compiled into the module.
#include <algorithm>
#include <cstring>

#include "user/resources/module_resource_table.h"
#include "user/windows/names.h"
#include "win/kernel.h"
#include "win/gdi.h"
#include "win/user.h"

namespace platform::user {
namespace {

// The module's table; empty when it has none.
std::span<const std::uint8_t> TableOf(HINSTANCE instance) {
  // The table is found through two exported symbols: the first is the table's bytes, the second a
  // 32-bit count of them.
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(GetProcAddress(instance, "VelmorModuleResources"));
  const auto* size = reinterpret_cast<const std::uint32_t*>(GetProcAddress(instance, "VelmorModuleResourcesSize"));
  // A module without either symbol yields an empty span, which FindResource then rejects as too
  // short.
  if (bytes == nullptr || size == nullptr) return {};
  return {bytes, *size};
}

// Icons and cursors share one stored format, so both go through ReadCursorImage and CreateCursor.
// Only integer ids are accepted, and any failure sets ERROR_RESOURCE_NAME_NOT_FOUND.
HICON LoadImageResource(HINSTANCE instance, LPCSTR name, std::uint16_t kind) {
  if (name == nullptr || !IsIntegerAtom(name)) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  const auto data = FindResource(TableOf(instance), kind, IntegerAtomOf(name));
  CursorImage image;
  if (!data || !ReadCursorImage(*data, &image)) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  return CreateCursor(instance, image.hotX, image.hotY, image.width, image.height, image.andPlane.data(),
                      image.xorPlane.data());
}

}  // namespace

std::optional<std::span<const std::uint8_t>> FindModuleResource(HINSTANCE instance, LPCSTR name,
                                                                std::uint16_t kind) {
  std::optional<std::span<const std::uint8_t>> data;
  // A string name or a null name is never looked up, so it falls through to the not-found error.
  if (name != nullptr && IsIntegerAtom(name)) data = FindResource(TableOf(instance), kind, IntegerAtomOf(name));
  if (!data) SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
  return data;
}

HCURSOR LoadModuleCursor(HINSTANCE instance, LPCSTR name) { return LoadImageResource(instance, name, kResourceCursor); }

}  // namespace platform::user

using namespace platform::user;

HICON LoadIconA(HINSTANCE instance, LPCSTR name) {
  if (instance == nullptr) {
    // The application icon: the system arrow's shape stands in for it.
    if (name == IDI_APPLICATION) return LoadCursorA(nullptr, IDC_ARROW);
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  return LoadImageResource(instance, name, kResourceIcon);
}

int LoadStringA(HINSTANCE instance, UINT id, LPSTR buffer, int size) {
  // With no buffer, or no room even for the terminator, the call reports ERROR_INVALID_PARAMETER.
  if (buffer == nullptr || size <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // From here on, the buffer holds a terminated string on every path.
  buffer[0] = '\0';
  // Ids above 16 bits cannot be in the table, so the call returns 0 with an empty buffer.
  if (id > 0xFFFF) return 0;
  const auto data = FindResource(TableOf(instance), kResourceString, static_cast<std::uint16_t>(id));
  if (!data) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return 0;
  }
  // Truncates to leave room for the terminator. For size 4 and "Hello", it copies "Hel" and
  // returns 3.
  const std::size_t copied = std::min(data->size(), static_cast<std::size_t>(size - 1));
  if (copied > 0) std::memcpy(buffer, data->data(), copied);
  buffer[copied] = '\0';
  return static_cast<int>(copied);
}

// A found resource is named by the address of its entry in the module's
// table, which lives as long as the module; LoadResource reads the entry
// again against the table, so a made-up value finds nothing.
HRSRC FindResourceA(HMODULE module, LPCSTR name, LPCSTR type) {
  if (name == nullptr || !IsIntegerAtom(name) || type == nullptr || !IsIntegerAtom(type)) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  const std::span<const std::uint8_t> table = TableOf(module);
  const auto entry = FindResourceEntry(table, IntegerAtomOf(type), IntegerAtomOf(name));
  // The data is checked here too, so a handle is only returned for an entry whose data lies inside
  // the table.
  if (!entry || !EntryData(table, *entry)) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  // The returned handle is the entry's address in the module's table, not a copy of the entry.
  return reinterpret_cast<HRSRC>(const_cast<std::uint8_t*>(table.data() + *entry));
}

namespace {

std::optional<std::span<const std::uint8_t>> DataOfFound(HMODULE module, HRSRC found) {
  const std::span<const std::uint8_t> table = TableOf(module);
  const auto* at = reinterpret_cast<const std::uint8_t*>(found);
  // The handle must point into this module's table before it is turned back into an offset;
  // EntryData then checks that offset again.
  if (at == nullptr || table.empty() || at < table.data() || at >= table.data() + table.size()) return std::nullopt;
  return EntryData(table, static_cast<std::size_t>(at - table.data()));
}

}  // namespace

HGLOBAL LoadResource(HMODULE module, HRSRC found) {
  const auto data = DataOfFound(module, found);
  if (!data) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  return const_cast<std::uint8_t*>(data->data());
}

// LoadResource already returns the data's address, so locking just hands it back.
LPVOID LockResource(HGLOBAL loaded) { return loaded; }

DWORD SizeofResource(HMODULE module, HRSRC found) {
  const auto data = DataOfFound(module, found);
  // Returns 0 for an unknown handle, without setting an error.
  return data ? static_cast<DWORD>(data->size()) : 0;
}

HBITMAP LoadBitmapA(HINSTANCE instance, LPCSTR name) {
  const auto data = FindModuleResource(instance, name, kResourceBitmap);
  BitmapImage image;
  if (!data || !ReadBitmapImage(*data, &image)) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = image.width;
  // A negative height makes the DIB top-down, which matches the resource's top-row-first order.
  info.bmiHeader.biHeight = -image.height;
  info.bmiHeader.biPlanes = 1;
  // At 32 bits per pixel, each row is already DWORD-aligned, so pixel i starts at byte 4*i with no
  // row padding.
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (bitmap == nullptr || bits == nullptr) return nullptr;
  auto* out = static_cast<std::uint8_t*>(bits);
  const std::size_t pixels = static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height);
  for (std::size_t i = 0; i < pixels; ++i) {
    // Red, green, blue become blue, green, red, and the fourth byte is set to 0.
    out[4 * i] = image.rgb[3 * i + 2];
    out[4 * i + 1] = image.rgb[3 * i + 1];
    out[4 * i + 2] = image.rgb[3 * i];
    out[4 * i + 3] = 0;
  }
  return bitmap;
}
