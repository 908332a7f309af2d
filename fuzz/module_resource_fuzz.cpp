// Module resource tables: every count, offset and length comes from the
// data. A found resource lies within the table, and a cursor read from one
// has planes within it and a hotspot inside the picture. A menu,
// accelerator table or dialog read from one writes back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <algorithm>
#include <span>
#include <vector>

#include "user/resources/module_resource_table.h"
#include "user/resources/ui_resource_formats.h"
#include "platform/byte_fields.h"

using namespace platform::user;

namespace {

// Whatever a reader accepts, its writer gives back byte for byte.
void CheckRoundTrip(std::span<const std::uint8_t> data) {
  std::vector<std::uint8_t> written;
  std::vector<MenuTemplateItem> menu;
  if (ReadMenuTemplate(data, &menu)) WriteMenuTemplate(menu, &written);
  std::vector<ACCEL> accelerators;
  if (written.empty() && ReadAcceleratorTable(data, &accelerators)) WriteAcceleratorTable(accelerators, &written);
  DialogTemplate dialog;
  if (written.empty() && ReadDialogTemplate(data, &dialog)) WriteDialogTemplate(dialog, &written);
  if (!written.empty() && !std::equal(written.begin(), written.end(), data.begin(), data.end())) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> table(data, size);
  const std::size_t entries = size >= kResourceHeaderBytes ? (size - kResourceHeaderBytes) / kResourceEntryBytes : 0;
  for (std::size_t i = 0; i < entries && i < 64; ++i) {
    const std::size_t at = kResourceHeaderBytes + i * kResourceEntryBytes;
    const auto kind = platform::LoadBigEndianU16(data + at);
    const auto id = platform::LoadBigEndianU16(data + at + 2);
    const auto found = FindResource(table, kind, id);
    if (!found) continue;
    if (found->data() < data || found->data() + found->size() > data + size) std::abort();
    CheckRoundTrip(*found);
    CursorImage image;
    if (ReadCursorImage(*found, &image)) {
      if (image.hotX >= image.width || image.hotY >= image.height) std::abort();
      if (image.xorPlane.data() + image.xorPlane.size() > found->data() + found->size()) std::abort();
    }
  }
  // The readers on their own, on the whole input.
  CheckRoundTrip(table);
  return 0;
}
