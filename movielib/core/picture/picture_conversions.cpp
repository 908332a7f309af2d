/*
 * Converts a picture handle, which is either a picture object or a memory picture, into a packed
 * DIB or a GDI palette. Both public calls first clear the imaging error and resolve the handle
 * with UsePicture, and they record an error code when they give null. The DIB path gets the parts
 * to draw from PartsToUse and has MakePictureDIB combine them. The palette path takes the object's
 * copied colour table first, then the standard palette resource for depths 1, 16, 24 and 32, then
 * the head part's default table or its own. The two routines unpack argument records for these
 * calls.
 */
#include "picture/picture_conversions.h"

#include <optional>
#include <vector>

#include "client_records.h"
#include "imaging/picture_colours.h"
#include "imaging/picture_dib.h"
#include "picture/picture_objects.h"
#include "platform/byte_fields.h"

namespace cincore {
namespace {

namespace imaging = movielib::imaging;

// Resource id of the standard palette, which is stored as raw data in the library's module.
constexpr WORD kStandardPaletteId = 800;

HPALETTE StandardPalette() {
  // Looked up as the library's start looks itself up, so a module loaded
  // again since then is still found.
  const HMODULE module = GetModuleHandleA("CINCORE");
  HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(kStandardPaletteId), RT_RCDATA);
  HGLOBAL loaded = found != nullptr ? LoadResource(module, found) : nullptr;
  const void* bytes = loaded != nullptr ? LockResource(loaded) : nullptr;
  // The resource must hold at least a LOGPALETTE header before its entry count is read.
  if (bytes == nullptr || SizeofResource(module, found) < sizeof(LOGPALETTE)) return nullptr;
  const auto* palette = static_cast<const LOGPALETTE*>(bytes);
  // Each PALETTEENTRY takes four bytes after the 4-byte header, so 256 entries need 4 + 1024 =
  // 1028 bytes; a shorter resource gives no palette.
  const std::size_t needed = offsetof(LOGPALETTE, palPalEntry) + std::size_t{palette->palNumEntries} * 4;
  if (SizeofResource(module, found) < needed) return nullptr;
  return CreatePalette(palette);
}

HPALETTE PaletteOfTable(std::span<const std::uint8_t> table) {
  // LogicalPalette yields LOGPALETTE bytes built from the table, or nothing when the table cannot
  // make one, for example when an entry value is 256 or more.
  const std::optional<std::vector<std::uint8_t>> logical = imaging::LogicalPalette(table);
  if (!logical) return nullptr;
  return CreatePalette(reinterpret_cast<const LOGPALETTE*>(logical->data()));
}

HPALETTE PaletteOf(const PictureObject& object) {
  // A colour table copied from the movie is used ahead of any table the parts carry.
  if (!object.colorTable.empty()) return PaletteOfTable(object.colorTable);
  const imaging::PicturePart& head = object.Head();
  // A head part whose description is too short to hold the depth field gives no palette.
  if (head.description.size() < imaging::description::kBasicBytes) return nullptr;
  const int depth = platform::LoadBigEndianU16(head.description.data() + imaging::description::kDepth);
  // Depths 1, 16, 24 and 32 use the standard palette; other depths, such as 8 or the grey 40, go
  // on to the tables.
  if (depth == 1 || depth == 16 || depth == 24 || depth == 32) return StandardPalette();
  const std::vector<std::uint8_t> byDefault = imaging::DefaultPartTable(head);
  // The depth's default table is used first, and the part's own table only when DefaultPartTable
  // gives nothing.
  return PaletteOfTable(byDefault.empty() ? imaging::OwnPartTable(head) : std::span<const std::uint8_t>(byDefault));
}

}  // namespace

HGLOBAL MakePackedDIBFromPicture(CinPicture picture, std::int32_t* error) {
  imaging::ClearPictureError();
  std::int32_t ignored = 0;
  // result refers to the caller's error slot, or to a local when none is given, so every store
  // below reaches the caller whenever one was asked for.
  std::int32_t& result = error != nullptr ? *error : ignored;
  const PictureInUse use = UsePicture(picture);
  if (use.object == nullptr) {
    // A handle that resolves to no object records and returns UsePicture's error, for example the
    // no-lock error for a stale handle.
    result = RecordError(static_cast<std::int16_t>(use.error));
    return nullptr;
  }
  // storage stays in scope through the MakePictureDIB call, since PartsToUse may point parts at
  // parts it builds there.
  std::vector<imaging::PicturePart> storage;
  const std::vector<imaging::PicturePart>* parts = nullptr;
  if ((result = PartsToUse(*use.object, storage, &parts)) != 0) {
    RecordError(static_cast<std::int16_t>(result));
    return nullptr;
  }
  // result is passed on for MakePictureDIB to report into.
  return imaging::MakePictureDIB(*parts, &result);
}

HPALETTE GetPicturePalette(CinPicture picture) {
  imaging::ClearPictureError();
  const PictureInUse use = UsePicture(picture);
  HPALETTE palette = use.object != nullptr ? PaletteOf(*use.object) : nullptr;
  // Every way of getting no palette, a bad handle included, records the same no-palette error.
  if (palette == nullptr) RecordError(kCorePictureNoPalette);
  return palette;
}

std::int32_t MakePackedDIBFromPictureRoutine(void* args) {
  auto* record = static_cast<CinPictureDIBArgs*>(args);
  // A null record records and returns the parameter error.
  if (record == nullptr) return RecordError(kCoreErrParameter);
  std::int32_t error = 0;
  record->dib = MakePackedDIBFromPicture(record->picture, &error);
  // The routine returns the DIB's error, 0 on success, and record->dib is null when it fails.
  return error;
}

std::int32_t GetPicturePaletteRoutine(void* args) {
  auto* record = static_cast<CinPicturePaletteArgs*>(args);
  if (record == nullptr) return RecordError(kCoreErrParameter);
  record->palette = GetPicturePalette(record->picture);
  return record->palette != nullptr ? 0 : kCorePictureNoPalette;
}

}  // namespace cincore
