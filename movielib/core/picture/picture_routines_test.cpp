// The picture selectors on picture files and memory pictures: opened,
// described, made into objects and drawn, against the picture's own
// colours; memory pictures drawn through a wrapper that leaves the
// caller's block alone.
#include <gtest/gtest.h>

#include <cstring>

#include "cincore/picture_calls.h"
#include "datahandler/data_handler_test_support.h"
#include "imaging/surface_test_support.h"
#include "picture_writer.h"
#include "win/gdi.h"

namespace cincore::test_support {
namespace {

class PictureRoutines : public DataHandlerWorld {
 protected:
  std::vector<std::string> Components() const override { return {CINFILE_COMPONENT, RAWDCMP_COMPONENT}; }

  // Writes the bytes as a picture file and opens it.
  CinPictureFile OpenFile(const pictw::Bytes& bytes) {
    // The counter keeps each written file's name distinct within the process, for example
    // picture1.pct and then picture2.pct.
    static int count = 0;
    const std::string name = "picture" + std::to_string(++count) + ".pct";
    WriteHost("c/app/" + name, std::string(bytes.begin(), bytes.end()));
    // The file is written at the host path c/app/name and opened by C:\app\name; the two are
    // expected to name the same file.
    const std::string path = "C:\\app\\" + name;
    CinPictureFile file = 0;
    CinOpenPictureFileArgs open{path.c_str(), &file};
    EXPECT_EQ(Call(kCoreOpenPictureFile, &open), 0);
    return file;
  }
  void CloseFile(CinPictureFile file) {
    CinPictureFileArgs close{file};
    EXPECT_EQ(Call(kCoreClosePictureFile, &close), 0);
  }
};

// A black surface whose context's brush is blue, read as the 5-5-5 screen
// keeps its colours.
class Canvas {
 public:
  Canvas(int width, int height) : surface_(width, height, 0) {
    brush_ = CreateSolidBrush(RGB(0, 0, 0xFF));
    // The fill in DrawParts paints with this blue brush, so pixels no part covers read as blue.
    previousBrush_ = SelectObject(surface_.dc(), brush_);
  }
  ~Canvas() {
    // The previous brush is put back first, because a brush still selected into a context cannot
    // be deleted.
    SelectObject(surface_.dc(), previousBrush_);
    DeleteObject(brush_);
  }
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  HDC dc() const { return surface_.dc(); }
  // The mask keeps the top five bits of each channel: a red of 60 (0x3C) reads 0x38 and a full
  // 0xFF reads 0xF8.
  std::uint32_t Pixel(int x, int y) const { return surface_.Pixel(x, y) & 0xF8F8F8; }
  std::vector<std::uint32_t> All() const { return surface_.Pixels(); }

 private:
  movielib::imaging::test_support::TopDownSurface surface_;
  HBRUSH brush_ = nullptr;
  HGDIOBJ previousBrush_ = nullptr;
};

// This is the frame size; the image is half of it each way, 20 by 10.
constexpr int kW = 40;
constexpr int kH = 20;

// A 32-bit image of red rising to the right beside a green fill; the
// frame is twice as tall, so the brush shows below.
pictw::Bytes TwoPartPicture(std::uint32_t hRes = 0) {
  pictw::BitImage image;
  image.opcode = 0x9A;
  image.pixelSize = 32;
  image.packType = 4;
  image.width = kW / 2;
  image.height = kH / 2;
  for (int y = 0; y < kH / 2; ++y)
    for (int x = 0; x < kW / 2; ++x) image.rows.insert(image.rows.end(), {0, static_cast<std::uint8_t>(x * 12), 0, 0});
  // The frame is given as top, left, bottom, right, so {0, 0, kH, kW} spans 40 by 20. The filled
  // rectangle covers the top-right quarter, beside the image.
  return pictw::PictureWriter(2, {0, 0, kH, kW}, hRes, hRes)
      .Image(image)
      .BackgroundColour({0, 0xFFFF, 0})
      .FillRect(0x31, {0, kW / 2, kH / 2, kW})
      .Finish();
}

TEST_F(PictureRoutines, PictureFilesDrawDirectlyAndThroughObjectsAlike) {
  const pictw::Bytes picture = TwoPartPicture();
  // Picture files carry 512 zero bytes before the picture, while the memory picture in the next
  // test is stored without them.
  pictw::Bytes file(512, 0);
  file.insert(file.end(), picture.begin(), picture.end());
  const CinPictureFile handle = OpenFile(file);
  ASSERT_NE(handle, 0u);
  const CinPictureRect dest{0, 0, kW, kH};

  Canvas direct(kW, kH);
  CinDrawPictureDataArgs data{direct.dc(), handle, &dest};
  ASSERT_EQ(Call(kCoreDrawPictureData, &data), 0);
  EXPECT_EQ(direct.Pixel(5, 3), 0x380000u);    // red 5 x 12 = 60, as 5 bits
  EXPECT_EQ(direct.Pixel(25, 3), 0x00F800u);   // the fill
  EXPECT_EQ(direct.Pixel(5, 15), 0x0000F8u);   // the brush where no part is

  CinPictureFileArgs make{handle};
  const auto object = static_cast<CinPicture>(Call(kCoreNewPictureFromData, &make));
  ASSERT_NE(object, 0u);
  CloseFile(handle);  // the object holds a copy
  Canvas viaObject(kW, kH);
  CinDrawPictureArgs draw{viaObject.dc(), object, &dest};
  ASSERT_EQ(Call(kCoreDrawPictureToDC, &draw), 0);
  // Both paths must give every pixel the same value, the brush included.
  EXPECT_EQ(viaObject.All(), direct.All());

  CinImageDescription description{};
  CinPictureDescriptionArgs describe{object, &description};
  ASSERT_EQ(Call(kCoreGetPictureDescription, &describe), 0);
  EXPECT_EQ(description.size, 86);
  EXPECT_EQ(description.depth, 32);
  EXPECT_EQ(description.clutId, -1);
  // Width and height are the frame's 40 by 20, not the image's 20 by 10.
  EXPECT_EQ(description.width, kW);
  EXPECT_EQ(description.height, kH);
  EXPECT_EQ(std::memcmp(&description.codecType, "raw ", 4), 0);

  CinPictureArgs dispose{object};
  EXPECT_EQ(Call(kCoreDisposePicture, &dispose), 0);
}

TEST_F(PictureRoutines, MemoryPicturesDrawThroughAWrapperAndStay) {
  const pictw::Bytes picture = TwoPartPicture();
  CinNewBlockArgs size{static_cast<std::uint32_t>(picture.size())};
  const auto block = static_cast<BlockHandle>(Call(kCoreNewBlockHandle, &size));
  ASSERT_NE(block, 0u);
  CinBlockArgs lock{block};
  // Locking and fetching the pointer give the bytes' address for the copy. The block has no
  // signature, so the routines take it as a memory picture.
  Call(kCoreLockBlockHandle, &lock);
  CinBlockPointerArgs pointer{block, nullptr};
  Call(kCoreGetBlockHandlePointer, &pointer);
  ASSERT_NE(pointer.pointer, nullptr);
  std::memcpy(pointer.pointer, picture.data(), picture.size());
  Call(kCoreUnlockBlockHandle, &lock);

  Canvas canvas(kW, kH);
  const CinPictureRect dest{0, 0, kW, kH};
  CinDrawPictureArgs draw{canvas.dc(), block, &dest};
  // The drawing goes through a temporary object made from a copy of the block's bytes.
  ASSERT_EQ(Call(kCoreDrawPictureToDC, &draw), 0);
  EXPECT_EQ(canvas.Pixel(5, 3), 0x380000u);
  EXPECT_EQ(canvas.Pixel(25, 3), 0x00F800u);
  // The caller's block is still there and still the picture.
  CinBlockArgs sizeOf{block};
  EXPECT_EQ(static_cast<std::uint32_t>(Call(kCoreGetBlockHandleSize, &sizeOf)), picture.size());

  // This handle names no block: drawing fails for want of a lock, while disposing returns 0 and
  // does nothing.
  CinPictureArgs nothing{0xFFFF1234u};
  CinDrawPictureArgs stale{canvas.dc(), 0xFFFF1234u, &dest};
  EXPECT_EQ(Call(kCoreDrawPictureToDC, &stale), kCorePictureNoLock);
  EXPECT_EQ(Call(kCoreDisposePicture, &nothing), 0);
}

TEST_F(PictureRoutines, InfoAndDescriptionOfFiles) {
  pictw::Bytes file(512, 0);
  // The writer is given a resolution here, and the info is expected to report it back unchanged,
  // with version -2.
  const pictw::Bytes picture = TwoPartPicture(0x900000);
  file.insert(file.end(), picture.begin(), picture.end());
  const CinPictureFile handle = OpenFile(file);
  CinPictureRect frame{};
  CinPictureResolution resolution{};
  CinPictureDataInfoArgs info{handle, &frame, &resolution};
  ASSERT_EQ(Call(kCoreGetPictureDataInfo, &info), 0);
  EXPECT_EQ(frame.right, kW);
  EXPECT_EQ(frame.bottom, kH);
  EXPECT_EQ(resolution.hRes, 0x900000u);
  EXPECT_EQ(resolution.vRes, 0x900000u);
  EXPECT_EQ(resolution.version, -2);
  CloseFile(handle);

  // An 8-bit grey image: colour table id 40.
  pictw::BitImage grey;
  grey.width = 8;
  grey.height = 2;
  grey.tableSeed = 0;
  grey.tableEntries = 256;
  // The 16 bytes are one per pixel of the 8 by 2 image.
  grey.rows.assign(16, 7);
  pictw::Bytes greyFile(512, 0);
  const pictw::Bytes greyPicture = pictw::PictureWriter(2, {0, 0, 2, 8}).Image(grey).Finish();
  greyFile.insert(greyFile.end(), greyPicture.begin(), greyPicture.end());
  const CinPictureFile greyHandle = OpenFile(greyFile);
  CinImageDescription description{};
  CinPictureDescriptionArgs describe{greyHandle, &description};
  ASSERT_EQ(Call(kCoreGetPictureDataDescription, &describe), 0);
  // Describe reports this 8-bit grey image at depth 40, which takes the branch that uses the depth
  // as the colour table id.
  EXPECT_EQ(description.depth, 40);
  EXPECT_EQ(description.clutId, 40);
  CloseFile(greyHandle);

  pictw::Bytes empty(512, 0);
  // The only opcode drawn is not an image, so ReadFirstPart finds no image part.
  const pictw::Bytes nothing = pictw::PictureWriter(2, {0, 0, 2, 8}).Op(0x30, pictw::Bytes(8, 0)).Finish();
  empty.insert(empty.end(), nothing.begin(), nothing.end());
  const CinPictureFile emptyHandle = OpenFile(empty);
  CinPictureDescriptionArgs none{emptyHandle, &description};
  EXPECT_EQ(Call(kCoreGetPictureDataDescription, &none), kCorePictureNoImage);
  CloseFile(emptyHandle);

  CinOpenPictureFileArgs noOut{"C:\\app\\x.pct", nullptr};
  // The null output pointer is rejected before the path is used, so this file need not exist.
  EXPECT_EQ(Call(kCoreOpenPictureFile, &noOut), kCoreErrParameter);
}

}  // namespace
}  // namespace cincore::test_support
