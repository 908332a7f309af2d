/*
 * Implements the picture selectors: each casts its untyped argument record, checks it and passes
 * its result through Result, which records any non-zero code as the client's error. Picture files
 * are read through HandlerSource over their data handler instance. They are read either straight
 * into parts for drawing, or through ReadFirstPart for info, descriptions and new objects. Objects
 * and memory pictures come from picture_objects. Drawing saves the context, draws the parts in
 * order and then fills what they left with the context's brush.
 */
#include "picture/picture_routines.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>

#include "client_records.h"
#include "datahandler/data_handler_layer.h"
#include "datahandler/data_handler_record.h"
#include "datahandler/handler_calls.h"
#include "imaging/picture_drawing.h"
#include "picture/picture_objects.h"
#include "platform/byte_fields.h"
#include "win/gdi.h"

namespace cincore {
namespace {

namespace imaging = movielib::imaging;
namespace desc = imaging::description;

// A picture file read through its data handler.
class HandlerSource final : public imaging::PictureSource {
 public:
  explicit HandlerSource(ComponentInstance instance) : instance_(instance) {}
  std::int32_t Read(std::uint8_t* buffer, std::uint32_t position, std::uint32_t count) override {
    const std::int32_t error = data_handler::Read(instance_, buffer, position, count);
    if (error != 0) {
      RecordError(static_cast<std::int16_t>(error));
      // Failed reads of any kind give -1 after the handler's error is recorded, and success always
      // reports the whole requested count.
      return -1;
    }
    return static_cast<std::int32_t>(count);
  }
  std::int32_t Size() override {
    std::uint32_t size = 0;
    if (data_handler::GetSize(instance_, &size) != 0) return 0;
    // The handler's unsigned size is clamped to fit a signed 32-bit result, so 0x80000000 bytes
    // reports 0x7FFFFFFF. A failed query reports 0, the same as an empty file.
    return static_cast<std::int32_t>(std::min<std::uint32_t>(size, 0x7FFFFFFF));
  }

 private:
  ComponentInstance instance_;
};

std::int32_t Result(std::int32_t code) {
  // Zero leaves the client's error as it was, and non-zero codes are recorded as 16-bit values.
  if (code != 0) RecordError(static_cast<std::int16_t>(code));
  return code;
}

// Keeps the context's state for the call; Saved() is false when it cannot.
class SavedContext {
 public:
  explicit SavedContext(HDC dc) : dc_(dc), saved_(SaveDC(dc)) {}
  ~SavedContext() {
    // Restoring undoes whatever the drawing changed in the context before the caller sees it
    // again, including the areas the parts take out of the clip.
    if (saved_ != 0) RestoreDC(dc_, saved_);
  }
  SavedContext(const SavedContext&) = delete;
  SavedContext& operator=(const SavedContext&) = delete;
  bool Saved() const { return saved_ != 0; }

 private:
  HDC dc_;
  int saved_;
};

// A null rectangle becomes all zeros, so both the parts and the brush fill get an empty
// destination.
RECT ToRect(const CinPictureRect* r) { return r != nullptr ? RECT{r->left, r->top, r->right, r->bottom} : RECT{}; }

// Draws the parts in order, stopping at the first error, then fills what
// they left with the context's brush (their areas are out of the clip).
std::int32_t DrawParts(HDC dc, const RECT& dest, const std::vector<imaging::PicturePart>& parts) {
  std::int32_t result = 0;
  for (std::size_t i = 0; i < parts.size() && result == 0; ++i) {
    result = imaging::DrawPicturePart(dc, dest, parts[i], static_cast<int>(i));
  }
  // The fill runs even after a part failed and covers the whole destination; only what the clip
  // still allows is painted.
  PatBlt(dc, dest.left, dest.top, dest.right - dest.left, dest.bottom - dest.top, PATCOPY);
  return result;
}

// The picture file's first image part, after version detection.
struct FirstPart {
  std::int32_t error = 0;
  imaging::PictureHeader picture;
  std::optional<imaging::PicturePart> part;
  std::uint32_t start = 0;
};
FirstPart ReadFirstPart(imaging::PictureSource& source) {
  FirstPart out;
  imaging::PictureReader reader(source, 0, source.Size());
  out.error = imaging::DetectFileVersion(reader, out.picture);
  if (out.error != 0) return out;
  out.start = reader.position();
  out.picture.position = out.start;
  out.part = imaging::FirstImagePart(reader, out.picture);
  // A file without any image part fails with -2155 when nothing more specific is pending, so it
  // never counts as success.
  if (!out.part) out.error = imaging::PendingPictureError() != 0 ? imaging::PendingPictureError() : -2155;
  return out;
}

// A part's description as callers see it: 86 bytes in native order, the
// picture's frame as the size.
void Describe(const imaging::PicturePart& part, CinImageDescription& out) {
  const std::uint8_t* d = part.description.data();
  const auto u16 = [&](std::size_t at) { return platform::LoadBigEndianU16(d + at); };
  const auto u32 = [&](std::size_t at) { return platform::LoadBigEndianU32(d + at); };
  std::memset(&out, 0, sizeof out);
  // Fields are read big-endian from the stored description and written in native order, while size
  // and dataRefIndex are fixed values.
  out.size = 86;
  std::memcpy(&out.codecType, d + desc::kCodecType, 4);
  out.dataRefIndex = 1;
  out.version = static_cast<std::int16_t>(u16(desc::kVersion));
  out.revision = static_cast<std::int16_t>(u16(18));
  std::memcpy(&out.vendor, d + 20, 4);
  out.vendor = platform::ReverseBytes32(out.vendor);
  out.temporalQuality = u32(24);
  out.spatialQuality = u32(28);
  // Width and height come from the part's frame, not the description, so the tests' 20 by 10 image
  // in a 40 by 20 frame is described as 40 by 20.
  out.width = static_cast<std::int16_t>(part.header.frame.Width());
  out.height = static_cast<std::int16_t>(part.header.frame.Height());
  const bool extended = part.header.headerVersion == imaging::kExtendedHeader;
  // An extended header carries its own resolution, which is used in place of the description's.
  out.hRes = static_cast<std::int32_t>(extended ? part.header.hRes : u32(desc::kHRes));
  out.vRes = static_cast<std::int32_t>(extended ? part.header.vRes : u32(desc::kVRes));
  out.dataSize = static_cast<std::int32_t>(u32(desc::kDataSize));
  // The name is stored as a length byte followed by its characters. The length is cut to 31, and
  // `out` was zeroed beforehand.
  const std::size_t nameLength = std::min<std::size_t>(d[desc::kName], 31);
  std::memcpy(out.name, d + desc::kName + 1, nameLength);
  const std::int16_t depth = static_cast<std::int16_t>(u16(desc::kDepth));
  out.depth = depth;
  // Depths 16, 24 and 32 get -1, and depths 34, 36 and 40 use the depth itself as the table id.
  // The tests' 8-bit grey image, described at depth 40, therefore gets clutId 40. Any other depth
  // takes the two stored bytes as they are.
  if (depth == 16 || depth == 24 || depth == 32) out.clutId = -1;
  else if (depth == 34 || depth == 36 || depth == 40) out.clutId = depth;
  else std::memcpy(&out.clutId, d + desc::kColorTableId, 2);
}

}  // namespace

std::int32_t OpenPictureFileRoutine(void* args) {
  auto* record = static_cast<CinOpenPictureFileArgs*>(args);
  if (record == nullptr || record->file == nullptr) return Result(kCoreErrParameter);
  return Result(OpenDataHandlerForFile(record->path, record->file));
}

std::int32_t ClosePictureFileRoutine(void* args) {
  const auto* record = static_cast<const CinPictureFileArgs*>(args);
  // A handle with no data handler instance is rejected as a bad file before closing is tried.
  if (record == nullptr || InstanceOfDataHandlerRecord(record->file) == 0) return Result(kCorePictureBadFile);
  return Result(CloseDataHandlerRecord(record->file));
}

std::int32_t DisposePictureRoutine(void* args) {
  const auto* record = static_cast<const CinPictureArgs*>(args);
  if (record == nullptr) return 0;
  bool lockable = false;
  FindPictureObject(record->picture, &lockable);
  // Only a handle that can be locked is disposed, and a stale handle or a null record still
  // returns 0.
  if (lockable) DisposePictureBlock(record->picture);
  return 0;
}

std::int32_t DrawPictureToDCRoutine(void* args) {
  imaging::ClearPictureError();
  const auto* record = static_cast<const CinDrawPictureArgs*>(args);
  if (record == nullptr) return Result(kCoreErrParameter);
  bool lockable = false;
  PictureObject* object = FindPictureObject(record->picture, &lockable);
  if (!lockable) return Result(kCorePictureNoLock);
  // A memory picture is drawn through an object made for the call; the
  // caller's block stays as it was.
  std::unique_ptr<PictureObject> wrapper;
  if (object == nullptr) {
    wrapper = WrapMemoryPicture(record->picture);
    // When wrapping fails, the pending picture error is preferred to the generic -2155.
    if (wrapper == nullptr) return Result(imaging::PendingPictureError() != 0 ? imaging::PendingPictureError() : -2155);
    object = wrapper.get();
  }
  const auto dc = static_cast<HDC>(record->dc);
  SavedContext saved(dc);
  // The context is saved before any expansion, so nothing is expanded when saving fails, and the
  // destructor restores it on every later return.
  if (!saved.Saved()) return Result(kCorePictureNoSave);
  // The object keeps its unexpanded form: the parts of this drawing go.
  std::vector<imaging::PicturePart> expanded;
  if (!object->expanded) {
    if (const std::int32_t error = ExpandPicture(*object, expanded); error != 0) return Result(error);
  }
  // An expanded object draws its own parts. Otherwise the parts just expanded into the local
  // vector are drawn, and they go when the call ends.
  return Result(DrawParts(dc, ToRect(record->rect), object->expanded ? object->parts : expanded));
}

std::int32_t DrawPictureDataRoutine(void* args) {
  imaging::ClearPictureError();
  const auto* record = static_cast<const CinDrawPictureDataArgs*>(args);
  if (record == nullptr) return Result(kCoreErrParameter);
  const auto dc = static_cast<HDC>(record->dc);
  SavedContext saved(dc);
  if (!saved.Saved()) return Result(kCorePictureNoSave);
  const ComponentInstance instance = InstanceOfDataHandlerRecord(record->file);
  if (instance == 0) return Result(kCoreErrParameter);
  HandlerSource source(instance);
  imaging::PictureReader reader(source, 0, source.Size());
  imaging::PictureHeader picture;
  if (const std::int32_t error = imaging::DetectFileVersion(reader, picture); error != 0) return Result(error);
  std::vector<imaging::PicturePart> parts;
  if (picture.pictureVersion == imaging::kPictureJpeg) {
    imaging::PicturePart part;
    part.header = picture;
    // A JPEG that fails to read leaves `parts` empty. Drawing still runs, so the brush fills the
    // destination, and the pending error is what gets returned.
    if (imaging::ReadJpegPicture(reader, part) == 0) parts.push_back(std::move(part));
  } else {
    parts = imaging::PictureParts(reader, picture);
  }
  const std::int32_t drawn = DrawParts(dc, ToRect(record->rect), parts);
  // A drawing error becomes pending only when nothing is pending already, so the earliest failure
  // is returned. A read error followed by a clean draw is still returned.
  if (drawn != 0 && imaging::PendingPictureError() == 0) imaging::FailPicture(drawn);
  return Result(imaging::PendingPictureError());
}

std::int32_t GetPictureDataInfoRoutine(void* args) {
  imaging::ClearPictureError();
  auto* record = static_cast<CinPictureDataInfoArgs*>(args);
  if (record == nullptr) return Result(kCoreErrParameter);
  const ComponentInstance instance = InstanceOfDataHandlerRecord(record->file);
  if (instance == 0) return Result(kCoreErrParameter);
  HandlerSource source(instance);
  const FirstPart first = ReadFirstPart(source);
  if (first.error != 0) return Result(first.error);
  const imaging::PictureHeader& h = first.part->header;
  if (record->frame != nullptr) *record->frame = {h.frame.left, h.frame.top, h.frame.right, h.frame.bottom};
  if (record->resolution != nullptr) {
    CinPictureResolution& out = *record->resolution;
    // An extended header supplies its source rectangle, resolution, header version and reserved
    // fields. Otherwise only the description's resolution and the picture version are written, and
    // the rest of `out` is left as the caller had it.
    if (h.headerVersion == imaging::kExtendedHeader) {
      std::memcpy(out.sourceRect, h.headerSrcRect, sizeof out.sourceRect);
      out.hRes = h.hRes;
      out.vRes = h.vRes;
      out.version = h.headerVersion;
      out.reserved16 = h.headerReserved16;
      out.reserved32 = h.headerReserved32;
    } else {
      out.hRes = platform::LoadBigEndianU32(first.part->description.data() + desc::kHRes);
      out.vRes = platform::LoadBigEndianU32(first.part->description.data() + desc::kVRes);
      out.version = static_cast<std::int16_t>(h.pictureVersion);
    }
  }
  return Result(imaging::PendingPictureError());
}

std::int32_t GetPictureDataDescriptionRoutine(void* args) {
  imaging::ClearPictureError();
  auto* record = static_cast<CinPictureDescriptionArgs*>(args);
  if (record == nullptr || record->description == nullptr) return Result(kCoreErrParameter);
  const ComponentInstance instance = InstanceOfDataHandlerRecord(record->picture);
  if (instance == 0) return Result(kCoreErrParameter);
  HandlerSource source(instance);
  const FirstPart first = ReadFirstPart(source);
  if (first.error != 0) return Result(first.error);
  Describe(*first.part, *record->description);
  return 0;
}

std::int32_t NewPictureFromDataRoutine(void* args) {
  imaging::ClearPictureError();
  const auto* record = static_cast<const CinPictureFileArgs*>(args);
  if (record == nullptr) return 0;
  const ComponentInstance instance = InstanceOfDataHandlerRecord(record->file);
  if (instance == 0) {
    RecordError(kCoreErrParameter);
    return 0;
  }
  HandlerSource source(instance);
  FirstPart first = ReadFirstPart(source);
  if (first.error != 0) {
    RecordError(static_cast<std::int16_t>(first.error));
    return 0;
  }
  auto object = std::make_unique<PictureObject>();
  const std::int32_t size = source.Size();
  // The whole file is copied into the object, so the picture stays usable after the file is
  // closed. A size of 0 leaves the copy empty.
  if (size > 0) {
    object->file.resize(static_cast<std::size_t>(size));
    if (source.Read(object->file.data(), 0, static_cast<std::uint32_t>(size)) != size) return 0;
  }
  object->picture = first.picture;
  object->first = std::move(*first.part);
  // The result is the block handle; failures return 0 and leave their code in the client's error.
  return static_cast<std::int32_t>(NewPictureBlock(std::move(object)));
}

std::int32_t GetPictureDescriptionRoutine(void* args) {
  imaging::ClearPictureError();
  auto* record = static_cast<CinPictureDescriptionArgs*>(args);
  if (record == nullptr || record->description == nullptr) return Result(kCoreErrParameter);
  bool lockable = false;
  const PictureObject* object = FindPictureObject(record->picture, &lockable);
  if (!lockable) return Result(kCorePictureNoLock);
  std::unique_ptr<PictureObject> wrapper;
  if (object == nullptr) {
    wrapper = WrapMemoryPicture(record->picture);
    if (wrapper == nullptr) return Result(-2155);
    object = wrapper.get();
  }
  // This is the same choice as PictureObject::Head: the first expanded part when there is one,
  // otherwise the first image part.
  const imaging::PicturePart& part = object->expanded && !object->parts.empty() ? object->parts.front() : object->first;
  Describe(part, *record->description);
  return 0;
}

}  // namespace cincore
