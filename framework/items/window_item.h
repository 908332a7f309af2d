// TWindowItem: the base of everything drawn in the frame window. It lies on
// a page (coordinates are the page's), is drawn at a depth (the page draws
// the highest depth first, so lower depths lie in front), sends its command
// id when clicked, and can follow the mouse while dragged.
//
// Invalidate modes: 0 nothing; 1 the area is drawn at the window's next
// idle pass; 2 or more it is drawn at once.
#pragma once

#include <cstdint>

#include "items/visible_entity.h"

class TPage;
class TWindow;

inline constexpr std::int16_t kDefaultItemDepth = 100;
// Set on every window item, and a bit every window item starts without.
inline constexpr std::uint32_t kEntityWindowItem = 0x400;
inline constexpr std::uint32_t kEntityNotAnItemBit = 0x4000;

class TWindowItem : public TVisibleEntity {
 public:
  TWindowItem(TEntity* parent, std::int16_t commandId);
  // Leaves its parent and its page, is forgotten by the application and
  // disposes its palette.
  ~TWindowItem() override;

  std::int16_t AttachEntity(TEntity* child) override;
  void DetachEntity(TEntity* child) override;
  std::int16_t HandleMessage(TMessage* message) override;
  // Moves the item (and with recurse its children) to another page; the
  // old page, or null without a main window.
  std::int16_t SetPage(TPage* page, std::int16_t recurse) override;
  void ReadFromStream(ObjectStream& stream, const char* name) override;
  std::int16_t GetDepth() const override { return depth_; }

  // Init(parent, own id), the style, the bounds and the position.
  virtual std::int16_t InitWithBounds(TEntity* parent, const Rect* rect, std::int16_t style);
  virtual void CopyWindowItem(const TWindowItem& other);
  virtual std::int16_t GetDragMode() const { return dragMode_; }
  // Loads a tPAL resource into the item's palette; the id, or 0 when there
  // was nothing to load.
  virtual std::int16_t LoadPalette(std::int16_t id);
  // 1 when nothing moved, 0 when the item (and with recurse its children)
  // moved and the old and new places were invalidated.
  virtual std::int16_t MoveBy(std::int16_t dx, std::int16_t dy, std::int16_t recurse, std::int16_t mode);
  virtual std::int16_t MoveTo(std::int16_t x, std::int16_t y, std::int16_t recurse, std::int16_t mode);
  virtual TPage* GetPage() const { return page_; }
  virtual void RestoreDepth(std::int16_t mode, std::int16_t recurse);
  // start 1: the item follows the pointer within the limit (or its page);
  // start 0 ends the drag.
  virtual void BeginDrag(std::int16_t start, const Rect* limit, const Point* grabPoint, std::int16_t dragDepth,
                         const Point* pointer);
  virtual void SetDepth(std::int16_t depth, std::int16_t mode, std::int16_t recurse);
  // A point starts following the mouse from there; null stops.
  virtual std::int16_t SetMouseTracking(const Point* point);
  virtual void SetPalette(std::int16_t first, std::int16_t count, const PaletteEntry* entries,
                          std::int16_t alsoWindow);
  virtual std::int16_t Show(std::int16_t visible, std::int16_t mode, std::int16_t recurse);
  virtual std::int16_t SetStyle(std::int16_t style);
  virtual void InvalidateRect(const Rect* rect, std::int16_t mode);
  virtual std::int16_t GetStyle() const { return style_; }
  // A frame-window point into this item's coordinates.
  virtual void GlobalToLocal(Point* point);
  virtual void SetCommand(std::int16_t id) { commandId_ = id; }
  virtual std::int16_t GetCommand() const { return commandId_; }
  // After each screen update of the frame window, for redraw clients.
  virtual void OnScreenUpdate() {}
  // When the menu bar moves the window's port, for redraw clients.
  virtual void OnMenuShift(std::int16_t, std::int16_t, std::int16_t) {}

  const Point& GetGrabOffset() const { return grabOffset_; }
  const Rect& GetDragLimit() const { return dragLimit_; }

 protected:
  // Posts code to the parent at item priority, with the message's point
  // and modifiers.
  void PostToParent(const TMessage* message, std::int16_t code, TEntity* sender, std::int16_t shortParameter);
  void FollowPointer(const TMessage* message);
  bool IsMouseTracker() const;

  Point grabOffset_{0, 0};
  std::int16_t commandId_ = 0;
  std::int16_t depth_ = kDefaultItemDepth;
  TPage* page_ = nullptr;
  std::int32_t previousDepth_ = 10000;
  Point dragPointer_{0, 0};
  std::int16_t dragMode_ = 0;
  Rect dragLimit_{0, 0, 0, 0};
  std::int16_t style_ = 0;
  std::uint32_t flagsBeforeDrag_ = 0;  // given back when the drag ends
  bool dragStarted_ = false;
};

// The main window while there is an application with one.
TWindow* MainWindow();
