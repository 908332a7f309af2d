// The main controller's factory, events and page-controller switches, on a
// program started as far as its frame window.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/frame_window_test_support.h"
#include "controllers/main_controller.h"
#include "controllers/page_controller.h"
#include "file/file.h"
#include "items/items_test_support.h"
#include "lists/lists.h"
#include "messages/message_queue.h"
#include "pages/page.h"
#include "platform/testing/desktop.h"
#include "platform/testing/files.h"
#include "platform/testing/temp_folder.h"
#include "support/debug_log.h"
#include "timed/timer.h"
#include "window/window.h"

namespace {

namespace hooks = platform::test_hooks;
using framework::test_support::SolidItem;

constexpr std::uint32_t kRed = 0xFF0000;

// A page controller without an archive whose Init answers as told, and
// which says when it is deleted.
class ProbePController : public TPController {
 public:
  ProbePController(std::vector<std::string>* log, std::string name, std::int16_t initResult = 0)
      : TPController(0, nullptr, 0, 0, 0), log_(log), name_(std::move(name)), initResult_(initResult) {}
  ~ProbePController() override { log_->push_back("deleted " + name_); }
  std::int16_t Init(TEntity* parent) override {
    log_->push_back("init " + name_);
    if (TPController::Init(parent) != 0) return 1;
    return initResult_;
  }
  std::int16_t TransitionIn(std::int16_t kind, std::int16_t steps) override {
    log_->push_back("in " + name_ + " " + std::to_string(kind) + "/" + std::to_string(steps));
    return TPController::TransitionIn(kind, steps);
  }
  void TransitionOut(std::int16_t kind, std::int16_t steps) override {
    log_->push_back("out " + name_ + " " + std::to_string(kind) + "/" + std::to_string(steps));
    TPController::TransitionOut(kind, steps);
  }

 private:
  std::vector<std::string>* log_;
  std::string name_;
  std::int16_t initResult_;
};

class ControllersTest : public framework::test_support::FrameWindowTest {
 protected:
  void SetUp() override {
    FrameWindowTest::SetUp();
    window_ = application_->GetMainWindow();
    page_ = controller_->MakePage(&kPageRect, window_, 0);
    ASSERT_NE(page_, nullptr);
  }

  static constexpr Rect kPageRect{100, 50, 300, 150};
  TWindow* window_ = nullptr;
  TPage* page_ = nullptr;
  std::vector<std::string> events_;
};

TEST_F(ControllersTest, TheFactoryMakesTheFrameworkClassesByTypeCode) {
  struct Case {
    std::int16_t type;
    bool made;
  };
  const Case cases[] = {{0, true},  {1, true},  {2, false}, {3, true},  {4, true},  {5, false},
                        {6, true},  {7, false}, {9, false}, {21, true}, {22, true}, {23, false}};
  for (const Case& c : cases) {
    TEntity* made = controller_->CreateEntity(c.type, "AnyClass");
    EXPECT_EQ(made != nullptr, c.made) << c.type;
    if (made == nullptr) continue;
    EXPECT_EQ(made->GetType(), c.type) << c.type;
    if (c.type == 4) {
      EXPECT_EQ(dynamic_cast<TWindowItem*>(made)->GetCommand(), kPageCommand);
    }
    delete made;
  }
}

TEST_F(ControllersTest, StoredValueAndQuitEventsAreHandledAndOthersPassOn) {
  TMessage message;
  message.code = kEventStoreValue;
  message.shortParameter = 5;
  EXPECT_EQ(controller_->HandleMessage(&message), 0);
  EXPECT_EQ(controller_->GetStoredValue(), 5);
  message.code = 150;
  EXPECT_EQ(controller_->HandleMessage(&message), 1);
  // With no pending page controller, 121 changes nothing and is handled.
  message.code = kEventReplaceController;
  EXPECT_EQ(controller_->HandleMessage(&message), 0);
  EXPECT_EQ(controller_->GetCurrentPController(), nullptr);
}

TEST_F(ControllersTest, AMadePageIsCurrentUntilItIsDeleted) {
  EXPECT_EQ(controller_->GetCurrentPage(), page_);
  delete page_;
  EXPECT_EQ(controller_->GetCurrentPage(), nullptr);
}

TEST_F(ControllersTest, EventReplaceControllerSwitchesToThePendingOneWithTransitions) {
  auto* first = new ProbePController(&events_, "first");
  controller_->SetPendingPController(first);
  TMessage replace;
  replace.code = kEventReplaceController;
  EXPECT_EQ(controller_->HandleMessage(&replace), 0);
  EXPECT_EQ(controller_->GetCurrentPController(), first);
  EXPECT_EQ(controller_->GetPendingPController(), nullptr);
  EXPECT_EQ(first->GetControllerPage(), page_);
  EXPECT_EQ(first->GetParent(), controller_.get());

  auto* second = new ProbePController(&events_, "second");
  controller_->SetPendingPController(second);
  EXPECT_EQ(controller_->HandleMessage(&replace), 0);
  EXPECT_EQ(controller_->GetCurrentPController(), second);
  EXPECT_EQ(events_, (std::vector<std::string>{"init first", "in first 0/2", "out first 0/2", "deleted first",
                                               "init second", "in second 0/2"}));
}

TEST_F(ControllersTest, NoPageControllerStaysCurrentOnceDeleted) {
  struct Case {
    const char* what;
    bool newOne;
    std::int16_t newInit;
    bool page;
    std::int16_t result;
    std::vector<std::string> events;
  };
  const Case cases[] = {
      {"no new one", false, 0, true, 0, {"out old 1/2", "deleted old"}},
      {"the new one fails its Init", true, 1, true, 1,
       {"out old 1/2", "deleted old", "init new", "deleted new"}},
      {"no page for the new one", true, 0, false, 1, {"out old 1/2", "deleted old", "deleted new"}},
  };
  for (const Case& c : cases) {
    events_.clear();
    auto* old = new ProbePController(&events_, "old");
    ASSERT_EQ(controller_->SwitchPController(nullptr, old, page_, 1, 1), 0) << c.what;
    ASSERT_EQ(controller_->GetCurrentPController(), old);
    events_.clear();
    TPController* fresh = c.newOne ? new ProbePController(&events_, "new", c.newInit) : nullptr;
    if (!c.page) controller_->SetCurrentPage(nullptr);
    EXPECT_EQ(controller_->SwitchPController(old, fresh, c.page ? page_ : nullptr, 1, 1), c.result) << c.what;
    EXPECT_EQ(controller_->GetCurrentPController(), nullptr) << c.what;
    EXPECT_EQ(events_, c.events) << c.what;
    // The next replace event finds nothing freed to switch from.
    TMessage replace;
    replace.code = kEventReplaceController;
    EXPECT_EQ(controller_->HandleMessage(&replace), 0) << c.what;
    controller_->SetCurrentPage(page_);
  }
}

TEST_F(ControllersTest, ASwitchThatPausesTheTimerResumesItOnEveryWayOut) {
  controller_->SetPauseTimer(true);
  ASSERT_FALSE(gTimer->IsPaused());
  auto* failing = new ProbePController(&events_, "failing", 1);
  EXPECT_EQ(controller_->SwitchPController(nullptr, failing, page_, 1, 1), 1);
  EXPECT_FALSE(gTimer->IsPaused());
  EXPECT_EQ(controller_->SwitchPController(nullptr, nullptr, page_, 1, 1), 0);
  EXPECT_FALSE(gTimer->IsPaused());
  auto* working = new ProbePController(&events_, "working");
  EXPECT_EQ(controller_->SwitchPController(nullptr, working, page_, 1, 1), 0);
  EXPECT_FALSE(gTimer->IsPaused());
  EXPECT_EQ(controller_->GetCurrentPController(), working);
}

TEST_F(ControllersTest, APageComesInDrawnAndGoesOutWipedWithTheFadeColour) {
  auto* item = new SolidItem(page_, 1, Rect{0, 0, 200, 100}, kRed, 100);
  item->SetPage(page_, 1);
  auto* shown = new ProbePController(&events_, "shown");
  ASSERT_EQ(controller_->SwitchPController(nullptr, shown, page_, kTransitionInvalidate, 0), 0);
  Drain();
  gMessageQueue->DispatchAll();
  EXPECT_EQ(Shown(150, 100), kRed);
  EXPECT_EQ(Shown(50, 20), 0u);
  // Event 146 went to the page controller, which passed it to its parent.
  const bool announced = std::any_of(controller_->messages.begin(), controller_->messages.end(),
                                     [](const TMessage& m) { return m.code == kEventPageShown; });
  EXPECT_TRUE(announced);

  // Leaving with a wipe paints the window in the fade colour, black.
  controller_->SetFadeSteps(3);
  EXPECT_EQ(controller_->SwitchPController(shown, nullptr, page_, 0, kTransitionWipeColour), 0);
  Drain();
  EXPECT_EQ(Shown(150, 100), 0u);
}

}  // namespace

namespace {

// A dialog entity as MakeDialog finds it in a page controller: it takes its
// page, answers its completion check as told and remembers its activation.
class ProbeDialog : public TVisibleEntity, public TPageDialog {
 public:
  ProbeDialog(TEntity* parent, std::int32_t id, std::int16_t incomplete)
      : TVisibleEntity(parent), incomplete_(incomplete) {
    SetId(id);
    const Rect bounds{0, 0, 120, 60};
    SetBounds(&bounds);
  }
  void SetDialogPage(TPage* page) override { dialogPage = page; }
  std::int16_t CheckComplete() override { return incomplete_; }
  void Activate(std::int16_t on) override { activated = on; }

  TPage* dialogPage = nullptr;
  std::int16_t activated = 0;

 private:
  std::int16_t incomplete_;
};

constexpr std::int32_t kDialogId = 4711;

std::uint32_t ChildCount(TEntity* entity) {
  return entity->GetChildren() != nullptr ? entity->GetChildren()->Count() : 0;
}

// Every way through MakeDialog: what it returns, and that what it made or
// was given is freed or owned (the sanitizer's leak check sees the rest).
TEST_F(ControllersTest, MakeDialogFreesWhatItMadeOnEveryFailureAndItsPageGoesWithItsController) {
  TPController caller(0, nullptr, 0, 0, 0);
  ASSERT_EQ(caller.Init(controller_.get()), 0);
  const std::uint32_t before = ChildCount(&caller);
  const std::uint32_t pagesBefore = ChildCount(window_);
  auto make = [&](TPController* given) {
    return caller.MakeDialog(1, "NOSUCH.VLK", 1000, kDialogId, kTransitionInvalidate, given, 1, nullptr, 0, 1, 0);
  };

  // The archive does not open.
  EXPECT_EQ(make(nullptr), nullptr);
  EXPECT_EQ(ChildCount(&caller), before);

  // A given controller whose Init fails is taken over and freed.
  EXPECT_EQ(make(new ProbePController(&events_, "refusing", 1)), nullptr);
  EXPECT_EQ(events_, (std::vector<std::string>{"init refusing", "deleted refusing"}));
  EXPECT_EQ(ChildCount(&caller), before);
  events_.clear();

  // No such dialog entity: the controller comes back without a page.
  TPController* plain = make(new ProbePController(&events_, "plain"));
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->GetParent(), &caller);
  EXPECT_EQ(plain->GetControllerPage(), nullptr);
  delete plain;
  EXPECT_EQ(ChildCount(&caller), before);

  // The dialog was not built whole: the controller, the dialog and the
  // page go.
  auto* broken = new ProbePController(&events_, "broken");
  new ProbeDialog(broken, kDialogId, 1);
  EXPECT_EQ(make(broken), nullptr);
  EXPECT_EQ(ChildCount(&caller), before);
  EXPECT_EQ(ChildCount(window_), pagesBefore);

  // Built: the dialog has its page, centred in the window, and is active;
  // the page goes with the controller.
  auto* given = new ProbePController(&events_, "dialog");
  auto* dialog = new ProbeDialog(given, kDialogId, 0);
  TPController* made = make(given);
  ASSERT_EQ(made, given);
  ASSERT_NE(made->GetControllerPage(), nullptr);
  EXPECT_EQ(dialog->dialogPage, made->GetControllerPage());
  EXPECT_EQ(dialog->activated, 1);
  EXPECT_EQ(made->GetControllerPage()->GetParent(), window_);
  EXPECT_EQ(ChildCount(window_), pagesBefore + 1);
  EXPECT_EQ(ChildCount(&caller), before + 1);
  delete made;
  EXPECT_EQ(ChildCount(&caller), before);
  EXPECT_EQ(ChildCount(window_), pagesBefore);

  // Its page deleted first (as the window deletes its pages), the
  // controller does not delete it again.
  auto* orphaned = new ProbePController(&events_, "orphaned");
  new ProbeDialog(orphaned, kDialogId, 0);
  ASSERT_EQ(make(orphaned), orphaned);
  delete orphaned->GetControllerPage();
  delete orphaned;
  EXPECT_EQ(ChildCount(window_), pagesBefore);

  // Made again, it goes with the caller, and its page with it; when the
  // window went first, its page is not deleted twice.
  auto* kept = new ProbePController(&events_, "kept");
  new ProbeDialog(kept, kDialogId, 0);
  ASSERT_EQ(make(kept), kept);
}

// The debug log on a RAM disk, for what the controllers do with it.
class ControllerLogTest : public framework::test_support::FrameWindowTest, protected platform::test_hooks::TempFolder {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(Host("ram"));
    WriteHost("volumes.ini", "[C]\nFolder=/\nKind=fixed\n[R]\nKind=ramdisk\nFolder=" + Host("ram") + "\n");
    platform::test_hooks::UseVolumeTable(Host("volumes.ini"));
    FrameWindowTest::SetUp();
    ASSERT_EQ(fileSetCurrentDirectory(FileSpec("R:\\")), 0);
  }
  void TearDown() override {
    LogClose();
    FrameWindowTest::TearDown();
    platform::test_hooks::UseVolumeTable("");
  }
};

TEST_F(ControllerLogTest, OnlyTheProgramsOwnControllerTakesTheTargetsAndTheLogWithIt) {
  LogWrite("before");
  // A main controller an object tree made, deleted with what holds it.
  TEntity* loaded = controller_->CreateEntity(kEntityTypeMainController, nullptr);
  ASSERT_NE(loaded, nullptr);
  ASSERT_EQ(controller_->AttachEntity(loaded), 0);
  delete loaded;
  EXPECT_EQ(application_->GetKeyTarget(), controller_.get());
  EXPECT_EQ(application_->GetMenuTarget(), controller_.get());
  EXPECT_EQ(application_->GetController(), controller_.get());
  EXPECT_EQ(gController, controller_.get());
  LogWrite("after");

  controller_.reset();
  EXPECT_EQ(application_->GetKeyTarget(), nullptr);
  EXPECT_EQ(application_->GetMenuTarget(), nullptr);
  EXPECT_EQ(application_->GetController(), nullptr);
  // Closed as the program's controller went: the log holds both lines.
  EXPECT_EQ(ReadHost("ram/vfLog.log"), "before\r\nafter\r\n");
}

}  // namespace
