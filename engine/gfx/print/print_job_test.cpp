// Printer ports printing through the page-image driver: the sheet the
// record is given (turned on its side too), device names that are no
// printer, pages and copies in the order they come out, the job's errors,
// the callback's notices (the spooler's failures among them) and the
// built-in progress dialog.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <array>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "gfx/port/port_test_support.h"
#include "gfx/print/print_test_support.h"
#include "platform/testing/bmp_file.h"
#include "platform/testing/desktop.h"
#include "platform/testing/temp_folder.h"
#include "win/user.h"
#include "platform/lock_order.h"

namespace vorlak::gfx::test_support {
namespace {

using platform::test_hooks::ReadBmp;
using platform::test_hooks::TempFolder;

struct Notice {
  std::uint32_t kind;
  std::uint32_t retryAllowed;
  std::uint32_t errorKind;
  bool operator==(const Notice&) const = default;
};

// Records every notice; answers as the test says.
struct Recorder {
  std::vector<Notice> notices;
  std::uint32_t answerStart = 1;
  std::uint32_t answerIdle = 1;
  std::uint32_t answerError = 0;
};

std::uint32_t Record(const GfxPrintNotice* notice, std::uintptr_t user) {
  auto& recorder = *reinterpret_cast<Recorder*>(user);
  recorder.notices.push_back({notice->kind, notice->retryAllowed, notice->errorKind});
  switch (notice->kind) {
    case kGfxPrintJobStarts:
      return recorder.answerStart;
    case kGfxPrintIdle:
      return recorder.answerIdle;
    case kGfxPrintError:
      return recorder.answerError;
    default:
      return 1;
  }
}

std::array<int, 4> Sides(const Rect& r) { return {r.left, r.top, r.right, r.bottom}; }

// Page n is filled with its own colour.
std::uint32_t PageColour(int page) { return static_cast<std::uint32_t>(page * 40) << 16 | 0x0080; }

class PrintJob : public GfxPortTest {
 protected:
  void SetUp() override {
    GfxPortTest::SetUp();
    StartOn(640, 480, 16);
  }
  void TearDown() override {
    Close();
    GfxPortTest::TearDown();
  }

  // A locked, current printer port for the record; the device mode as the
  // edit leaves it.
  void Open(const char* device = kPageImages, const std::function<void(DEVMODEA&)>& editMode = {}) {
    FillRecord(record_, folder_.Host(""), device);
    if (editMode) {
      auto* mode = static_cast<DEVMODEA*>(GlobalLock(record_.deviceMode));
      editMode(*mode);
      GlobalUnlock(record_.deviceMode);
    }
    port_ = gfxCreatePrinterPort(&record_, nullptr);
    ASSERT_NE(port_, nullptr) << gfxGetError();
    ASSERT_EQ(gfxLockPort(port_), 0);
    ASSERT_NE(gfxSetPort(port_), kGfxPortFailed);
  }

  // The port goes and the record lets go of its printer.
  void Close() {
    if (port_ != nullptr) {
      gfxSetPort(nullptr);
      gfxUnlockPort(port_);
      gfxDisposePort(port_);
      port_ = nullptr;
    }
    record_.Release();
    record_ = PrintRecord{};
  }

  // A second locked, current printer port, printing into its own folder.
  void OpenAnother(PrintRecord& record, TempFolder& folder, GfxPort** port) {
    FillRecord(record, folder.Host(""));
    *port = gfxCreatePrinterPort(&record, nullptr);
    ASSERT_NE(*port, nullptr) << gfxGetError();
    ASSERT_EQ(gfxLockPort(*port), 0);
    gfxSetPort(*port);
  }

  // Prints pages until the port says every page is done (or a call fails),
  // each filled with the colour of the record's current page; the last
  // page of each pass is marked when markLastAt is reached. The answers of
  // gfxEndPage in order.
  std::vector<GfxErr> PrintAll(int markLastAt = 0, int limit = 20) {
    std::vector<GfxErr> answers;
    for (int i = 0; i < limit; ++i) {
      if (gfxStartPage() != 0) break;
      const Rect all = record_.printableRect;
      GfxColor colour;
      colour.SetRGB(RGB(static_cast<BYTE>(record_.currentPage * 40), 0, 0x80));
      gfxFillRect(&all, colour, kGfxModeCopy);
      const GfxErr answer = gfxEndPage(record_.currentPage == markLastAt ? 1 : 0);
      answers.push_back(answer);
      if (answer != 0) break;
    }
    return answers;
  }

  // The colour of each sheet printed, in order.
  std::vector<std::uint32_t> SheetColours() {
    std::vector<std::uint32_t> colours;
    for (const std::string& name : platform::test_hooks::FilesIn(folder_.Host(""))) {
      colours.push_back(ReadBmp(folder_.Host(name)).Pixel(5, 5) & 0xFFFFFF);
    }
    return colours;
  }

  TempFolder folder_;
  PrintRecord record_;
  GfxPort* port_ = nullptr;
  Recorder recorder_;
};

TEST_F(PrintJob, ThePortFillsTheRecordWithThePage) {
  Open();
  EXPECT_EQ(record_.printerPort, port_);
  EXPECT_EQ(Sides(record_.printableRect), (std::array<int, 4>{0, 0, 389, 561}));
  EXPECT_EQ(record_.resolutionX, 50);
  EXPECT_EQ(record_.resolutionY, 50);
  // A4 at 50 dpi is 413 x 585 dots; the printer reports a 12-dot offset.
  EXPECT_EQ(record_.paperWidth, 413);
  EXPECT_EQ(record_.paperHeight, 585);
  EXPECT_EQ(Sides(record_.paperRect), (std::array<int, 4>{-12, -12, 401, 573}));
}

// The sheet's size comes from its paper id or its own width and length; on
// its side it is as wide as it is long upright, whichever gave the size.
TEST_F(PrintJob, ALandscapeSheetIsTurnedWhetherItsPaperIdOrItsSizeGivesIt) {
  const auto a4 = [](SHORT orientation, DWORD fields) {
    return [=](DEVMODEA& mode) {
      mode.dmFields |= fields;
      mode.dmOrientation = orientation;
    };
  };
  // 100 x 150 mm.
  const auto postcard = [](SHORT orientation) {
    return [=](DEVMODEA& mode) {
      mode.dmFields |= DM_ORIENTATION | DM_PAPERWIDTH | DM_PAPERLENGTH;
      mode.dmOrientation = orientation;
      mode.dmPaperWidth = 1000;
      mode.dmPaperLength = 1500;
    };
  };
  const struct {
    const char* what;
    std::function<void(DEVMODEA&)> edit;
    std::array<int, 4> printable;
    std::array<int, 2> paper;
  } cases[] = {
      // At 50 dots per inch, with a 12-dot margin all round.
      {"A4 upright", a4(DMORIENT_PORTRAIT, DM_ORIENTATION), {0, 0, 389, 561}, {413, 585}},
      {"A4 on its side", a4(DMORIENT_LANDSCAPE, DM_ORIENTATION), {0, 0, 561, 389}, {585, 413}},
      {"on its side without the orientation field", a4(DMORIENT_LANDSCAPE, 0), {0, 0, 389, 561}, {413, 585}},
      {"a sheet of its own size upright", postcard(DMORIENT_PORTRAIT), {0, 0, 173, 271}, {197, 295}},
      {"a sheet of its own size on its side", postcard(DMORIENT_LANDSCAPE), {0, 0, 271, 173}, {295, 197}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NO_FATAL_FAILURE(Open(kPageImages, c.edit));
    EXPECT_EQ(Sides(record_.printableRect), c.printable);
    EXPECT_EQ(record_.paperWidth, c.paper[0]);
    EXPECT_EQ(record_.paperHeight, c.paper[1]);
    EXPECT_EQ(Sides(record_.paperRect), (std::array<int, 4>{-12, -12, c.paper[0] - 12, c.paper[1] - 12}));
    Close();
  }
}

// A device-names block: the header's three offsets, then the texts each
// with its zero, cut or padded to size bytes in all.
HGLOBAL DeviceNamesBlock(WORD driver, WORD device, WORD output, std::initializer_list<std::string> texts,
                         std::size_t size) {
  std::string bytes(sizeof(DEVNAMES), '\0');
  const DEVNAMES header{driver, device, output, 0};
  std::memcpy(bytes.data(), &header, sizeof header);
  for (const std::string& text : texts) bytes += text + '\0';
  bytes.resize(size, '\0');
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
  std::memcpy(GlobalLock(block), bytes.data(), size);
  GlobalUnlock(block);
  return block;
}

// Offsets that lead outside the block, or to a text that does not end in
// it, are no printer: nothing is read past the block (the blocks are
// exactly their size, so a read past one is the sanitizer's to catch).
TEST_F(PrintJob, DeviceNamesThatLeadOutsideTheirBlockAreNoPrinter) {
  const std::string folder = folder_.Host("");
  const std::string driverName = platform::test_hooks::kPageImageDriver;
  const std::string deviceName = kPageImages;
  constexpr WORD kHeader = sizeof(DEVNAMES);
  const auto device = static_cast<WORD>(kHeader + driverName.size() + 1);
  const auto output = static_cast<WORD>(device + deviceName.size() + 1);
  const std::size_t whole = output + folder.size() + 1;
  const auto end = static_cast<WORD>(whole);
  const struct {
    const char* what;
    WORD driver, device, output;
    std::size_t size;
    bool opens;
  } cases[] = {
      {"all three in the block", kHeader, device, output, whole, true},
      {"a block shorter than its header", kHeader, device, output, kHeader - 2, false},
      {"the driver's name far past the end", 0xFFFF, device, output, whole, false},
      {"the device's name at the end", kHeader, end, output, whole, false},
      {"the output's name inside the header", kHeader, device, 2, whole, false},
      {"the last name without its zero", kHeader, device, output, whole - 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PrintRecord record;
    record.valid = 1;
    record.deviceMode = platform::test_hooks::MakeSmallDeviceMode();
    record.deviceNames = DeviceNamesBlock(c.driver, c.device, c.output, {driverName, deviceName, folder}, c.size);
    GfxPort* port = gfxCreatePrinterPort(&record, nullptr);
    EXPECT_EQ(port != nullptr, c.opens);
    if (port != nullptr) {
      EXPECT_EQ(gfxDisposePort(port), 0);
    } else {
      EXPECT_EQ(gfxGetError(), kGfxErrNoPrinter);
      EXPECT_EQ(record.printerPort, nullptr);
    }
    record.Release();
  }
}

TEST_F(PrintJob, TwoCopiesNotCollatedOnAOneCopyDriverPrintEachPageTwiceInARow) {
  Open(kPageImages);
  record_.firstPage = 1;
  record_.lastPage = 3;
  record_.copies = 2;
  // The copies are the port's to make: the driver is asked for one.
  gfxSetPort(nullptr);
  gfxUnlockPort(port_);
  ASSERT_EQ(gfxLockPort(port_), 0);
  gfxSetPort(port_);
  ASSERT_EQ(gfxStartDoc(0, Record, reinterpret_cast<std::uintptr_t>(&recorder_)), 0);
  EXPECT_EQ(PrintAll(), (std::vector<GfxErr>{0, 0, 0, 0, 0, kGfxErrPrintDone}));
  EXPECT_EQ(record_.sheetsPrinted, 6);
  EXPECT_EQ(gfxEndDoc(), 0);
  EXPECT_EQ(SheetColours(), (std::vector<std::uint32_t>{PageColour(1), PageColour(1), PageColour(2), PageColour(2),
                                                        PageColour(3), PageColour(3)}));
}

TEST_F(PrintJob, CopiesADriverCanMakeAreMadeByTheDriver) {
  FillRecord(record_, folder_.Host(""), kPageImageCopies);
  record_.lastPage = 2;
  record_.copies = 2;
  port_ = gfxCreatePrinterPort(&record_, nullptr);
  ASSERT_EQ(gfxLockPort(port_), 0);
  gfxSetPort(port_);
  ASSERT_EQ(gfxStartDoc(0, Record, reinterpret_cast<std::uintptr_t>(&recorder_)), 0);
  // One page printed, two sheets out.
  EXPECT_EQ(PrintAll(), (std::vector<GfxErr>{0, kGfxErrPrintDone}));
  EXPECT_EQ(gfxEndDoc(), 0);
  EXPECT_EQ(SheetColours(), (std::vector<std::uint32_t>{PageColour(1), PageColour(1), PageColour(2), PageColour(2)}));
}

TEST_F(PrintJob, CollatedCopiesWithAnOpenRangeEndWhereTheCallerMarksTheLastPage) {
  FillRecord(record_, folder_.Host(""), kPageImageCopies);
  record_.firstPage = 1;
  record_.lastPage = kGfxLastPageOpen;
  record_.copies = 2;
  record_.flags = kGfxPrintCollate;
  port_ = gfxCreatePrinterPort(&record_, nullptr);
  ASSERT_EQ(gfxLockPort(port_), 0);
  gfxSetPort(port_);
  ASSERT_EQ(gfxStartDoc(0, Record, reinterpret_cast<std::uintptr_t>(&recorder_)), 0);
  EXPECT_EQ(PrintAll(3), (std::vector<GfxErr>{0, 0, 0, 0, 0, kGfxErrPrintDone}));
  EXPECT_EQ(record_.lastPage, 3);
  EXPECT_EQ(gfxEndDoc(), 0);
  EXPECT_EQ(SheetColours(), (std::vector<std::uint32_t>{PageColour(1), PageColour(2), PageColour(3), PageColour(1),
                                                        PageColour(2), PageColour(3)}));
  // After the job: starts, one idle notice per page, ends.
  EXPECT_EQ(recorder_.notices.front(), (Notice{kGfxPrintJobStarts, 1, 0}));
  EXPECT_EQ(recorder_.notices.back(), (Notice{kGfxPrintJobEnds, 0, 0}));
  EXPECT_EQ(std::count(recorder_.notices.begin(), recorder_.notices.end(), Notice{kGfxPrintIdle, 1, 0}), 6);
}

TEST_F(PrintJob, ASecondJobWhileOnePrintsFails) {
  Open();
  ASSERT_EQ(gfxStartDoc(0, Record, reinterpret_cast<std::uintptr_t>(&recorder_)), 0);
  TempFolder otherFolder;
  PrintRecord other;
  GfxPort* second = nullptr;
  ASSERT_NO_FATAL_FAILURE(OpenAnother(other, otherFolder, &second));
  EXPECT_EQ(gfxStartDoc(0, Record, reinterpret_cast<std::uintptr_t>(&recorder_)), kGfxErrJobActive);
  gfxSetPort(port_);
  EXPECT_EQ(gfxEndDoc(), 0);
  // Once the first is over the second may print.
  gfxSetPort(second);
  EXPECT_EQ(gfxStartDoc(0, Record, reinterpret_cast<std::uintptr_t>(&recorder_)), 0);
  EXPECT_EQ(gfxEndDoc(), 0);
  gfxSetPort(port_);
  gfxUnlockPort(second);
  EXPECT_EQ(gfxDisposePort(second), 0);
  EXPECT_EQ(other.printerPort, nullptr);
  other.Release();
}

TEST_F(PrintJob, CallsOutOfTurnGiveTheirCodes) {
  PrintRecord none;
  EXPECT_EQ(gfxCreatePrinterPort(&none, nullptr), nullptr);
  EXPECT_EQ(gfxGetError(), kGfxErrNoPrinter);
  EXPECT_EQ(gfxCreatePrinterPort(nullptr, nullptr), nullptr);
  EXPECT_EQ(gfxGetError(), kGfxErrNoPrinter);

  const struct {
    const char* driver;
    const char* device;
    GfxErr error;
  } printers[] = {
      {"NOSUCHDRIVER", kPageImages, kGfxErrGdiFailed},
      {"PAGEBMP", "No Such Printer", kGfxErrGdiFailed},
      {"", kPageImages, kGfxErrNoPrinter},
  };
  for (const auto& p : printers) {
    PrintRecord record;
    record.valid = 1;
    record.deviceNames = platform::test_hooks::MakeDeviceNames(p.driver, p.device, folder_.Host(""));
    EXPECT_EQ(gfxCreatePrinterPort(&record, nullptr), nullptr) << p.driver << p.device;
    EXPECT_EQ(gfxGetError(), p.error) << p.driver << p.device;
    EXPECT_EQ(record.printerPort, nullptr);
    record.Release();
  }

  // Not a printer port.
  GfxPort* memory = NewLockedPort(8, 8);
  gfxSetPort(memory);
  const struct {
    const char* call;
    GfxErr answer;
  } notPrinter[] = {
      {"gfxStartDoc", gfxStartDoc(0, nullptr, 0)},
      {"gfxStartPage", gfxStartPage()},
      {"gfxEndPage", gfxEndPage(0)},
      {"gfxEndDoc", gfxEndDoc()},
      {"gfxPrintIdle", gfxPrintIdle()},
  };
  for (const auto& c : notPrinter) EXPECT_EQ(c.answer, kGfxErrBadPort) << c.call;

  Open();
  EXPECT_EQ(gfxCreatePrinterPort(&record_, nullptr), nullptr);
  EXPECT_EQ(gfxGetError(), kGfxErrRecordInUse);
  const struct {
    const char* call;
    GfxErr answer;
  } noJob[] = {
      {"gfxStartPage", gfxStartPage()},
      {"gfxEndPage", gfxEndPage(0)},
      {"gfxEndDoc", gfxEndDoc()},
      {"gfxPrintIdle", gfxPrintIdle()},
  };
  const GfxErr expected[] = {kGfxErrNoJob, kGfxErrNoPageOpen, kGfxErrNoJob, kGfxErrNoJob};
  for (std::size_t i = 0; i < std::size(noJob); ++i) EXPECT_EQ(noJob[i].answer, expected[i]) << noJob[i].call;

  ASSERT_EQ(gfxStartDoc(0, Record, reinterpret_cast<std::uintptr_t>(&recorder_)), 0);
  EXPECT_EQ(gfxEndPage(0), kGfxErrNoPageOpen);
  EXPECT_EQ(gfxStartPage(), 0);
  EXPECT_EQ(gfxStartPage(), kGfxErrPageStillOpen);
  EXPECT_EQ(gfxEndDoc(), kGfxErrPageStillOpen);
  EXPECT_EQ(gfxEndPage(1), kGfxErrPrintDone);
  EXPECT_EQ(gfxStartPage(), kGfxErrPrintDone);
  EXPECT_EQ(gfxPrintIdle(), kGfxErrPrintDone);
  EXPECT_EQ(gfxEndDoc(), 0);
  gfxSetPort(port_);
  gfxUnlockPort(memory);
  gfxDisposePort(memory);
}

TEST_F(PrintJob, ACallbackRefusingTheStartOrTheIdleAbortsTheJob) {
  Open();
  record_.lastPage = 3;
  recorder_.answerStart = 0;
  EXPECT_EQ(gfxStartDoc(0, Record, reinterpret_cast<std::uintptr_t>(&recorder_)), kGfxErrPrintAborted);
  EXPECT_EQ(record_.aborted, 1);
  EXPECT_EQ(gfxStartPage(), kGfxErrNoJob);

  recorder_.answerStart = 1;
  ASSERT_EQ(gfxStartDoc(0, Record, reinterpret_cast<std::uintptr_t>(&recorder_)), 0);
  EXPECT_EQ(record_.aborted, 0);
  EXPECT_EQ(PrintAll(0, 1), (std::vector<GfxErr>{0}));
  EXPECT_EQ(gfxPrintIdle(), 0);
  recorder_.answerIdle = 0;
  EXPECT_EQ(gfxPrintIdle(), kGfxErrPrintAborted);
  EXPECT_EQ(gfxStartPage(), kGfxErrPrintAborted);
  EXPECT_EQ(gfxEndDoc(), kGfxErrPrintAborted);
  // An aborted job leaves nothing printed.
  EXPECT_TRUE(platform::test_hooks::FilesIn(folder_.Host("")).empty());
}

// Files may grow no further than the limit: writes fail as on a full disk.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &saved_);
    rlimit limit = saved_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &saved_); }

 private:
  rlimit saved_{};
};

TEST_F(PrintJob, AFullDiskReachesTheCallbackAndItsCancelAbortsTheJob) {
  Open();
  ASSERT_EQ(gfxStartDoc(0, Record, reinterpret_cast<std::uintptr_t>(&recorder_)), 0);
  {
    FileSizeLimit limit(4096);
    EXPECT_EQ(PrintAll(0, 1), (std::vector<GfxErr>{kGfxErrPrintAborted}));
  }
  EXPECT_EQ(record_.aborted, 1);
  EXPECT_EQ(gfxEndDoc(), kGfxErrPrintAborted);
  EXPECT_EQ(recorder_.notices, (std::vector<Notice>{{kGfxPrintJobStarts, 1, 0},
                                                    {kGfxPrintIdle, 1, 0},
                                                    {kGfxPrintError, 1, kGfxPrintErrorDisk},
                                                    {kGfxPrintJobEnds, 0, 0}}));
  EXPECT_TRUE(platform::test_hooks::FilesIn(folder_.Host("")).empty());
}

TEST_F(PrintJob, AFolderThatCannotTakeTheJobFailsItWithAGeneralError) {
  FillRecord(record_, folder_.Host("missing"));
  port_ = gfxCreatePrinterPort(&record_, nullptr);
  ASSERT_EQ(gfxLockPort(port_), 0);
  gfxSetPort(port_);
  EXPECT_EQ(gfxStartDoc(0, Record, reinterpret_cast<std::uintptr_t>(&recorder_)), kGfxErrPrintFailed);
  EXPECT_EQ(record_.failed, 1);
  EXPECT_EQ(recorder_.notices,
            (std::vector<Notice>{
                {kGfxPrintJobStarts, 1, 0}, {kGfxPrintError, 0, kGfxPrintErrorGeneral}, {kGfxPrintJobEnds, 0, 0}}));
  // The job is over: another may start.
  EXPECT_EQ(gfxStartPage(), kGfxErrNoJob);
}

TEST_F(PrintJob, TheBuiltInCallbackReportsSpoolerErrorsInMessageBoxesAndRetries) {
  Open();
  platform::test_hooks::ClearMessageBoxesShown();
  platform::test_hooks::SetMessageBoxAnswer(IDCANCEL);
  ASSERT_EQ(gfxStartDoc(0, nullptr, 0), 0);
  {
    FileSizeLimit limit(4096);
    EXPECT_EQ(PrintAll(0, 1), (std::vector<GfxErr>{kGfxErrPrintAborted}));
  }
  EXPECT_EQ(gfxEndDoc(), kGfxErrPrintAborted);
  platform::test_hooks::SetMessageBoxAnswer(0);
  const auto& boxes = platform::test_hooks::MessageBoxesShown();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, "Print Error");
  EXPECT_EQ(boxes[0].text, "Not enough room on disk.");
  EXPECT_EQ(boxes[0].type, MB_TASKMODAL | MB_ICONWARNING | MB_RETRYCANCEL);
}

TEST_F(PrintJob, CancelInTheProgressDialogAbortsTheJobAtTheNextIdle) {
  Open();
  record_.lastPage = 3;
  ASSERT_EQ(gfxStartDoc(0, nullptr, 0), 0);
  // Captioned with the document's name.
  const HWND dialog = FindWindowA(nullptr, "Job");
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(IsWindowVisible(dialog));
  EXPECT_EQ(PrintAll(0, 1), (std::vector<GfxErr>{0}));
  EXPECT_EQ(gfxPrintIdle(), 0);
  PostMessageA(GetDlgItem(dialog, IDCANCEL), BM_CLICK, 0, 0);
  EXPECT_EQ(gfxPrintIdle(), kGfxErrPrintAborted);
  EXPECT_FALSE(IsWindow(dialog));
  EXPECT_EQ(gfxEndDoc(), kGfxErrPrintAborted);
  EXPECT_TRUE(platform::test_hooks::FilesIn(folder_.Host("")).empty());
}

// A window of another thread, alive while this lasts: this thread cannot
// make a dialog over it.
class OtherThreadsWindow {
 public:
  OtherThreadsWindow() : thread_([this] { Run(); }) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return made_; });
  }
  ~OtherThreadsWindow() {
    {
      const std::lock_guard lock(mutex_);
      done_ = true;
    }
    changed_.notify_all();
    thread_.join();
  }
  HWND get() const { return window_; }

 private:
  void Run() {
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.lpszClassName = "OtherThreadsWindow";
    RegisterClassA(&windowClass);
    window_ = CreateWindowExA(0, windowClass.lpszClassName, "Elsewhere", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr,
                              nullptr, nullptr, nullptr);
    {
      std::unique_lock lock(mutex_);
      made_ = true;
      changed_.notify_all();
      changed_.wait(lock, [this] { return done_; });
    }
    DestroyWindow(window_);
  }

  platform::RankedMutex mutex_{platform::LockRank::kTestRecords};
  platform::ConditionVariable changed_;
  bool made_ = false;
  bool done_ = false;
  HWND window_ = nullptr;
  std::thread thread_;
};

// Without its progress dialog the job cannot be cancelled, and is not
// taken as cancelled either: it prints to the end.
TEST_F(PrintJob, AJobWhoseProgressDialogCannotBeMadePrintsToTheEnd) {
  Open();
  record_.lastPage = 2;
  const OtherThreadsWindow owner;
  ASSERT_NE(owner.get(), nullptr);
  ASSERT_EQ(gfxStartDoc(reinterpret_cast<std::uintptr_t>(owner.get()), nullptr, 0), 0);
  EXPECT_EQ(FindWindowA(nullptr, "Job"), nullptr);
  EXPECT_EQ(gfxPrintIdle(), 0);
  EXPECT_EQ(PrintAll(), (std::vector<GfxErr>{0, kGfxErrPrintDone}));
  EXPECT_EQ(gfxEndDoc(), 0);
  EXPECT_TRUE(IsWindowEnabled(owner.get()));
  EXPECT_EQ(SheetColours(), (std::vector<std::uint32_t>{PageColour(1), PageColour(2)}));
}

TEST_F(PrintJob, TheProgressDialogDisablesItsOwnerUntilTheJobEnds) {
  Open();
  // The program's main window as the owner.
  const HWND owner = osGetMainWindow();
  ASSERT_NE(owner, nullptr);
  ASSERT_EQ(gfxStartDoc(reinterpret_cast<std::uintptr_t>(owner), nullptr, 0), 0);
  EXPECT_FALSE(IsWindowEnabled(owner));
  EXPECT_EQ(PrintAll(1, 1), (std::vector<GfxErr>{kGfxErrPrintDone}));
  EXPECT_EQ(gfxEndDoc(), 0);
  EXPECT_TRUE(IsWindowEnabled(owner));
  EXPECT_EQ(platform::test_hooks::FilesIn(folder_.Host("")).size(), 1u);
}

// The application may replace its print-setup record while a job runs
// (its idle pump dispatches the program's messages): the port lets go of
// the record's blocks and aborts the job.
TEST_F(PrintJob, ReleasingTheRecordOfAPrintingPortAbortsTheJobAndThePortPrintsNoMore) {
  Open();
  record_.lastPage = 3;
  ASSERT_EQ(gfxStartDoc(0, Record, reinterpret_cast<std::uintptr_t>(&recorder_)), 0);
  EXPECT_EQ(PrintAll(0, 1), (std::vector<GfxErr>{0}));
  ASSERT_EQ(gfxStartPage(), 0);
  record_.Release();
  EXPECT_EQ(record_.printerPort, nullptr);
  EXPECT_EQ(recorder_.notices.back(), (Notice{kGfxPrintJobEnds, 0, 0}));
  EXPECT_TRUE(platform::test_hooks::FilesIn(folder_.Host("")).empty());
  EXPECT_EQ(gfxStartPage(), kGfxErrNoPrinter);
  EXPECT_EQ(gfxEndDoc(), kGfxErrNoPrinter);
  gfxSetPort(nullptr);
  ASSERT_EQ(gfxUnlockPort(port_), 0);
  EXPECT_EQ(gfxLockPort(port_), kGfxErrNoPrinter);
  EXPECT_EQ(gfxDisposePort(port_), 0);
  port_ = nullptr;
  // Another job may print.
  TempFolder otherFolder;
  PrintRecord other;
  GfxPort* second = nullptr;
  ASSERT_NO_FATAL_FAILURE(OpenAnother(other, otherFolder, &second));
  EXPECT_EQ(gfxStartDoc(0, Record, reinterpret_cast<std::uintptr_t>(&recorder_)), 0);
  EXPECT_EQ(gfxEndDoc(), 0);
  gfxSetPort(nullptr);
  gfxUnlockPort(second);
  gfxDisposePort(second);
  other.Release();
}

// Releases and deletes its record, as an application replacing its
// print-setup record does, at the first notice of one kind.
struct Releaser {
  PrintRecord* record = nullptr;
  std::uint32_t releaseAt = 0;
  std::uint32_t answer = 1;
  std::vector<std::uint32_t> kinds;
};

std::uint32_t ReleaseRecord(const GfxPrintNotice* notice, std::uintptr_t user) {
  auto& releaser = *reinterpret_cast<Releaser*>(user);
  releaser.kinds.push_back(notice->kind);
  if (notice->kind != releaser.releaseAt || releaser.record == nullptr) return 1;
  releaser.record->Release();
  delete std::exchange(releaser.record, nullptr);
  return releaser.answer;
}

// A callback pumps the program's messages (the built-in one does), so the
// record may go while the port waits for its answer: the call in progress
// answers that the job was aborted (at the job's end, how it ended) and
// reads nothing of the record after.
TEST_F(PrintJob, TheCallInProgressReadsNothingOfARecordTheCallbackReleased) {
  enum class During { kStartDoc, kPrintIdle, kEndPage, kEndPageOnAFullDisk, kEndDoc };
  const struct {
    const char* name;
    During during;
    std::uint32_t releaseAt;
    std::uint32_t answer;
    GfxErr expected;
  } cases[] = {
      {"the job's start, going on", During::kStartDoc, kGfxPrintJobStarts, 1, kGfxErrPrintAborted},
      {"the job's start, refused", During::kStartDoc, kGfxPrintJobStarts, 0, kGfxErrPrintAborted},
      {"an idle pass, going on", During::kPrintIdle, kGfxPrintIdle, 1, kGfxErrPrintAborted},
      {"an idle pass, cancelled", During::kPrintIdle, kGfxPrintIdle, 0, kGfxErrPrintAborted},
      {"a page's idle pass", During::kEndPage, kGfxPrintIdle, 1, kGfxErrPrintAborted},
      {"a full disk, retried", During::kEndPageOnAFullDisk, kGfxPrintError, 1, kGfxErrPrintAborted},
      {"a full disk, cancelled", During::kEndPageOnAFullDisk, kGfxPrintError, 0, kGfxErrPrintAborted},
      // The job was over: it ended as it would have.
      {"the job's end", During::kEndDoc, kGfxPrintJobEnds, 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    Releaser releaser{new PrintRecord, c.releaseAt, c.answer, {}};
    FillRecord(*releaser.record, folder.Host(""));
    releaser.record->lastPage = 3;
    GfxPort* port = gfxCreatePrinterPort(releaser.record, nullptr);
    ASSERT_NE(port, nullptr);
    ASSERT_EQ(gfxLockPort(port), 0);
    gfxSetPort(port);
    const auto user = reinterpret_cast<std::uintptr_t>(&releaser);
    GfxErr answer = 0;
    if (c.during == During::kStartDoc) {
      answer = gfxStartDoc(0, ReleaseRecord, user);
    } else {
      ASSERT_EQ(gfxStartDoc(0, ReleaseRecord, user), 0);
      if (c.during == During::kPrintIdle) {
        answer = gfxPrintIdle();
      } else if (c.during == During::kEndDoc) {
        answer = gfxEndDoc();
      } else {
        ASSERT_EQ(gfxStartPage(), 0);
        std::optional<FileSizeLimit> limit;
        if (c.during == During::kEndPageOnAFullDisk) limit.emplace(4096);
        answer = gfxEndPage(0);
      }
    }
    EXPECT_EQ(releaser.record, nullptr);
    EXPECT_EQ(answer, c.expected);
    // The job ended once, and nothing of it stays.
    EXPECT_EQ(std::count(releaser.kinds.begin(), releaser.kinds.end(), kGfxPrintJobEnds), 1);
    EXPECT_EQ(releaser.kinds.back(), kGfxPrintJobEnds);
    EXPECT_TRUE(platform::test_hooks::FilesIn(folder.Host("")).empty());
    EXPECT_EQ(gfxStartPage(), kGfxErrNoPrinter);
    EXPECT_EQ(gfxEndDoc(), kGfxErrNoPrinter);
    gfxSetPort(nullptr);
    gfxUnlockPort(port);
    EXPECT_EQ(gfxDisposePort(port), 0);
  }
}

TEST_F(PrintJob, TheIdlePumpLeavesAQuitRequestToTheProgramsLoop) {
  Open();
  ASSERT_EQ(gfxStartDoc(0, nullptr, 0), 0);
  PostQuitMessage(3);
  EXPECT_EQ(gfxPrintIdle(), 0);
  MSG msg;
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_QUIT);
  EXPECT_EQ(msg.wParam, 3u);
  EXPECT_EQ(gfxEndDoc(), 0);
}

TEST_F(PrintJob, UnlockingThePortDuringAJobAbortsIt) {
  Open();
  record_.lastPage = 3;
  ASSERT_EQ(gfxStartDoc(0, Record, reinterpret_cast<std::uintptr_t>(&recorder_)), 0);
  EXPECT_EQ(PrintAll(0, 1), (std::vector<GfxErr>{0}));
  gfxSetPort(nullptr);
  EXPECT_EQ(gfxUnlockPort(port_), 0);
  EXPECT_EQ(record_.aborted, 1);
  EXPECT_EQ(recorder_.notices.back(), (Notice{kGfxPrintJobEnds, 0, 0}));
  EXPECT_TRUE(platform::test_hooks::FilesIn(folder_.Host("")).empty());
  // Another job may start.
  ASSERT_EQ(gfxLockPort(port_), 0);
  gfxSetPort(port_);
  EXPECT_EQ(gfxStartDoc(0, Record, reinterpret_cast<std::uintptr_t>(&recorder_)), 0);
  EXPECT_EQ(gfxEndDoc(), 0);
}

}  // namespace
}  // namespace vorlak::gfx::test_support
