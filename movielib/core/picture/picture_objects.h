// Picture objects: blocks of the caller's table that start with the four
// signature words, tied to the picture they were made of (a copy of a
// picture file, its first image part and where its opcodes start, or the
// parts it was expanded into). Any other block handed to the picture
// routines is taken as a picture held in memory from its size word on.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "cincore/picture_calls.h"
#include "imaging/picture_parts.h"

namespace cincore {

struct PictureObject {
  // A data object: the whole picture file and its first image part (its
  // header holds the picture's version and where the opcodes start).
  std::vector<std::uint8_t> file;
  movielib::imaging::PictureHeader picture;
  movielib::imaging::PicturePart first;
  // Expanded: every part.
  bool expanded = false;
  std::vector<movielib::imaging::PicturePart> parts;
  // The movie's colour table, for pictures made of a movie's frames (a
  // whole stored ColorTable, big-endian); empty otherwise.
  std::vector<std::uint8_t> colorTable;

  // The head part: what describes the picture.
  const movielib::imaging::PicturePart& Head() const { return expanded && !parts.empty() ? parts.front() : first; }
};

// The picture object a routine works on: the one the block holds, or one
// made for the call of a memory picture (freed with this; the caller's
// block stays as it was). `error` is set when there is none: -2157 for a
// handle that names no block, else the pending picture error or -2155.
struct PictureInUse {
  PictureObject* object = nullptr;
  std::unique_ptr<PictureObject> wrapper;
  std::int32_t error = 0;
};
PictureInUse UsePicture(CinPicture picture);

// The parts to draw or convert: an expanded object's own, else its file's
// expanded into `storage`. 0, or the error.
std::int32_t PartsToUse(const PictureObject& object, std::vector<movielib::imaging::PicturePart>& storage,
                        const std::vector<movielib::imaging::PicturePart>** parts);

// A new block of the caller's table holding the object; 0 with -108.
CinPicture NewPictureBlock(std::unique_ptr<PictureObject> object);
// The object a block holds, or null for a block without the signature (or
// none at all: `lockable` tells which).
PictureObject* FindPictureObject(CinPicture picture, bool* lockable = nullptr);
// Frees the object (when the block holds one) and the block.
void DisposePictureBlock(CinPicture picture);

// The parts of a picture object's file: 0, or the error pending when they
// cannot be had (-2012 for a version that is none of the three).
std::int32_t ExpandPicture(const PictureObject& object, std::vector<movielib::imaging::PicturePart>& parts);

// An object made on the fly of a memory picture (the block's bytes are
// read where they are): version detection without prefix and its first
// image part; null when either fails.
std::unique_ptr<PictureObject> WrapMemoryPicture(CinPicture picture);

}  // namespace cincore
