// TVisibleEntity: an entity with a place on a page. It has a position, a
// bounds rectangle, a limit that moves keep it within (empty: no limit), a
// visible flag and, optionally, a palette of its own with the range of
// entries it sets.
#pragma once

#include <cstdint>

#include "entity/entity.h"
#include "gfx/gfx.h"

inline constexpr std::int16_t kEntityTypeWindowItem = 4;

class TVisibleEntity : public TEntity {
 public:
  explicit TVisibleEntity(TEntity* parent);
  // Disposes the palette it holds and has the main window forget it.
  ~TVisibleEntity() override;

  std::int16_t Init(TEntity* parent, std::int32_t id) override;

  virtual Point* GetPosition() { return &position_; }
  // Sets the position and the home position.
  virtual void SetPosition(std::int16_t x, std::int16_t y);
  virtual Rect* GetBounds() { return &bounds_; }
  virtual void SetBounds(const Rect* rect) { bounds_ = *rect; }
  // Moves position and bounds by *dx, *dy. With a limit the bounds are
  // pinned into it and *dx, *dy become the move actually made. 1 when the
  // item moved, 0 when it could not (or the pinned move is none).
  virtual std::int16_t Offset(std::int16_t* dx, std::int16_t* dy);
  // Centres the bounds within the limit.
  virtual void CenterIn(std::int16_t horizontal, std::int16_t vertical);
  virtual Rect* GetLimit() { return &limit_; }
  virtual void SetLimit(const Rect* rect) { limit_ = *rect; }
  // CopyFrom, then the place and the palette. The copy gets a palette of
  // its own with the same entries: each entity disposes only its own.
  virtual void CopyVisible(const TVisibleEntity& other);
  // The previous visibility (0 or 1).
  virtual std::int16_t SetVisible(std::int16_t visible);
  virtual std::int16_t IsVisible() const { return (flags_ & kEntityVisible) != 0 ? 1 : 0; }
  // Itself when clickable and the point lies in the bounds, else null.
  virtual TEntity* HitTest(const Point* point);
  virtual std::int16_t GetDepth() const { return 0; }
  // 1 (nothing to draw) when invisible or outside the rect, else 0:
  // derived classes draw after this test.
  virtual std::int16_t Draw(GfxPort* port, const Rect* rect);
  virtual TEntity* GetWatcher() { return nullptr; }

  GfxPalette* GetPalette() const { return palette_; }
  std::int16_t GetPaletteFirst() const { return paletteFirst_; }
  std::int16_t GetPaletteCount() const { return paletteCount_; }

 protected:
  // Takes the palette; a held one is disposed first.
  void AdoptPalette(GfxPalette* palette);

  Point position_{0, 0};
  Rect bounds_{0, 0, 0, 0};
  Rect limit_{0, 0, 0, 0};
  Point home_{0, 0};
  GfxPalette* palette_ = nullptr;
  std::int16_t paletteFirst_ = 0;
  std::int16_t paletteCount_ = 0;
};
