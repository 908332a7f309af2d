// The contents object over discs that are folders in the volume table:
// sets found in the program folder and on discs, the disc asked for and
// "inserted", the least recently used disc ejected to make room, the
// requests of the file manager, and contents files that could never be
// satisfied ending instead of asking for ever.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "contents/archive_sets.h"
#include "contents/disc_message.h"
#include "contents/velmor_file_mgr.h"
#include "dialogs/message_dialog.h"
#include "os/threads/os_threads.h"
#include "platform/testing/clock.h"
#include "platform/testing/desktop.h"
#include "platform/testing/files.h"
#include "platform/testing/temp_folder.h"
#include "session/engine_session.h"
#include "settings/game_strings.h"
#include "testing/contents_test_support.h"
#include "testing/game_test_support.h"
#include "win/user.h"
#include "world.h"

namespace game {
namespace {

namespace hooks = platform::test_hooks;
using test_support::ScriptedContents;

// Drive numbers as the file manager reports them for D: and E:; the tests compare
// ContentsDisc::drive with them after inserting into 'D' or 'E'.
constexpr std::int32_t kDriveD = 4;
constexpr std::int32_t kDriveE = 5;

// Each [DiscN] section names the label of disc N, and each label section maps it back to its
// number. The sets after them cover each outcome: nofirst lacks File_0, wrongfiles names a file
// absent from disc 1, unlabelled names disc 4 whose Name is empty, nodisc has no Disc entry,
// notarchive names the strings file, which exists but is no archive, and the home* sets lie in the
// program folder under disc numbers 0, 4 and 9.
constexpr char kContentsFile[] =
    "[Disc1]\nName=VELMOR1\n[Disc2]\nName=VELMOR2\n[Disc3]\nName=VELMOR3\n[Disc4]\nName=\n"
    "[VELMOR1]\nDisc=1\n[VELMOR2]\nDisc=2\n[VELMOR3]\nDisc=3\n"
    "[home]\nDisc=1\nFile_0=data/home.vlk\n"
    "[one]\nDisc=1\nFile_0=data/one.vlk\n"
    "[two]\nDisc=2\nFile_0=data/two.vlk\nFile_1=data/two_more.vlk\n"
    "[three]\nDisc=3\nFile_0=data/three.vlk\n"
    "[nofirst]\nDisc=2\nFile_1=data/two.vlk\n"
    "[wrongfiles]\nDisc=1\nFile_0=data/elsewhere.vlk\n"
    "[unlabelled]\nDisc=4\nFile_0=data/two.vlk\n"
    "[nodisc]\nFile_0=data/home.vlk\n"
    "[notarchive]\nDisc=1\nFile_0=velmor.ini\n"
    "[homezero]\nDisc=0\nFile_0=data/home.vlk\n"
    "[homeunlabelled]\nDisc=4\nFile_0=data/home.vlk\n"
    "[homeundeclared]\nDisc=9\nFile_0=data/home.vlk\n";

// The texts VelmorFileMgr shows; the dialog and message box tests compare what was shown with
// these exact strings.
constexpr char kStringsFile[] =
    "[TOC]\nDebug=false\n[GeneralStrings]\nAppName=Velmor\n"
    "[ContentStrings]\nInsertVelmorDisc2=Please insert disc 2.\nSearchingForDisc=Looking for the disc.\n"
    "EjectNonVelmorCDs=Eject the other CDs?\nAreYouSureQuit=Quit the game?\nMissingVitalFiles=Files are missing.\n"
    "NoDataMustQuit=The data cannot be read; the game ends.\nNoDataOnly=The data cannot be read.\n"
    "fatal=Fatal.\nvolLocked=The drive is locked.\nvolWriteProtect=The disc is write-protected.\n";

// Builds a temporary tree with the program folder, one folder per disc and a volume table, so that
// drives D: and E: behave as CD drives whose medium the tests change.
class ContentsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Starts the manual clock 4096 ms below the top of the 32-bit range, so the millisecond times
    // kept as lastUse can pass the wrap during a test.
    hooks::UseManualClock(0xFFFFF000u);
    // disc1 must exist before the volume table points D: at it; the other disc folders are only
    // written by WriteArchive.
    for (const char* folder : {"prog", "disc1"}) std::filesystem::create_directories(folder_.Host(folder));
    folder_.WriteHost("prog/velmor.cfg", kContentsFile);
    folder_.WriteHost("prog/velmor.ini", kStringsFile);
    // C: is the fixed system volume, D: starts with disc 1 (VELMOR1) in it, and E: is an empty CD
    // drive, so each test starts with only disc 1 mounted.
    folder_.WriteHost("volumes.ini",
                      "[C]\nFolder=/\nLabel=SYSTEM\nKind=fixed\n"
                      "[D]\nKind=cdrom\nFolder=" +
                          folder_.Host("disc1") +
                          "\nLabel=VELMOR1\nSerial=11111111\n"
                          "[E]\nKind=cdrom\n");
    hooks::UseVolumeTable(folder_.Host("volumes.ini"));
    // The clock and the volume table are in place before the session starts.
    session_ = std::make_unique<vorlak::EngineSession>();
    ASSERT_TRUE(session_->failure().empty()) << session_->failure();
    WriteArchive("prog", "data/home.vlk");
    WriteArchive("disc1", "data/one.vlk");
    WriteArchive("disc2", "data/two.vlk");
    WriteArchive("disc2", "data/two_more.vlk");
    WriteArchive("disc3", "data/three.vlk");
    WriteArchive("music", "track.vlk");
    // Made last, once every archive file exists on disk.
    contents_ = std::make_unique<ScriptedContents>(FileSpec(folder_.Host("prog").c_str()));
  }
  void TearDown() override {
    // Undone in the reverse order of SetUp: the contents object before the session, then the table
    // and the clock put back.
    contents_.reset();
    session_.reset();
    hooks::UseVolumeTable("");
    hooks::UseRealClock();
  }

  // Writes one archive at path under the given host folder, holding a single TEST resource with id
  // 1 and two bytes.
  void WriteArchive(const std::string& folder, const std::string& path) {
    worldw::World world;
    world.archives.push_back(worldw::WorldArchive{path, {test_support::Resource("TEST", 1, {0x01, 0x02})}});
    worldw::WriteWorld(world, folder_.Host(folder));
  }

  // What a player holds: the host folder standing in for the medium (relative to the temporary
  // folder) and the label and serial the drive reports.
  struct Disc {
    const char* folder;
    const char* label;
    std::uint32_t serial;
  };
  static constexpr Disc kDisc1{"disc1", "VELMOR1", 0x11111111};
  static constexpr Disc kDisc2{"disc2", "VELMOR2", 0x22222222};
  static constexpr Disc kDisc3{"disc3", "VELMOR3", 0x33333333};
  static constexpr Disc kMusic{"music", "MUSIC", 0x44444444};

  // Puts the disc into the drive (an empty folder takes it out), as a
  // player would, and lets the file manager hear of it.
  void Insert(char drive, const Disc& disc) {
    // Locking is turned off only for the change itself and then set back to what it was, so the
    // test does not alter the setting the contents object sees.
    const int locking = fileSetMediaLocking(0);
    ASSERT_TRUE(
        hooks::ChangeDisc(drive, disc.folder[0] != '\0' ? folder_.Host(disc.folder) : "", disc.label, disc.serial));
    fileSetMediaLocking(locking);
    Pump();
  }
  // An empty folder makes Insert pass an empty host path, which leaves the drive with no medium.
  void Empty(char drive) { Insert(drive, Disc{"", "", 0}); }

  // Dispatches every queued message without waiting, so that media-change notices reach the file
  // manager before the next check.
  static void Pump() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
  }

  // Returns an empty string when the drive is unknown, holds no volume or its volume cannot be
  // read, so "" stands for an empty drive in the expected strings.
  static std::string LabelIn(std::int32_t drive) {
    DriveInfo info{};
    VolumeInfo volume{};
    if (fileGetDriveInfo(drive, &info) != 0 || info.volume == nullptr) return "";
    if (fileGetVolumeInfo(info.volume, &volume) != 0) return "";
    return volume.label;
  }

  // The first tracked disc with that number, or nullptr when none is tracked; it sees only discs
  // the contents object still keeps.
  const ContentsDisc* DiscNumbered(std::int16_t number) const {
    for (const auto& disc : contents_->Discs())
      if (disc->discNumber == number) return disc.get();
    return nullptr;
  }

  hooks::TempFolder folder_;
  std::unique_ptr<vorlak::EngineSession> session_;
  std::unique_ptr<ScriptedContents> contents_;
};

TEST_F(ContentsTest, ASetInTheProgramFolderOpensWithoutADiscAndClosesByItsOwnName) {
  const std::string name = "home";
  ASSERT_EQ(contents_->OpenSet(name.c_str()), 0);
  ASSERT_EQ(contents_->Sets().size(), 1u);
  // A null disc marks a set opened from the program folder, so no disc gains a use.
  EXPECT_EQ(contents_->Sets()[0]->Disc(), nullptr);
  for (const auto& disc : contents_->Discs()) EXPECT_EQ(disc->useCount, 0) << disc->label;
  EXPECT_TRUE(contents_->asked.empty());
  EXPECT_FALSE(contents_->FindFile("home.vlk").IsEmpty());
  // FindFile looks only in open sets: one.vlk lies on disc 1 in D:, but its set is not open.
  EXPECT_TRUE(contents_->FindFile("one.vlk").IsEmpty());

  // The same letters made apart from the name the set was opened with.
  const std::string spelledAlike = "home";
  // CloseSet matches the pointer, not the text: this call still returns 0 but leaves the set open.
  EXPECT_EQ(contents_->CloseSet(spelledAlike.c_str()), 0);
  EXPECT_EQ(contents_->Sets().size(), 1u);
  EXPECT_EQ(contents_->CloseSet(name.c_str()), 0);
  EXPECT_TRUE(contents_->Sets().empty());
}

// The program folder is looked in before the disc number is: a set whose
// files all lie there opens whatever its disc entry names, even a disc
// that is none or has no label.
TEST_F(ContentsTest, ASetInTheProgramFolderOpensWhateverDiscItNames) {
  // Disc 0 is none, disc 4's label is empty and disc 9 has no section, yet OpenSetFiles tries the
  // program folder before checking any of these.
  for (const char* set : {"homezero", "homeunlabelled", "homeundeclared"}) {
    SCOPED_TRACE(set);
    contents_->asked.clear();
    // Any request for a disc fails the test, for each set in turn.
    contents_->needDisc = [](std::int16_t) -> std::int16_t {
      ADD_FAILURE() << "asked for a disc";
      return 0;
    };
    ASSERT_EQ(contents_->OpenSet(set), 0);
    EXPECT_TRUE(contents_->asked.empty());
    ASSERT_EQ(contents_->Sets().size(), 1u);
    EXPECT_EQ(contents_->Sets()[0]->Disc(), nullptr);
    EXPECT_FALSE(contents_->FindFile("home.vlk").IsEmpty());
    EXPECT_EQ(contents_->CloseSet(set), 0);
    EXPECT_TRUE(contents_->Sets().empty());
  }
}

TEST_F(ContentsTest, ASetOnTheDiscInADriveOpensFromItAndCountsItsUse) {
  ASSERT_EQ(contents_->OpenSet("one"), 0);
  EXPECT_TRUE(contents_->asked.empty());
  const ContentsDisc* disc = DiscNumbered(1);
  ASSERT_NE(disc, nullptr);
  // Disc 1 sits in D: from the volume table, so it is tracked without being asked for.
  EXPECT_EQ(disc->drive, kDriveD);
  EXPECT_EQ(disc->label, "VELMOR1");
  EXPECT_EQ(disc->useCount, 1);
  EXPECT_EQ(contents_->Sets()[0]->Disc(), disc);
  EXPECT_FALSE(FindContentsFile("one.vlk").IsEmpty());
  // Name() is a copy of the text, not the pointer "one" was opened with, so the set stays open and
  // its disc keeps its use.
  EXPECT_EQ(CloseArchiveSet(contents_->Sets()[0]->Name().c_str()), 0) << "a separate text closes nothing";
  EXPECT_EQ(disc->useCount, 1);
}

TEST_F(ContentsTest, TheDiscIsAskedForAndTheSetOpensOnceItIsInserted) {
  // Answering 1 after putting disc 2 into E: lets OpenSetFiles scan the drives again and find both
  // files there.
  contents_->needDisc = [&](std::int16_t disc) {
    EXPECT_EQ(disc, 2);
    Insert('E', kDisc2);
    return std::int16_t{1};
  };
  ASSERT_EQ(contents_->OpenSet("two"), 0);
  EXPECT_EQ(contents_->asked, (std::vector<std::string>{"NeedDisc 2"}));
  const ContentsDisc* disc = DiscNumbered(2);
  ASSERT_NE(disc, nullptr);
  EXPECT_EQ(disc->drive, kDriveE);
  EXPECT_EQ(disc->useCount, 1);
  // Two archives, one for each of File_0 and File_1.
  EXPECT_EQ(contents_->Sets()[0]->Archives().size(), 2u);
}

TEST_F(ContentsTest, TheLeastRecentlyUsedIdleDiscIsEjectedBeforeAskingAndDiscsInUseNever) {
  // Disc 1 in use in D:, disc 2 seen in E: and idle.
  ASSERT_EQ(contents_->OpenSet("one"), 0);
  Insert('E', kDisc2);
  ASSERT_EQ(contents_->IsDiscMounted(2), 1);
  // Puts time between the moments kept as lastUse for disc 1 and disc 2.
  hooks::AdvanceClock(1000);

  std::vector<std::string> inDrivesWhenAsked;
  contents_->needDisc = [&](std::int16_t disc) {
    // Records what each drive held at the moment of each request, so the ejections made before it
    // show.
    inDrivesWhenAsked.push_back(LabelIn(kDriveD) + "|" + LabelIn(kDriveE));
    if (disc == 3) Insert('E', kDisc3);
    return static_cast<std::int16_t>(disc == 3 ? 1 : 0);
  };
  // Disc 2 is the only idle disc, so it is ejected from E: before disc 3 is asked for, giving
  // "VELMOR1|" below; disc 3 then goes into E:.
  ASSERT_EQ(contents_->OpenSet("three"), 0);
  // Both in use now: asking for disc 2 ejects nothing first.
  EXPECT_EQ(contents_->OpenSet("two"), AContents::kDiscRefused);
  // Second request: disc 1 and disc 3 both serve open sets, so both stay in their drives and the
  // refusal (answer 0) leads to ReportError 5, which the default script does not overrule.
  EXPECT_EQ(inDrivesWhenAsked, (std::vector<std::string>{"VELMOR1|", "VELMOR1|VELMOR3"}));
  EXPECT_EQ(contents_->asked, (std::vector<std::string>{"NeedDisc 3", "NeedDisc 2", "ReportError 5"}));
  EXPECT_EQ(DiscNumbered(2), nullptr) << "an ejected disc is forgotten";
}

TEST_F(ContentsTest, AnotherCdIsOfferedForEjectionBeforeTheDiscIsAskedFor) {
  // A CD with a label no disc section names; it is not a game disc.
  Insert('E', kMusic);
  // Answering 1 to kEjectOtherDiscs (code 4) has the music CD ejected, so E: is empty when disc 2
  // is asked for.
  contents_->reportError = [](std::int16_t code) {
    return static_cast<std::int16_t>(code == AContents::kEjectOtherDiscs ? 1 : 0);
  };
  std::string inEWhenAsked = "?";
  contents_->needDisc = [&](std::int16_t) {
    inEWhenAsked = LabelIn(kDriveE);
    Insert('E', kDisc2);
    return std::int16_t{1};
  };
  ASSERT_EQ(contents_->OpenSet("two"), 0);
  EXPECT_EQ(contents_->asked, (std::vector<std::string>{"ReportError 4", "NeedDisc 2"}));
  EXPECT_EQ(inEWhenAsked, "");
  // Disc 1 serves no open set here, yet it is a game disc and stays in D:.
  EXPECT_EQ(LabelIn(kDriveD), "VELMOR1") << "a game disc stays when another CD made room";
}

TEST_F(ContentsTest, ContentsThatCouldNeverBeSatisfiedEndWithAnErrorNotARequest) {
  struct Case {
    const char* set;
    std::int16_t code;
  };
  // unknown has no section at all, so reading its Disc entry fails; notarchive's file is found in
  // the program folder but does not open as an archive.
  for (const Case& c : {Case{"nofirst", AContents::kArchiveNotOpened}, Case{"wrongfiles", AContents::kArchiveNotOpened},
                        Case{"unlabelled", AContents::kNoDiscEntry}, Case{"nodisc", AContents::kNoDiscEntry},
                        Case{"notarchive", AContents::kArchiveNotOpened}, Case{"unknown", AContents::kNoDiscEntry}}) {
    contents_->asked.clear();
    test_support::ReportRecorder reports;
    contents_->needDisc = [](std::int16_t) -> std::int16_t {
      ADD_FAILURE() << "asked for a disc";
      return 0;
    };
    EXPECT_EQ(contents_->OpenSet(c.set), c.code) << c.set;
    // Exactly one error report with the case's code and no request for a disc, whichever path
    // ended the attempt.
    EXPECT_EQ(contents_->asked, (std::vector<std::string>{"ReportError " + std::to_string(c.code)})) << c.set;
    EXPECT_TRUE(contents_->Sets().empty()) << c.set;
  }
  // A failed open leaves no use counted on any disc.
  for (const auto& disc : contents_->Discs()) EXPECT_EQ(disc->useCount, 0) << disc->label;
}

TEST_F(ContentsTest, ARetryAfterAnErrorOpensTheSetOnceItsDiscIsThere) {
  int refusals = 0;
  contents_->needDisc = [&](std::int16_t) {
    // The first request is refused; the second inserts disc 2 and accepts.
    if (++refusals < 2) return std::int16_t{0};
    Insert('E', kDisc2);
    return std::int16_t{1};
  };
  // The player said no to quitting: the disc is asked for again.
  contents_->reportError = [](std::int16_t code) {
    // Answering 1 to kDiscRefused (code 5) keeps the game going, so OpenSetFiles loops and asks
    // again: "NeedDisc 2", "ReportError 5", "NeedDisc 2".
    return static_cast<std::int16_t>(code == AContents::kDiscRefused ? 1 : 0);
  };
  ASSERT_EQ(contents_->OpenSet("two"), 0);
  EXPECT_EQ(contents_->asked, (std::vector<std::string>{"NeedDisc 2", "ReportError 5", "NeedDisc 2"}));
}

TEST_F(ContentsTest, ADiscInUseTakenOutIsAskedForByItsNumber) {
  ASSERT_EQ(contents_->OpenSet("one"), 0);
  // With the disc of the open set in its drive, the check succeeds without any request.
  EXPECT_EQ(contents_->CheckDiscs(), 1);
  EXPECT_TRUE(contents_->asked.empty());

  Empty('D');
  contents_->needDisc = [&](std::int16_t disc) {
    EXPECT_EQ(disc, 1);
    Insert('D', kDisc1);
    return std::int16_t{1};
  };
  // Taking disc 1 out makes the check ask for it by its number; the script puts it back and
  // accepts.
  EXPECT_EQ(contents_->CheckDiscs(), 1);
  EXPECT_EQ(contents_->asked, (std::vector<std::string>{"NeedDisc 1"}));

  Empty('D');
  // With no script the request is not answered by an insertion, so the free function's check
  // through the same object fails.
  contents_->needDisc = {};
  EXPECT_EQ(CheckContentsMedia(), 0) << "refused";
}

TEST_F(ContentsTest, TheFileManagersRequestsAreAnswered) {
  ASSERT_EQ(contents_->OpenSet("one"), 0);
  const ContentsDisc* disc = DiscNumbered(1);
  ASSERT_NE(disc, nullptr);

  // The disc of an open set went missing: asked for, then the file
  // operation is tried again.
  Empty('D');
  contents_->needDisc = [&](std::int16_t) {
    Insert('D', kDisc1);
    return std::int16_t{1};
  };
  // Starts at 7 so that each call can be seen writing quit.
  std::int16_t quit = 7;
  VolumeRequest missing{kVolumeRequestMissingVolume, 1, kDriveD, disc->volume, nullptr};
  // The missing volume is disc 1's, used by set one: it is asked for and 1 is returned so the file
  // operation retries.
  EXPECT_EQ(contents_->HandleMediaChange(missing, &quit), 1);
  EXPECT_EQ(contents_->asked, (std::vector<std::string>{"NeedDisc 1"}));

  // A volume no open set uses, and the other kinds of request.
  contents_->asked.clear();
  VolumeRequest unknown{kVolumeRequestMissingVolume, 1, kDriveE, nullptr, nullptr};
  // No open set uses the volume: 0 and quit 0, with nothing asked or reported.
  EXPECT_EQ(contents_->HandleMediaChange(unknown, &quit), 0);
  EXPECT_EQ(quit, 0);
  EXPECT_EQ(contents_->HandleMediaChange(VolumeRequest{kVolumeRequestDriveLocked, 1, kDriveD, nullptr, nullptr}, &quit),
            0);
  // Kind 0 is reported (ReportVolumeError 0) and sets quit to 1.
  EXPECT_EQ(contents_->HandleMediaChange(VolumeRequest{0, 1, 0, nullptr, nullptr}, &quit), 0);
  EXPECT_EQ(quit, 1);
  // An unrecognised kind returns 1 and reports nothing, which is why only kinds 2 and 0 appear in
  // the list below.
  EXPECT_EQ(contents_->HandleMediaChange(VolumeRequest{9, 1, 0, nullptr, nullptr}, &quit), 1);
  EXPECT_EQ(contents_->asked, (std::vector<std::string>{"ReportVolumeError 2", "ReportVolumeError 0"}));
}

TEST_F(ContentsTest, OneContentsObjectAtATimeAndOnlyOverAContentsFile) {
  try {
    // A second object throws while the first still exists; the error is reported through the
    // first, as "ReportError 3".
    ScriptedContents second(FileSpec(folder_.Host("prog").c_str()));
    ADD_FAILURE() << "a second contents object";
  } catch (AContents::tError error) {
    EXPECT_EQ(error, AContents::kSecondContents);
  }
  EXPECT_EQ(contents_->asked, (std::vector<std::string>{"ReportError 3"}));
  contents_.reset();

  // With no contents object the free functions answer without one: kNoContents for open and close,
  // an empty spec for a search, 1 for the media check and 0 for a mounted disc.
  EXPECT_EQ(OpenArchiveSet("home"), kNoContents);
  EXPECT_EQ(CloseArchiveSet("home"), kNoContents);
  EXPECT_TRUE(FindContentsFile("home.vlk").IsEmpty());
  EXPECT_EQ(CheckContentsMedia(), 1);
  EXPECT_EQ(IsDiscMounted(1), 0);
  try {
    // A contents file that is missing throws kNoContentsFile and is not created.
    ScriptedContents missing(FileSpec(folder_.Host("prog").c_str()), "nothere.cfg");
    ADD_FAILURE() << "made without its file";
  } catch (AContents::tError error) {
    EXPECT_EQ(error, AContents::kNoContentsFile);
  }
  EXPECT_FALSE(std::filesystem::exists(folder_.Host("prog/nothere.cfg")));
}

// Each tick is 250 ms after the previous one; the first six ticks (1500 ms) never look for the
// disc, and waiting ends on the tick after the one that finds it.
TEST(DiscWaitTest, LooksForTheDiscAfterSixTicksAndEndsATickAfterFindingItOrItsTimeOut) {
  struct Case {
    const char* what;
    std::uint32_t timeoutMs;
    int mountedFromTick;  // 0: never
    int endsAtTick;       // 0: not within 40 ticks
  };
  // "there at once" is first looked for at tick 7 and ends at 8; a 5000 ms time-out is reached
  // after 20 ticks and ends at tick 21; a time-out of 0 never ends by itself.
  for (const Case& c : {Case{"never there", 0, 0, 0}, Case{"there at once", 0, 1, 8}, Case{"inserted later", 0, 12, 13},
                        Case{"time-out", 5000, 0, 21}, Case{"found before the time-out", 5000, 10, 11}}) {
    // Tick 2 already lies past the 32-bit wrap, so the waits are computed across it.
    const std::uint32_t start = 0xFFFFFF00u;  // across the clock's wrap
    DiscWait wait(start, c.timeoutMs);
    int endedAt = 0;
    int askedBeforeSeven = 0;
    for (int tick = 1; tick <= 40 && endedAt == 0; ++tick) {
      const bool ends = wait.Tick(start + 250u * static_cast<std::uint32_t>(tick), [&] {
        if (tick <= 6) ++askedBeforeSeven;
        return c.mountedFromTick != 0 && tick >= c.mountedFromTick;
      });
      if (ends) endedAt = tick;
    }
    EXPECT_EQ(endedAt, c.endsAtTick) << c.what;
    EXPECT_EQ(askedBeforeSeven, 0) << c.what;
  }
}

// ---- The game's contents object: its messages and the disc dialog ----

class RecordingOwner : public ContentsOwner {
 public:
  // Returned by SaveChangesIfNeeded; every call is recorded in calls with its argument.
  std::int16_t saveAnswer = 0;
  std::vector<std::string> calls;
  std::int16_t SaveChangesIfNeeded(std::int16_t ask) override {
    calls.push_back("Save " + std::to_string(ask));
    return saveAnswer;
  }
  void ShutDown() override { calls.push_back("ShutDown"); }
};

// Runs VelmorFileMgr, the game's contents object, with message boxes answered by the test hooks.
class VelmorFileMgrTest : public ContentsTest {
 protected:
  void SetUp() override {
    ContentsTest::SetUp();
    // Only one contents object may exist, so the base fixture's is dropped before the manager is
    // made.
    contents_.reset();
    SetGameStringsFile(FileSpec(folder_.Host("prog/velmor.ini").c_str()));
    manager_ = std::make_unique<VelmorFileMgr>(FileSpec(folder_.Host("prog").c_str()), &owner_);
    hooks::ClearMessageBoxesShown();
  }
  void TearDown() override {
    manager_.reset();
    ClearGameStringsFile();
    hooks::SetMessageBoxAnswer(0);
    hooks::ClearMessageBoxesShown();
    ContentsTest::TearDown();
  }

  std::vector<std::string> BoxesShown() const {
    std::vector<std::string> texts;
    for (const auto& box : hooks::MessageBoxesShown()) texts.push_back(box.text);
    return texts;
  }

  // While the disc dialog waits: its text, then disc 2 goes into E:.
  static void InsertDiscTwoLater() {
    gDialogText.clear();
    // Fires 300 ms later from the dialog's own message loop, reads its text, then puts disc 2 into
    // E: as a player would.
    SetTimer(nullptr, 0, 300, [](HWND, UINT, UINT_PTR id, DWORD) {
      KillTimer(nullptr, id);
      char text[128] = "";
      GetDlgItemTextA(GetActiveWindow(), kMessageTextItem, text, sizeof text);
      gDialogText = text;
      hooks::ChangeDisc('E', gDiscTwoFolder, "VELMOR2", 0x22222222);
    });
  }

  static inline std::string gDialogText;
  static inline std::string gDiscTwoFolder;
  RecordingOwner owner_;
  std::unique_ptr<VelmorFileMgr> manager_;
};

TEST_F(VelmorFileMgrTest, TheDiscRequestClosesByItselfOnceTheDiscIsInAndTheSetOpens) {
  // The dialog's 250 ms timer runs on the real clock.
  hooks::UseRealClock();
  gDiscTwoFolder = folder_.Host("disc2");
  InsertDiscTwoLater();
  // Returns once the dialog sees disc 2 in E: and closes by itself; no message box is shown.
  ASSERT_EQ(manager_->OpenSet("two"), 0);
  EXPECT_EQ(gDialogText, "Please insert disc 2.");
  ASSERT_EQ(manager_->Sets().size(), 1u);
  ASSERT_NE(manager_->Sets()[0]->Disc(), nullptr);
  EXPECT_EQ(manager_->Sets()[0]->Disc()->drive, kDriveE);
  EXPECT_TRUE(BoxesShown().empty());
}

// OpenSet runs on a cooperative thread while the main thread pumps messages; the disc dialog is
// still shown and closed.
TEST_F(VelmorFileMgrTest, AScriptOnACooperativeThreadHasTheMainThreadAskForTheDisc) {
  hooks::UseRealClock();
  gDiscTwoFolder = folder_.Host("disc2");
  InsertDiscTwoLater();
  struct Run {
    VelmorFileMgr* manager;
    std::int16_t result = -1;
    bool done = false;
  } run{manager_.get()};
  OsThread* thread = osCreateThread(
      [](void* data) {
        auto* self = static_cast<Run*>(data);
        self->result = self->manager->OpenSet("two");
        self->done = true;
      },
      &run, 0, 1);
  ASSERT_NE(thread, nullptr);
  ASSERT_EQ(osResumeThread(thread), 0);
  // The main thread's message loop, as the program's run loop is.
  while (!run.done) {
    Pump();
    osSleep(5);
  }
  osWaitForObject(thread, -1);
  osDeleteObject(thread);
  EXPECT_EQ(run.result, 0);
  EXPECT_EQ(gDialogText, "Please insert disc 2.");
}

TEST_F(VelmorFileMgrTest, ErrorsAreToldAndEndTheGameWhereItCannotGoOn) {
  struct Case {
    std::int16_t code;
    bool prompts;
    int boxAnswer;
    std::int16_t saveAnswer;
    std::int16_t expected;
    std::vector<std::string> boxes;
    std::vector<std::string> calls;
  };
  // Code 4 returns 1 only on Yes. For code 5, No keeps the game (1), Yes saves with 1 and shuts
  // down only when the save answer is 7; without prompts it returns 0 silently. Codes 6 and
  // kMissingVitalFiles show the same text and shut down even without prompts. Code 7 shuts down
  // only with prompts. Code 3 shows nothing.
  const std::vector<Case> cases = {
      {4, true, IDYES, 0, 1, {"Eject the other CDs?"}, {}},
      {4, true, IDNO, 0, 0, {"Eject the other CDs?"}, {}},
      {5, true, IDNO, 0, 1, {"Quit the game?"}, {}},
      {5, true, IDYES, 2, 1, {"Quit the game?"}, {"Save 1"}},
      {5, true, IDYES, 7, 0, {"Quit the game?"}, {"Save 1", "ShutDown"}},
      {5, false, IDYES, 0, 0, {}, {}},
      {6, true, IDOK, 0, 0, {"Files are missing."}, {"Save 0", "ShutDown"}},
      {AContents::kMissingVitalFiles, false, IDOK, 0, 0, {"Files are missing."}, {"Save 0", "ShutDown"}},
      {7, true, IDOK, 0, 0, {"The data cannot be read; the game ends."}, {"Save 0", "ShutDown"}},
      {7, false, IDOK, 0, 0, {"The data cannot be read."}, {}},
      {3, true, IDOK, 0, 0, {}, {}},
  };
  for (const Case& c : cases) {
    hooks::ClearMessageBoxesShown();
    hooks::SetMessageBoxAnswer(c.boxAnswer);
    owner_.calls.clear();
    owner_.saveAnswer = c.saveAnswer;
    manager_->SetPromptsEnabled(c.prompts ? 1 : 0);
    const std::string what = "code " + std::to_string(c.code) + (c.prompts ? "" : " without prompts");
    EXPECT_EQ(manager_->ReportError(c.code), c.expected) << what;
    EXPECT_EQ(BoxesShown(), c.boxes) << what;
    EXPECT_EQ(owner_.calls, c.calls) << what;
  }

  // Starts at 5 so each call can be seen writing quit: only kind 0 (fatal) sets it to 1, kinds 1
  // and 3 show nothing, and every kind here returns 0.
  std::int16_t quit = 5;
  for (const auto& [kind, text, quits] :
       std::vector<std::tuple<std::int32_t, std::string, std::int16_t>>{{0, "Fatal.", 1},
                                                                        {1, "", 0},
                                                                        {2, "The drive is locked.", 0},
                                                                        {3, "", 0},
                                                                        {4, "The disc is write-protected.", 0}}) {
    hooks::ClearMessageBoxesShown();
    EXPECT_EQ(manager_->ReportVolumeError(VolumeRequest{kind, 1, 0, nullptr, nullptr}, &quit), 0);
    EXPECT_EQ(quit, quits) << kind;
    EXPECT_EQ(BoxesShown(), text.empty() ? std::vector<std::string>{} : std::vector<std::string>{text}) << kind;
  }
}

}  // namespace
}  // namespace game
