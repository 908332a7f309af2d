/*
 * Implements a page controller entity that owns a resource archive and, through MakeDialog, a page
 * for a dialog entity found in that archive. Init or OpenArchive attaches the controller to its
 * parent and opens the archive, read-only unless kPControllerReadWrite is set. The archive is made
 * current and can optionally have every resource preloaded. MakeDialog opens or initialises a
 * child controller, finds the dialog entity, builds a TPage on the main window, places it and runs
 * TransitionIn. The destructor removes children, then the dialog page, then the archive.
 */
#include "controllers/page_controller.h"

#include <utility>

#include "app/application.h"
#include "app/event_codes.h"
#include "controllers/main_controller.h"
#include "items/visible_entity.h"
#include "lists/lists.h"
#include "messages/message_queue.h"
#include "pages/page.h"
#include "support/report_error.h"
#include "window/window.h"

TPController::TPController(std::int32_t id, const char* path, std::int16_t dialogId, std::int16_t options,
                           std::int32_t owner)
    : path_(path != nullptr ? path : ""), options_(options), dialogId_(dialogId), owner_(owner) {
  // type_ and id_ belong to TEntity, so they are assigned here rather than in the initialiser
  // list.
  type_ = kEntityTypePageController;
  id_ = id;
}

TPController::~TPController() {
  DeleteChildren();
  // DeleteDialogPage looks the page up in the application tree first, so a page already freed with
  // the children or the window is not deleted again.
  DeleteDialogPage();
  CloseArchive();
}

namespace {

// Whether the entity is still in the tree below root: compared by address,
// so an entity deleted meanwhile is never looked at.
bool IsInTree(TEntity* root, const TEntity* entity) {
  if (root == entity) return true;
  TList* children = root->GetChildren();
  // Depth-first recursion; a leaf's null child list ends the loop at once.
  for (std::uint32_t i = 0; children != nullptr && i < children->Count(); ++i) {
    if (IsInTree(ListPointer<TEntity>(children->GetAt(i)), entity)) return true;
  }
  return false;
}

}  // namespace

void TPController::DeleteDialogPage() {
  // Clearing dialogPage_ before deleting makes a second call return at once.
  TPage* page = std::exchange(dialogPage_, nullptr);
  if (page == nullptr) return;
  // MakeDialog sets page_ to the same page, so it is cleared too rather than left pointing at
  // freed memory.
  if (page_ == page) page_ = nullptr;
  // The page lives in the frame window's tree, which may have deleted it
  // already (the window goes before the controllers at the end).
  if (TApplication* application = TApplication::Get(); application != nullptr && IsInTree(application, page)) {
    delete page;
  }
}

void TPController::CloseArchive() {
  // archive_ 0 means no archive; resetting it keeps the destructor and a later OpenArchive from
  // closing it twice.
  if (archive_ != 0) resCloseArchive(archive_, 0, 1);
  archive_ = 0;
}

TMController* TPController::MainController() const {
  // Falls back to gController when the parent is not a main controller; that may be null too, and
  // Transition then uses defaults.
  if (auto* parent = dynamic_cast<TMController*>(parent_)) return parent;
  return gController;
}

std::int16_t TPController::HandleMessage(TMessage* message) {
  // The store event is consumed here and never forwarded.
  if (message->code == kEventStoreValue) {
    storedValue_ = message->shortParameter;
    return 0;
  }
  // Every other message goes to the parent when there is one and a queue exists; the result only
  // reports handling: 0 for the three mouse events, 1 for the rest.
  if (parent_ != nullptr && gMessageQueue != nullptr) gMessageQueue->Forward(this, parent_, message);
  switch (message->code) {
    case kEventMouseDown:
    case kEventMouseUp:
    case kEventMouseDoubleClick:
      return 0;
    default:
      return 1;
  }
}

std::int16_t TPController::Init(TEntity* parent) {
  if (TEntity::Init(parent, id_) != 0) return 1;
  if (id_ != 0 && dialogId_ != 0) {
    // owner_ is narrowed to int16 and becomes OpenArchive's preload flag. OpenArchive calls
    // TEntity::Init again, and AttachEntity returns early when this is already the parent.
    return OpenArchive(parent, id_, path_.c_str(), dialogId_, options_, static_cast<std::int16_t>(owner_));
  }
  return 0;
}

std::int16_t TPController::OpenArchive(TEntity* parent, std::int32_t id, const char* path, std::int16_t dialogId,
                                       std::int16_t options, std::int16_t preload) {
  if (TEntity::Init(parent, id) != 0) return 1;
  // Called from Init, path is path_'s own buffer; the pointer comparison avoids assigning the
  // string from itself.
  if (path != path_.c_str()) path_ = path != nullptr ? path : "";
  dialogId_ = dialogId;
  options_ = options;
  // A second open gives up the archive held before.
  CloseArchive();
  const FileSpec spec(path_.c_str());
  // An empty spec leaves archive_ 0, so the call fails with 1. Options 0x3 include the read-write
  // bit and pass 0; options 0x2 pass 1.
  archive_ = spec.IsEmpty() ? 0 : resOpenArchive(spec, (options & kPControllerReadWrite) != 0 ? 0 : 1);
  if (archive_ == 0) return 1;
  resSetCurrentArchive(archive_);
  // Preload runs only once the archive is open and current.
  if (preload != 0) Preload();
  return 0;
}

namespace {

// Completion callback for the async loads; the result is ignored.
void PreloadDone(int, ResRef, std::uintptr_t*) {}

// Queues an async load for one resource id and returns 0 for each entry.
int PreloadId(ResArchive archive, const ResIdEntry* entry, void*) {
  resLoadAsync(ResRefOf(archive, entry->fileIndex), PreloadDone, 0);
  return 0;
}

// For one resource type, enumerates its ids through PreloadId.
int PreloadType(ResArchive archive, const ResTypeEntry* entry, void*) {
  resEnumIds(archive, entry->type, PreloadId, nullptr);
  return 0;
}

}  // namespace

void TPController::Preload() {
  // Without an open archive there is nothing to read.
  if (archive_ == 0) return;
  resEnumTypes(archive_, PreloadType, nullptr);
  // -1 serves every queued read to the end on this thread.
  resServiceRequests(-1);
}

TPController* TPController::MakeDialog(std::int32_t archiveId, const char* archivePath, std::int16_t archiveDialogId,
                                       std::int32_t dialogEntityId, std::int16_t transition,
                                       TPController* controller, std::int16_t activate, const Point* placement,
                                       std::int16_t depth, std::int16_t steps, std::int16_t portDepth) {
  constexpr const char* kPlace = "TPController::MakeDialog";
  // A fresh controller has id 0 and no path; OpenArchive attaches it under this one with
  // archiveId, options 0 (read-only) and no preload.
  if (controller == nullptr) {
    controller = new TPController(0, nullptr, 0, 0, 0);
    if (controller->OpenArchive(this, archiveId, archivePath, archiveDialogId, 0, 0) != 0) {
      delete controller;
      return nullptr;
    }
  } else if (controller->Init(this) != 0) {
    delete controller;
    return nullptr;
  }
  // Type 0 matches any entity type, searched only within the new controller's subtree.
  TEntity* found = controller->FindById(dialogEntityId, 0);
  auto* dialog = dynamic_cast<TPageDialog*>(found);
  auto* shape = dynamic_cast<TVisibleEntity*>(found);
  // The entity must be both a TPageDialog and a visible entity, whose bounds size the page;
  // otherwise the controller is returned with its archive open but no page.
  if (dialog == nullptr || shape == nullptr) return controller;

  TWindow* window = MainWindow();
  auto* page = new TPage(this, this);
  if (window == nullptr || page->Init(window, shape->GetBounds(), portDepth) != 0) {
    ReportError(kPlace, 0, 0, "Dialog creation");
    delete page;
    delete controller;
    return nullptr;
  }
  dialog->SetDialogPage(page);
  // The page is limited to the window's bounds before the offset or centring places it.
  page->SetLimit(window->GetBounds());
  if (placement != nullptr) {
    std::int16_t dx = placement->x;
    std::int16_t dy = placement->y;
    // Offset takes pointers, so the placement is copied into locals.
    page->Offset(&dx, &dy);
  } else {
    page->CenterIn(1, 1);
  }
  page->SetDepth(depth, 0, 0);
  // page_ is what TransitionIn shows; dialogPage_ is what the destructor deletes; both name the
  // same page.
  controller->SetControllerPage(page);
  controller->dialogPage_ = page;
  controller->TransitionIn(transition, steps);
  if (dialog->CheckComplete() == 1) {
    ReportError(kPlace, 0, 0, "Dialog creation");
    // The controller takes its dialog and the dialog's page with it.
    delete controller;
    return nullptr;
  }
  // Activation comes only after CheckComplete has accepted the dialog.
  if (activate != 0) dialog->Activate(1);
  return controller;
}
