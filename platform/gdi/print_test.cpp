// Printer device contexts over the page-image driver (PAGEBMP.DRV, built
// beside the tests): what they report, pages drawn and read back from the
// files the driver writes, copies, and spooler failures reaching the abort
// procedure.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/testing/bmp_file.h"
#include "platform/testing/temp_folder.h"
#include "win/kernel.h"
#include "win/print.h"
#include "win/user.h"

namespace {

using platform::test_hooks::ReadBmp;
using platform::test_hooks::TempFolder;

// Given without extension; the layer appends ".DRV", so this names the same module the tests load
// directly.
constexpr const char* kDriver = "PAGEBMP";
constexpr const char* kDevice = "Page Images";
// A second device of the same driver. Its DC_COPIES answer is 99 against 1 for kDevice, so only
// this device makes copies itself.
constexpr const char* kCopiesDevice = "Page Images (copies)";

// A small page: A4 at 50 dots per inch.
DEVMODEA SmallPage(SHORT copies = 1) {
  DEVMODEA mode{};
  mode.dmSize = sizeof mode;
  // dmFields tells the driver which members to read; the other members keep the device's defaults.
  mode.dmFields = DM_PAPERSIZE | DM_PRINTQUALITY | DM_COPIES;
  mode.dmPaperSize = DMPAPER_A4;
  // The driver takes print quality as dots per inch, which is why LOGPIXELSX and LOGPIXELSY come
  // back as 50.
  mode.dmPrintQuality = 50;
  mode.dmCopies = copies;
  return mode;
}

// Sorted because directory_iterator yields entries in no set order, and the tests compare whole
// lists.
std::vector<std::string> Files(const TempFolder& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder.Host(""))) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Passing the folder as lpszOutput makes the driver write its page images there. The result is
// StartDocA's: positive on success, zero or below on failure.
int Start(HDC dc, const TempFolder& folder, const char* name = "Report") {
  const std::string port = folder.Host("");
  DOCINFOA info{sizeof(DOCINFOA), name, port.c_str(), nullptr, 0};
  return StartDocA(dc, &info);
}

// FillRect leaves out the right column and bottom row, so a fill of 10, 20, 30, 40 covers x 10 to
// 29 and y 20 to 39.
void Fill(HDC dc, int left, int top, int right, int bottom, COLORREF colour) {
  HBRUSH brush = CreateSolidBrush(colour);
  const RECT rect{left, top, right, bottom};
  FillRect(dc, &rect, brush);
  DeleteObject(brush);
}

TEST(Printing, APrinterReportsItsPageFromTheDeviceMode) {
  const DEVMODEA mode = SmallPage();
  HDC ic = CreateICA(kDriver, kDevice, "", &mode);
  ASSERT_NE(ic, nullptr) << GetLastError();
  // A4 at 50 dpi is 413 x 585 dots; a quarter inch (12 dots) is out of reach all round.
  const struct {
    int index;
    int value;
  } caps[] = {
      {TECHNOLOGY, DT_RASPRINTER},
      {HORZRES, 389},
      {VERTRES, 561},
      {LOGPIXELSX, 50},
      {LOGPIXELSY, 50},
      {HORZSIZE, 198},
      {VERTSIZE, 285},
      {BITSPIXEL, 24},
      {PLANES, 1},
      {PHYSICALWIDTH, 413},
      {PHYSICALHEIGHT, 585},
      {PHYSICALOFFSETX, 12},
  };
  for (const auto& c : caps) EXPECT_EQ(GetDeviceCaps(ic, c.index), c.value) << c.index;
  EXPECT_NE(GetDeviceCaps(ic, RASTERCAPS) & RC_BITBLT, 0);

  int escape = GETPRINTINGOFFSET;
  // QUERYESCSUPPORT reads the escape to ask about from the input buffer and answers 1 for
  // supported; the unknown 4242 gets 0.
  EXPECT_EQ(Escape(ic, QUERYESCSUPPORT, sizeof escape, reinterpret_cast<LPCSTR>(&escape), nullptr), 1);
  escape = 4242;
  EXPECT_EQ(Escape(ic, QUERYESCSUPPORT, sizeof escape, reinterpret_cast<LPCSTR>(&escape), nullptr), 0);
  POINT offset{};
  EXPECT_EQ(Escape(ic, GETPRINTINGOFFSET, 0, nullptr, &offset), 1);
  EXPECT_EQ(offset.x, 12);
  EXPECT_EQ(offset.y, 12);
  // An information context takes no document.
  TempFolder folder;
  // An information context has no page image, so it cannot start a document. LE accepts any
  // failure value.
  EXPECT_LE(Start(ic, folder), 0);
  EXPECT_TRUE(DeleteDC(ic));

  // Landscape swaps the sheet; the display answers no printer escapes.
  DEVMODEA landscape = mode;
  landscape.dmFields |= DM_ORIENTATION;
  landscape.dmOrientation = DMORIENT_LANDSCAPE;
  ic = CreateICA(kDriver, kDevice, "", &landscape);
  EXPECT_EQ(GetDeviceCaps(ic, PHYSICALWIDTH), 585);
  DeleteDC(ic);
  HDC display = CreateICA("DISPLAY", nullptr, nullptr, nullptr);
  EXPECT_EQ(GetDeviceCaps(display, TECHNOLOGY), DT_RASDISPLAY);
  EXPECT_EQ(Escape(display, GETPRINTINGOFFSET, 0, nullptr, &offset), 0);
  DeleteDC(display);
}

// On its side the page is as wide as it is long upright, whether the paper
// id or the mode's own width and length give its size; the driver's paper
// sizes stay upright (the caller turns them).
TEST(Printing, LandscapeTurnsThePageWhateverGivesItsSize) {
  const auto turned = [](DEVMODEA mode, SHORT orientation) {
    mode.dmFields |= DM_ORIENTATION;
    mode.dmOrientation = orientation;
    return mode;
  };
  // dmPaperWidth and dmPaperLength are in tenths of a millimetre. 1000 by 1500 is 100 by 150 mm,
  // which at 50 dpi is 197 by 295 dots, or 173 by 271 printable once 12 dots come off each side.
  DEVMODEA postcard = SmallPage();  // 100 x 150 mm
  postcard.dmFields |= DM_PAPERWIDTH | DM_PAPERLENGTH;
  postcard.dmPaperWidth = 1000;
  postcard.dmPaperLength = 1500;
  const struct {
    const char* what;
    DEVMODEA mode;
    int horzRes, vertRes, horzSize, vertSize, physicalWidth, physicalHeight;
  } cases[] = {
      {"A4 upright", turned(SmallPage(), DMORIENT_PORTRAIT), 389, 561, 198, 285, 413, 585},
      {"A4 on its side", turned(SmallPage(), DMORIENT_LANDSCAPE), 561, 389, 285, 198, 585, 413},
      {"its own size upright", turned(postcard, DMORIENT_PORTRAIT), 173, 271, 88, 138, 197, 295},
      {"its own size on its side", turned(postcard, DMORIENT_LANDSCAPE), 271, 173, 138, 88, 295, 197},
  };
  HMODULE driver = LoadLibraryA("PAGEBMP.DRV");
  ASSERT_NE(driver, nullptr);
  auto capabilities =
      reinterpret_cast<DEVICECAPABILITIESPROC>(GetProcAddress(driver, MAKEINTRESOURCEA(kDeviceCapabilitiesOrdinal)));
  ASSERT_NE(capabilities, nullptr);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    HDC ic = CreateICA(kDriver, kDevice, "", &c.mode);
    ASSERT_NE(ic, nullptr);
    EXPECT_EQ(GetDeviceCaps(ic, HORZRES), c.horzRes);
    EXPECT_EQ(GetDeviceCaps(ic, VERTRES), c.vertRes);
    EXPECT_EQ(GetDeviceCaps(ic, HORZSIZE), c.horzSize);
    EXPECT_EQ(GetDeviceCaps(ic, VERTSIZE), c.vertSize);
    EXPECT_EQ(GetDeviceCaps(ic, PHYSICALWIDTH), c.physicalWidth);
    EXPECT_EQ(GetDeviceCaps(ic, PHYSICALHEIGHT), c.physicalHeight);
    DeleteDC(ic);
    POINT sizes[2]{};
    // DC_PAPERSIZE answers in tenths of a millimetre. A4, at index 1, stays 2100 by 2970 even for
    // the landscape modes.
    ASSERT_EQ(capabilities(kDevice, "", DC_PAPERSIZE, reinterpret_cast<LPSTR>(sizes), &c.mode), 2u);
    EXPECT_EQ(sizes[1].x, 2100);
    EXPECT_EQ(sizes[1].y, 2970);
    // The sheet written out is turned as well.
    TempFolder folder;
    HDC dc = CreateDCA(kDriver, kDevice, "", &c.mode);
    ASSERT_GT(Start(dc, folder), 0);
    StartPage(dc);
    EndPage(dc);
    EndDoc(dc);
    DeleteDC(dc);
    const auto sheet = ReadBmp(folder.Host("Report-001.bmp"));
    // The written image is the printable area rather than the whole sheet: 389 wide for A4
    // upright, not 413.
    EXPECT_EQ(sheet.width, c.horzRes);
    EXPECT_EQ(sheet.height, c.vertRes);
  }
  FreeLibrary(driver);
}

TEST(Printing, UnknownDriversAndDevicesMakeNoDC) {
  EXPECT_EQ(CreateDCA("NOSUCHDRIVER", kDevice, "", nullptr), nullptr);
  EXPECT_EQ(CreateDCA(kDriver, "No Such Printer", "", nullptr), nullptr);
  EXPECT_EQ(CreateICA(kDriver, nullptr, "", nullptr), nullptr);
}

TEST(Printing, TheDriverAnswersByOrdinal) {
  HMODULE driver = LoadLibraryA("PAGEBMP.DRV");
  ASSERT_NE(driver, nullptr);
  auto capabilities =
      reinterpret_cast<DEVICECAPABILITIESPROC>(GetProcAddress(driver, MAKEINTRESOURCEA(kDeviceCapabilitiesOrdinal)));
  auto deviceMode =
      reinterpret_cast<EXTDEVICEMODEPROC>(GetProcAddress(driver, MAKEINTRESOURCEA(kExtDeviceModeOrdinal)));
  ASSERT_NE(capabilities, nullptr);
  ASSERT_NE(deviceMode, nullptr);
  EXPECT_EQ(capabilities(kDevice, "", DC_COPIES, nullptr, nullptr), 1u);
  EXPECT_EQ(capabilities(kCopiesDevice, "", DC_COPIES, nullptr, nullptr), 99u);
  // Called with null output, the capability returns how many entries it would write; that count
  // sizes the arrays below.
  const DWORD count = capabilities(kDevice, "", DC_PAPERS, nullptr, nullptr);
  ASSERT_EQ(count, 2u);
  WORD ids[2];
  POINT sizes[2];
  capabilities(kDevice, "", DC_PAPERS, reinterpret_cast<LPSTR>(ids), nullptr);
  capabilities(kDevice, "", DC_PAPERSIZE, reinterpret_cast<LPSTR>(sizes), nullptr);
  EXPECT_EQ(ids[1], DMPAPER_A4);
  EXPECT_EQ(sizes[1].x, 2100);
  EXPECT_EQ(sizes[1].y, 2970);

  // With no mode flags, ExtDeviceMode returns the size of the device mode buffer a caller needs.
  EXPECT_EQ(deviceMode(nullptr, driver, nullptr, kDevice, "", nullptr, nullptr, 0), static_cast<int>(sizeof(DEVMODEA)));
  DEVMODEA in = SmallPage(3);
  DEVMODEA out{};
  // DM_IN_BUFFER merges the given mode into the device's own, and DM_OUT_BUFFER writes the result
  // to out. The copies and quality survive, and the device name is filled in.
  EXPECT_EQ(deviceMode(nullptr, driver, &out, kDevice, "", &in, nullptr, DM_OUT_BUFFER | DM_IN_BUFFER), 1);
  EXPECT_EQ(out.dmCopies, 3);
  EXPECT_EQ(out.dmPrintQuality, 50);
  EXPECT_STREQ(reinterpret_cast<const char*>(out.dmDeviceName), kDevice);
  FreeLibrary(driver);
}

// Each page goes out as a file; what was drawn is in it, dot for dot; a
// page starts white again.
TEST(Printing, PagesAreWrittenAsImagesOfWhatWasDrawn) {
  TempFolder folder;
  const DEVMODEA mode = SmallPage();
  HDC dc = CreateDCA(kDriver, kDevice, folder.Host("").c_str(), &mode);
  ASSERT_NE(dc, nullptr);
  // The slash cannot appear in a file name; the expected names below show it written as an
  // underscore.
  EXPECT_GT(Start(dc, folder, "Map / Notes"), 0);
  EXPECT_GT(StartPage(dc), 0);
  Fill(dc, 10, 20, 30, 40, RGB(200, 10, 20));
  EXPECT_GT(EndPage(dc), 0);
  EXPECT_GT(StartPage(dc), 0);
  Fill(dc, 0, 0, 5, 5, RGB(0, 0, 255));
  EXPECT_GT(EndPage(dc), 0);
  EXPECT_GT(EndDoc(dc), 0);
  EXPECT_TRUE(DeleteDC(dc));

  // Each page becomes its own file, named after the document with a three-digit page number
  // counted from 001.
  ASSERT_EQ(Files(folder), (std::vector<std::string>{"Map _ Notes-001.bmp", "Map _ Notes-002.bmp"}));
  const auto first = ReadBmp(folder.Host("Map _ Notes-001.bmp"));
  ASSERT_TRUE(first.valid());
  EXPECT_EQ(first.width, 389);
  EXPECT_EQ(first.height, 561);
  // Pixel packs red into the high byte: RGB(200, 10, 20) reads back as 0xC80A14.
  EXPECT_EQ(first.Pixel(10, 20), 0xC80A14u);
  EXPECT_EQ(first.Pixel(29, 39), 0xC80A14u);
  EXPECT_EQ(first.Pixel(30, 39), 0xFFFFFFu);
  EXPECT_EQ(first.Pixel(0, 0), 0xFFFFFFu);
  const auto second = ReadBmp(folder.Host("Map _ Notes-002.bmp"));
  EXPECT_EQ(second.Pixel(0, 0), 0x0000FFu);
  // Where page one was red, page two is white again, because each page starts blank.
  EXPECT_EQ(second.Pixel(10, 20), 0xFFFFFFu);
}

TEST(Printing, CopiesTheDriverMakesAreSheetsInARow) {
  TempFolder folder;
  const DEVMODEA mode = SmallPage(2);
  HDC dc = CreateDCA(kDriver, kCopiesDevice, "", &mode);
  ASSERT_NE(dc, nullptr);
  EXPECT_GT(Start(dc, folder), 0);
  for (int page = 0; page < 2; ++page) {
    StartPage(dc);
    Fill(dc, 0, 0, 1, 1, page == 0 ? RGB(255, 0, 0) : RGB(0, 255, 0));
    EndPage(dc);
  }
  EndDoc(dc);
  DeleteDC(dc);
  // With two copies, each page comes out twice in a row before the next page.
  const std::uint32_t expected[] = {0xFF0000, 0xFF0000, 0x00FF00, 0x00FF00};
  ASSERT_EQ(Files(folder).size(), 4u);
  for (int sheet = 0; sheet < 4; ++sheet) {
    const std::string name = folder.Host("Report-00" + std::to_string(sheet + 1) + ".bmp");
    EXPECT_EQ(ReadBmp(name).Pixel(0, 0), expected[sheet]) << sheet;
  }
}

TEST(Printing, DocumentCallsOutOfOrderFailAndAbortingRemovesThePages) {
  TempFolder folder;
  const DEVMODEA mode = SmallPage();
  HDC dc = CreateDCA(kDriver, kDevice, "", &mode);
  EXPECT_EQ(StartPage(dc), SP_ERROR);
  EXPECT_EQ(EndDoc(dc), SP_ERROR);
  EXPECT_GT(Start(dc, folder), 0);
  EXPECT_EQ(Start(dc, folder), SP_ERROR);  // one job at a time
  EXPECT_EQ(EndPage(dc), SP_ERROR);        // no page open
  EXPECT_GT(StartPage(dc), 0);
  EXPECT_EQ(StartPage(dc), SP_ERROR);
  EXPECT_GT(EndPage(dc), 0);
  EXPECT_EQ(Files(folder).size(), 1u);
  // Files were written at EndPage, and aborting removes them.
  EXPECT_GT(AbortDoc(dc), 0);
  EXPECT_TRUE(Files(folder).empty());
  EXPECT_EQ(AbortDoc(dc), SP_ERROR);
  // A job left open when the DC goes is aborted.
  EXPECT_GT(Start(dc, folder), 0);
  StartPage(dc);
  EndPage(dc);
  // Deleting the device context closes the open job without keeping its sheets, so the page
  // written above disappears.
  EXPECT_TRUE(DeleteDC(dc));
  EXPECT_TRUE(Files(folder).empty());
  // Not printer DCs.
  HDC memory = CreateCompatibleDC(nullptr);
  EXPECT_EQ(Start(memory, folder), SP_ERROR);
  EXPECT_EQ(SetAbortProc(memory, nullptr), SP_ERROR);
  DeleteDC(memory);
}

TEST(Printing, AnOutputPortThatIsNoWritableFolderFailsTheDocument) {
  TempFolder folder;
  // A plain file gives a port that exists but is no folder.
  folder.WriteHost("file", "x");
  const DEVMODEA mode = SmallPage();
  HDC dc = CreateDCA(kDriver, kDevice, "", &mode);
  for (const char* port : {"", "/nonexistent/velmor", "file"}) {
    // Relative names are taken inside the temp folder; the empty and absolute ones pass unchanged.
    const std::string path = *port == '\0' || port[0] == '/' ? std::string(port) : folder.Host(port);
    DOCINFOA info{sizeof(DOCINFOA), "Report", path.c_str(), nullptr, 0};
    EXPECT_EQ(StartDocA(dc, &info), SP_ERROR) << port;
  }
  DeleteDC(dc);
}

// Files may grow no further than the limit: writes fail as on a full disk.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    // With SIGXFSZ ignored, a write past the limit fails with an error instead of ending the test
    // process with the signal.
    signal(SIGXFSZ, SIG_IGN);
    // The old limit is saved before any change, so the destructor and Lift can restore it.
    getrlimit(RLIMIT_FSIZE, &saved_);
    Set(bytes);
  }
  ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &saved_); }
  void Set(rlim_t bytes) {
    // Starting from the saved limit keeps its hard maximum and lowers only the soft one.
    rlimit limit = saved_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  void Lift() { setrlimit(RLIMIT_FSIZE, &saved_); }

 private:
  rlimit saved_{};
};

struct AbortProcLog {
  std::vector<int> codes;
  BOOL retryOnError = FALSE;
  FileSizeLimit* limit = nullptr;
};
// ABORTPROC receives only the device context and a code, with no user data, so the procedure
// reaches the current run's log through this global. Each run sets it, and the test clears it at
// the end.
AbortProcLog* gLog = nullptr;

BOOL LoggingAbortProc(HDC, int code) {
  gLog->codes.push_back(code);
  // Code 0 is the plain check-in; returning TRUE lets the job go on.
  if (code == 0) return TRUE;
  // Room is made before the retry.
  if (gLog->retryOnError && gLog->limit != nullptr) gLog->limit->Lift();
  // TRUE asks the spooler to retry the failed write; FALSE ends the job.
  return gLog->retryOnError;
}

TEST(Printing, AFullDiskReachesTheAbortProcedureWhichRetriesOrEndsTheJob) {
  const DEVMODEA mode = SmallPage();
  for (const BOOL retry : {TRUE, FALSE}) {
    TempFolder folder;
    AbortProcLog log;
    log.retryOnError = retry;
    gLog = &log;
    HDC dc = CreateDCA(kDriver, kDevice, "", &mode);
    ASSERT_GT(SetAbortProc(dc, LoggingAbortProc), 0);
    ASSERT_GT(Start(dc, folder), 0);
    // Set only after StartDoc, so the limit hits the page write. A 389 by 561 image at 3 bytes a
    // dot is far larger than 4096 bytes.
    FileSizeLimit limit(4096);
    // Handed to the log so the abort procedure can lift the limit before asking for a retry.
    log.limit = &limit;
    StartPage(dc);
    if (retry) {
      EXPECT_GT(EndPage(dc), 0);
      EXPECT_GT(EndDoc(dc), 0);
      EXPECT_EQ(Files(folder), std::vector<std::string>{"Report-001.bmp"});
    } else {
      EXPECT_EQ(EndPage(dc), SP_APPABORT);
      EXPECT_EQ(StartPage(dc), SP_ERROR);  // the job is over
      EXPECT_EQ(EndDoc(dc), SP_ERROR);
      EXPECT_TRUE(Files(folder).empty());  // not even a partial file
    }
    // In both runs the procedure is called once with 0 and once with SP_OUTOFDISK.
    EXPECT_EQ(log.codes, (std::vector<int>{0, SP_OUTOFDISK})) << retry;
    DeleteDC(dc);
  }
  gLog = nullptr;
}

TEST(Printing, WithoutAnAbortProcedureTheSpoolerCodeIsTheAnswer) {
  TempFolder folder;
  const DEVMODEA mode = SmallPage();
  HDC dc = CreateDCA(kDriver, kDevice, "", &mode);
  ASSERT_GT(Start(dc, folder), 0);
  FileSizeLimit limit(4096);
  StartPage(dc);
  // With no abort procedure, EndPage returns the spooler's code itself and the job stays open,
  // which is why AbortDoc below succeeds.
  EXPECT_EQ(EndPage(dc), SP_OUTOFDISK);
  limit.Lift();
  EXPECT_GT(AbortDoc(dc), 0);
  EXPECT_TRUE(Files(folder).empty());
  DeleteDC(dc);
}

}  // namespace
