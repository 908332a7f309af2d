// TPController: a page controller. It opens a resource archive, shows a
// dialog page built from it, and brings that page onto the screen and off
// it with a transition. The main controller switches between them; at most
// one is current.
#pragma once

#include <cstdint>

#include <string>

#include "app/event_codes.h"
#include "entity/entity.h"
#include "gfx/rect.h"
#include "res/res.h"

class TMController;
class TPage;

inline constexpr std::int16_t kEntityTypePageController = 21;
// Options bit: open the archive for writing too.
inline constexpr std::int16_t kPControllerReadWrite = 0x1;

// The transitions a page controller's page comes in and goes out with.
enum PageTransition : std::int16_t {
  kTransitionFade = 0,        // invalidate, merge the palettes, fade to them
  kTransitionInvalidate = 1,  // invalidate only
  kTransitionWipeColour = 2,  // wipe with the fade colour
  kTransitionWipePage = 3,    // set the palette at once, wipe the page in
  kTransitionSetPalette = 4,  // invalidate, merge, set the palette at once
  kTransitionRedrawSet = 5,   // invalidate everything, merge, set at once
  kTransitionMergeRange = 6,  // merge into the window palette, invalidate
};

// What a dialog entity found in a page controller's archive offers: it
// takes its page, says whether it was built whole, and is activated.
class TPageDialog {
 public:
  virtual void SetDialogPage(TPage* page) = 0;
  // 1 when the dialog could not be built.
  virtual std::int16_t CheckComplete() = 0;
  virtual void Activate(std::int16_t on) = 0;

 protected:
  ~TPageDialog() = default;
};

class TPController : public TEntity {
 public:
  // The id is the entity's and the archive's; path null or "" for none.
  TPController(std::int32_t id, const char* path, std::int16_t dialogId, std::int16_t options, std::int32_t owner);
  // Deletes its children, the dialog page MakeDialog made for it, and
  // closes its archive.
  ~TPController() override;

  // Mouse presses, releases and double clicks go on to the parent and are
  // handled; 122 keeps the short parameter; the rest go on to the parent
  // and are not handled.
  std::int16_t HandleMessage(TMessage* message) override;
  using TEntity::Init;
  // Attaches to the parent and, with an id and a dialog id, opens the
  // archive. 1 on failure.
  virtual std::int16_t Init(TEntity* parent);
  // Opens the archive (read-only unless the options ask for writing) and
  // makes it current; with preload, reads every resource in. 1 when the
  // archive did not open.
  virtual std::int16_t OpenArchive(TEntity* parent, std::int32_t id, const char* path, std::int16_t dialogId,
                                   std::int16_t options, std::int16_t preload);
  // Opens the archive (or initialises the given page controller) under
  // this one, finds the dialog entity, builds its page on the frame window
  // and brings it in. A given page controller is taken over. The page
  // controller (without a page when it holds no such dialog entity), a
  // child of this one that deletes the dialog's page with itself; or null
  // when the archive, the given controller's Init or the dialog failed,
  // with everything made and the given controller freed.
  virtual TPController* MakeDialog(std::int32_t archiveId, const char* archivePath, std::int16_t archiveDialogId,
                                   std::int32_t dialogEntityId, std::int16_t transition, TPController* controller,
                                   std::int16_t activate, const Point* placement, std::int16_t depth,
                                   std::int16_t steps, std::int16_t portDepth);
  // Brings the page onto the screen; the result of posting event 146 to
  // itself, or the first failure on the way.
  virtual std::int16_t TransitionIn(std::int16_t kind, std::int16_t steps);
  virtual void TransitionOut(std::int16_t kind, std::int16_t steps);
  // Reads every resource of the archive in.
  void Preload();

  TPage* GetControllerPage() const { return page_; }
  void SetControllerPage(TPage* page) { page_ = page; }
  ResArchive GetArchive() const { return archive_; }
  std::int16_t GetDialogId() const { return dialogId_; }

 private:
  // The main controller it belongs to (its parent, else the program's).
  TMController* MainController() const;
  void CloseArchive();
  void DeleteDialogPage();

  TPage* page_ = nullptr;
  // The page MakeDialog made for this controller's dialog.
  TPage* dialogPage_ = nullptr;
  ResArchive archive_ = 0;
  std::string path_;
  std::int16_t options_ = 0;
  std::int16_t dialogId_ = 0;
  std::int32_t owner_ = 0;
};
