// TPage: a window item with a port of its own. It lists the items shown on
// it by depth (index 0 is the lowest depth, the front), draws the items that
// meet its update region into its port, and copies its port into the port
// of the page it lies on. Its own coordinates start at its top-left corner;
// its bounds and position are in the coordinates of the page it lies on.
#pragma once

#include <cstdint>

#include "gfx/print/print.h"
#include "gfx/region/region.h"
#include "items/window_item.h"
#include "pages/region_pool.h"

class TList;

inline constexpr std::int16_t kEntityTypePage = 6;
inline constexpr std::int16_t kPageCommand = 131;
// A page copied onto its containing page with transfer mode 8.
inline constexpr std::uint32_t kPageTransparentCopy = 0x40000;

// An item left out when its page is printed.
inline constexpr std::uint32_t kEntityNotPrinted = 0x8;

// What a page's port is.
inline constexpr std::int16_t kPortNone = 0;
inline constexpr std::int16_t kPortWindow = 1;
inline constexpr std::int16_t kPortMemory = 2;

class TPage : public TWindowItem {
 public:
  TPage(TEntity* parent, TEntity* owner);
  // Deletes its children, leaves its page, and disposes its port, palette,
  // list and update region. Items still listed on it are taken off it.
  ~TPage() override;

  // Also puts the child on this page.
  std::int16_t AttachEntity(TEntity* child) override;
  std::int16_t HandleMessage(TMessage* message) override;
  void InvalidateRect(const Rect* rect, std::int16_t mode) override;
  // The frontmost visible listed item the point (in this page's
  // coordinates) hits; sub-pages are asked in their own coordinates.
  TEntity* HitTest(const Point* point) override;

  // Bounds, port (depth 0 or -1: the screen's), palette and visible list.
  // 1 on failure (reported), with no port left current or locked.
  virtual std::int16_t Init(TEntity* owner, const Rect* rect, std::int16_t depth);
  using TVisibleEntity::Init;
  virtual void InvalidateRegion(GfxRegion region, std::int16_t mode);
  // Draws the items meeting the region (null: the whole page) into the port.
  virtual std::int16_t Update(GfxRegion region);
  virtual std::int16_t AddVisible(TWindowItem* item);
  virtual void RemoveVisible(TWindowItem* item);
  // The visible list as a table in the debug log, while the log is on.
  virtual void DumpVisList(const char* title);
  virtual GfxPort* GetPort();
  virtual GfxRegion GetUpdateRegion() const { return updateRegion_; }
  virtual void ReorderVisible(TWindowItem* item);
  virtual void InvalidateLocalRect(const Rect* rect);
  // Null: the whole page.
  virtual void AddUpdateRegion(GfxRegion region);
  virtual void ValidateRect(const Rect* rect);
  // Null empties the update region.
  virtual void ValidateRegion(GfxRegion region);
  virtual std::int16_t CreatePort(std::int16_t height, std::int16_t width, std::int16_t depth);
  virtual void LocalToGlobalRegion(GfxRegion region);
  virtual void LocalToGlobalRect(Rect* rect);
  virtual void LocalToGlobalPoint(Point* point);
  virtual void GlobalToLocalRegion(GfxRegion region);
  virtual void GlobalToLocalRect(Rect* rect);
  virtual void GlobalToLocalPoint(Point* point);
  // Merges the palettes of the items shown (sub-pages first) into a
  // 256-entry table; *first and *count give the range they cover. 1 on
  // failure.
  virtual std::int16_t FillPal(PaletteEntry* entries, std::int16_t* first, std::int16_t* count);
  virtual TList* GetVisibleList() const { return visibleList_; }
  // Prints the source rect of the page (null: the whole page), drawn
  // afresh, on the printer the record names, page after page until every
  // copy is out. With fit the rect fills the printable area as far as its
  // proportions allow (centred when asked); without, it is scaled as the
  // whole page would be to the printable area and placed at the placement
  // point (printer dots; centred when asked; never at a negative offset).
  // The owner window (null: the main window) and the callback and user
  // value go to gfxStartDoc. 0, 1 without a printer port, else the first
  // error.
  virtual std::int16_t Print(PrintRecord* record, const Rect* source, std::int16_t fit, std::int16_t centre,
                             const Point* placement, HWND owner, GfxPrintCallback callback, std::uintptr_t userValue);
  virtual PrintRecord* GetAppPrintRecord();

  // Copies the port into the containing page's port over the region (null:
  // the bounds). 1 when there was nothing to copy or no port to copy into.
  std::int16_t Display(GfxRegion region);
  // Prompts when the display's colour depth is no longer the page's; 1
  // when it prompted.
  std::int16_t CheckColorDepth(std::int16_t code);
  std::int16_t GetPortKind() const { return portKind_; }
  std::int16_t GetColourCount() const { return colourCount_; }

 protected:
  // The palette the port uses: the page's own, else the main window's.
  GfxPalette* PortPalette();
  // Releases what Init made, leaving no port current or locked.
  void DropPort();

  TList* visibleList_ = nullptr;
  GfxPort* port_ = nullptr;
  GfxRegion updateRegion_ = 0;
  std::int16_t portKind_ = kPortNone;
  std::int16_t colourCount_ = 0;
  std::int16_t promptFlag_ = 0;
  bool portLocked_ = false;
  // Work regions of redrawing.
  RegionPool scratch_;
};

// The rect's region: a fresh region (0 when none could be made) of the
// rect, or of fallback when the rect is empty or null.
GfxRegion RegionOfRect(const Rect* rect, const Rect& fallback);
// Sets a region to what RegionOfRect would make.
void SetRegionOfRect(GfxRegion region, const Rect* rect, const Rect& fallback);
// The bounding rect of a region.
Rect RegionBounds(GfxRegion region);
