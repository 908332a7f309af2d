// Pictures as the interpreter reads them: the bytes as a picture held in
// memory (version detection, the first image part, then every part with
// its rows unpacked), and as a picture file (a JPEG file's header, or a
// picture after its 512-byte prefix).
#include <cstddef>
#include <cstdint>
#include <span>

#include "imaging/picture_parts.h"

using namespace movielib::imaging;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  MemoryPictureSource source(std::span<const std::uint8_t>(data, size));
  {
    ClearPictureError();
    PictureReader reader(source, 0, source.Size());
    PictureHeader picture;
    if (DetectMemoryVersion(reader, picture) == 0) {
      const std::uint32_t start = reader.position();
      FirstImagePart(reader, picture);
      ClearPictureError();
      reader.SetPosition(start);
      PictureParts(reader, picture);
    }
  }
  {
    ClearPictureError();
    PictureReader reader(source, 0, source.Size());
    PictureHeader picture;
    if (DetectFileVersion(reader, picture) == 0) {
      PicturePart part;
      part.header = picture;
      if (picture.pictureVersion == kPictureJpeg) ReadJpegPicture(reader, part);
      else PictureParts(reader, picture);
    }
  }
  ClearPictureError();
  return 0;
}
