// A page printed through the page-image printer, read back from the file
// the printer wrote: what is printed where, the progress dialog's owner
// given back, and failures as results.
#include <gtest/gtest.h>

#include "app/frame_window_test_support.h"
#include "gfx/print/print.h"
#include "items/items_test_support.h"
#include "platform/testing/bmp_file.h"
#include "platform/testing/desktop.h"
#include "platform/testing/print_setup.h"
#include "platform/testing/temp_folder.h"
#include "window/window.h"

namespace {

using framework::test_support::MakePage;
using framework::test_support::SolidItem;
namespace hooks = platform::test_hooks;

constexpr std::uint32_t kRed = 0xFF0000;
constexpr std::uint32_t kBlue = 0x0000FF;
constexpr std::uint32_t kGreen = 0x00FF00;
constexpr std::uint32_t kWhite = 0xFFFFFF;

// A printed dot with the page's 5-bit channels put back to whole ones.
std::uint32_t Rounded(std::uint32_t pixel) {
  std::uint32_t rounded = 0;
  for (int shift : {0, 8, 16}) {
    const std::uint32_t channel = (pixel >> shift) & 0xFF;
    rounded |= (channel >= 0xF8 ? 0xFFu : channel < 0x08 ? 0u : channel) << shift;
  }
  return rounded;
}

class PagePrint : public framework::test_support::FrameWindowTest {
 protected:
  void SetUp() override {
    FrameWindowTest::SetUp();
    TWindow* window = application_->GetMainWindow();
    // 200 x 100: green, a red square and a blue one in front of it.
    page_ = MakePage(window, Rect{100, 50, 300, 150});
    ASSERT_NE(page_, nullptr);
    auto* background = new SolidItem(page_, 1, Rect{0, 0, 200, 100}, kGreen, 1000);
    auto* red = new SolidItem(page_, 2, Rect{10, 10, 60, 60}, kRed, 100);
    blue_ = new SolidItem(page_, 3, Rect{40, 40, 90, 90}, kBlue, 50);
    for (TWindowItem* item :
         {static_cast<TWindowItem*>(background), static_cast<TWindowItem*>(red), static_cast<TWindowItem*>(blue_)}) {
      item->SetPage(page_, 1);
    }
  }

  // The application's print-setup record for the printer writing into
  // folder.
  PrintRecord* SetUpPrinter(const std::string& folder) {
    auto* record = new PrintRecord();
    record->valid = 1;
    record->documentName = "Page";
    record->deviceNames = hooks::MakeDeviceNames(hooks::kPageImageDriver, hooks::kPageImages, folder);
    record->deviceMode = hooks::MakeSmallDeviceMode();
    application_->SetPrintRecord(record);
    return record;
  }

  hooks::TempFolder folder_;
  TPage* page_ = nullptr;
  SolidItem* blue_ = nullptr;
};

// Fitted and centred on A4 at 50 dpi: the 200 x 100 page becomes 389 x 195
// dots from row 183 of the 389 x 561 printable area.
TEST_F(PagePrint, APrintedPageIsFoundInTheFileWhereItWasPlaced) {
  SetUpPrinter(folder_.Host(""));
  ASSERT_EQ(page_->GetAppPrintRecord(), application_->GetPrintRecord());
  ASSERT_EQ(page_->Print(page_->GetAppPrintRecord(), nullptr, 1, 1, nullptr, nullptr, nullptr, 0), 0);
  // The progress dialog gave its owner back.
  EXPECT_TRUE(IsWindowEnabled(frame_));

  ASSERT_EQ(hooks::FilesIn(folder_.Host("")), std::vector<std::string>{"Page-001.bmp"});
  const hooks::BmpImage sheet = hooks::ReadBmp(folder_.Host("Page-001.bmp"));
  ASSERT_TRUE(sheet.valid());
  EXPECT_EQ(sheet.width, 389);
  EXPECT_EQ(sheet.height, 561);
  const struct {
    int x, y;
    std::uint32_t colour;
  } probes[] = {
      {40, 223, kRed},     // page (20, 20)
      {150, 313, kBlue},   // page (77, 66): the blue square in front
      {300, 203, kGreen},  // page (154, 10)
      {0, 183, kGreen},    // the first dot of the page
      {388, 377, kGreen},  // and its last
      {200, 182, kWhite},  // just above it
      {200, 378, kWhite},  // just below it
      {0, 0, kWhite},
  };
  for (const auto& p : probes) {
    EXPECT_EQ(Rounded(sheet.Pixel(p.x, p.y)), p.colour) << p.x << ", " << p.y;
  }
}

TEST_F(PagePrint, ItemsMarkedNotPrintedAreLeftOutAndASourceRectIsScaledAsThePage) {
  SetUpPrinter(folder_.Host(""));
  blue_->ChangeFlags(kEntityNotPrinted, 0);
  // The page's left half, scaled as the whole page would be (x 389/200,
  // y 561/100) and placed 10 dots in.
  const Rect left{0, 0, 100, 100};
  const Point at{10, 10};
  ASSERT_EQ(page_->Print(page_->GetAppPrintRecord(), &left, 0, 0, &at, nullptr, nullptr, 0), 0);
  const hooks::BmpImage sheet = hooks::ReadBmp(folder_.Host("Page-001.bmp"));
  ASSERT_TRUE(sheet.valid());
  EXPECT_EQ(Rounded(sheet.Pixel(10 + 130, 10 + 370)), kGreen);  // page (67, 66): no blue
  EXPECT_EQ(Rounded(sheet.Pixel(10 + 40, 10 + 120)), kRed);     // page (20, 21)
  EXPECT_EQ(Rounded(sheet.Pixel(10 + 200, 10 + 300)), kWhite);  // past the half's right edge
  EXPECT_EQ(Rounded(sheet.Pixel(5, 5)), kWhite);
}

TEST_F(PagePrint, APrinterThatCannotPrintGivesItsErrorAndLeavesNoFile) {
  EXPECT_EQ(page_->Print(nullptr, nullptr, 1, 1, nullptr, nullptr, nullptr, 0), 1);
  PrintRecord* record = SetUpPrinter(folder_.Host("missing"));
  hooks::SetMessageBoxAnswer(IDOK);
  EXPECT_EQ(page_->Print(record, nullptr, 1, 1, nullptr, nullptr, nullptr, 0), kGfxErrPrintFailed);
  hooks::SetMessageBoxAnswer(0);
  EXPECT_TRUE(IsWindowEnabled(frame_));
  EXPECT_EQ(record->printerPort, nullptr);
  EXPECT_TRUE(hooks::FilesIn(folder_.Host("")).empty());
  // The record may print again once the printer can.
  std::filesystem::create_directory(folder_.Host("missing"));
  EXPECT_EQ(page_->Print(record, nullptr, 1, 1, nullptr, nullptr, nullptr, 0), 0);
  EXPECT_EQ(hooks::FilesIn(folder_.Host("missing")).size(), 1u);
}

// A job printing across passes of the run loop: the application's idle
// pass lets it notice the Cancel of its progress dialog.
TEST_F(PagePrint, TheIdlePassOfTheApplicationAbortsAJobWhoseProgressWasCancelled) {
  PrintRecord* record = SetUpPrinter(folder_.Host(""));
  record->lastPage = 3;
  GfxPort* port = gfxCreatePrinterPort(record, nullptr);
  ASSERT_NE(port, nullptr);
  ASSERT_EQ(gfxLockPort(port), 0);
  GfxPort* previous = gfxSetPort(port);
  ASSERT_EQ(gfxStartDoc(0, nullptr, 0), 0);
  application_->Idle();
  EXPECT_EQ(record->aborted, 0);
  const HWND dialog = FindWindowA(nullptr, "Page");
  ASSERT_NE(dialog, nullptr);
  PostMessageA(GetDlgItem(dialog, IDCANCEL), BM_CLICK, 0, 0);
  application_->Idle();
  EXPECT_EQ(record->aborted, 1);
  EXPECT_EQ(gfxEndDoc(), kGfxErrPrintAborted);
  gfxSetPort(previous);
  gfxUnlockPort(port);
  gfxDisposePort(port);
  // Replacing the record releases the one held.
  application_->SetPrintRecord(nullptr);
  EXPECT_EQ(application_->GetPrintRecord(), nullptr);
}

}  // namespace
