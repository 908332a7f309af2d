/*
 * Ties heap PictureObjects to blocks of the caller's block table. NewPictureBlock writes a record
 * holding a fixed signature and the object's pointer into a new block. FindPictureObject reads
 * that record back and checks the signature, and DisposePictureBlock frees both the object and the
 * block. A block without the signature is taken as a memory picture, which WrapMemoryPicture
 * copies into a temporary object. UsePicture picks between the two, and ExpandPicture and
 * PartsToUse turn an object's file into the parts that are drawn.
 */
#include "picture/picture_objects.h"

#include <cstring>

#include "block_selectors.h"
#include "block_table.h"
#include "client_records.h"
#include "datahandler/locked_block.h"

namespace cincore {
namespace {

namespace imaging = movielib::imaging;

constexpr std::uint32_t kSignature[4] = {0xFEDCBA98, 0x03989957, 0x06015456, 0x89ABCDEF};

// The record at the start of an object block is always copied in and out with memcpy, so the block
// address needs no particular alignment for these fields.
struct ObjectBlock {
  std::uint32_t signature[4];
  std::uint32_t expanded;
  std::uint32_t reserved;
  PictureObject* object;
};

}  // namespace

CinPicture NewPictureBlock(std::unique_ptr<PictureObject> object) {
  BlockTable* table = OwnTable();
  if (table == nullptr) return 0;
  const BlockHandle handle = table->New(sizeof(ObjectBlock));
  if (handle == 0) {
    RecordError(kCoreErrNoMemory);
    return 0;
  }
  LockedBlock block(handle);
  if (block.address() == nullptr) {
    // The handle is given back before failing so no empty block is left behind, and `object` still
    // owns the picture object and frees it on return.
    table->Dispose(handle);
    RecordError(kCoreErrNoMemory);
    return 0;
  }
  ObjectBlock record{};
  std::memcpy(record.signature, kSignature, sizeof kSignature);
  record.expanded = object->expanded ? 1 : 0;
  // Ownership leaves the unique_ptr only here, after every failure path, so a failed call never
  // leaks the object.
  record.object = object.release();
  std::memcpy(block.address(), &record, sizeof record);
  return handle;
}

PictureObject* FindPictureObject(CinPicture picture, bool* lockable) {
  LockedBlock block(picture);
  if (lockable != nullptr) *lockable = block.address() != nullptr;
  // The size check keeps a short memory picture from being read past its end as a record.
  // `lockable` is already set, so callers can tell a missing block from one that holds no object.
  if (block.address() == nullptr || block.size() < sizeof(ObjectBlock)) return nullptr;
  ObjectBlock record;
  std::memcpy(&record, block.address(), sizeof record);
  if (std::memcmp(record.signature, kSignature, sizeof kSignature) != 0) return nullptr;
  return record.object;
}

void DisposePictureBlock(CinPicture picture) {
  // For a block without the signature the lookup yields null and delete does nothing, so only the
  // block is freed.
  delete FindPictureObject(picture);
  if (BlockTable* table = OwnTable()) table->Dispose(picture);
}

std::int32_t ExpandPicture(const PictureObject& object, std::vector<imaging::PicturePart>& parts) {
  imaging::MemoryPictureSource source(object.file);
  imaging::PictureReader reader(source, object.picture.position, source.Size());
  switch (object.picture.pictureVersion) {
    case imaging::kPictureJpeg: {
      imaging::PicturePart part;
      part.header = object.picture;
      if (imaging::ReadJpegPicture(reader, part) != 0) return imaging::PendingPictureError();
      parts.push_back(std::move(part));
      break;
    }
    case imaging::kPictureVersion1:
    case imaging::kPictureVersion2:
      // Versions 1 and 2 replace `parts` entirely, while the JPEG case appends one part; an empty
      // result counts as failure.
      parts = imaging::PictureParts(reader, object.picture);
      if (parts.empty()) return imaging::PendingPictureError();
      break;
    default:
      return imaging::FailPicture(imaging::kPictureBadVersion);
  }
  return 0;
}

std::unique_ptr<PictureObject> WrapMemoryPicture(CinPicture picture) {
  LockedBlock block(picture);
  if (block.address() == nullptr) return nullptr;
  auto object = std::make_unique<PictureObject>();
  const auto* bytes = static_cast<const std::uint8_t*>(block.address());
  // The block's bytes are copied, so the object never points into the caller's block and the block
  // is left as it was.
  object->file.assign(bytes, bytes + block.size());
  imaging::MemoryPictureSource source(object->file);
  imaging::PictureReader reader(source, 0, source.Size());
  if (imaging::DetectMemoryVersion(reader, object->picture) != 0) return nullptr;
  const std::uint32_t start = reader.position();
  std::optional<imaging::PicturePart> first = imaging::FirstImagePart(reader, object->picture);
  if (!first) return nullptr;
  object->first = std::move(*first);
  // `start` is where version detection left the reader. It is stored after FirstImagePart has
  // moved the reader on, so a later ExpandPicture restarts at the opcodes.
  object->picture.position = start;
  return object;
}

PictureInUse UsePicture(CinPicture picture) {
  PictureInUse use;
  bool lockable = false;
  use.object = FindPictureObject(picture, &lockable);
  if (!lockable) {
    use.error = kCorePictureNoLock;
    return use;
  }
  if (use.object == nullptr) {
    use.wrapper = WrapMemoryPicture(picture);
    use.object = use.wrapper.get();
    if (use.object == nullptr) {
      const std::int32_t pending = imaging::PendingPictureError();
      use.error = pending != 0 ? pending : kCorePictureNoImage;
    }
  }
  return use;
}

std::int32_t PartsToUse(const PictureObject& object, std::vector<imaging::PicturePart>& storage,
                        const std::vector<imaging::PicturePart>** parts) {
  if (object.expanded) {
    *parts = &object.parts;
    return 0;
  }
  *parts = &storage;
  // In this branch `*parts` points at `storage`, so `storage` must outlive every use of the parts.
  return ExpandPicture(object, storage);
}

}  // namespace cincore
