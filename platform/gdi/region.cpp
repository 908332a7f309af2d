/*
 * Implements the banded rectangle region. All four set operations share one sweep: it cuts the
 * plane into horizontal slabs at every band edge of either operand, combines each slab's spans
 * with a boolean rule, and writes them through a BandWriter. That writer joins a slab to the band
 * above when they touch and have the same spans, which keeps the list canonical. FromRows uses the
 * same writer for areas given row by row. Queries rely on the banded order: bottoms never
 * decrease, so lookups bisect, and the bounds take their top from the first rectangle and their
 * bottom from the last.
 */
#include "gdi/region.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace platform::gdi {
namespace {

bool IsEmptyRect(const RECT& r) { return r.left >= r.right || r.top >= r.bottom; }

// One band of a region: the rectangles [begin, end) share top and bottom.
struct Band {
  LONG top;
  LONG bottom;
  std::size_t begin;
  std::size_t end;
};

// Relies on the banded order, under which rectangles sharing a top are consecutive, so one pass
// groups them.
std::vector<Band> BandsOf(std::span<const RECT> rects) {
  std::vector<Band> bands;
  std::size_t i = 0;
  while (i < rects.size()) {
    std::size_t j = i + 1;
    while (j < rects.size() && rects[j].top == rects[i].top) ++j;
    bands.push_back(Band{rects[i].top, rects[i].bottom, i, j});
    i = j;
  }
  return bands;
}

// Builds a banded list one horizontal slab at a time, merging a slab into
// the band above it when they touch and have the same spans.
class BandWriter {
 public:
  explicit BandWriter(std::vector<RECT>& out) : out_(out) {}

  void BeginSlab(LONG top, LONG bottom) {
    top_ = top;
    bottom_ = bottom;
    // Marks where this slab's spans start, so EndSlab can count them and compare them with the
    // previous band.
    slabBegin_ = out_.size();
  }
  void AddSpan(LONG left, LONG right) { out_.push_back(RECT{left, top_, right, bottom_}); }

  void EndSlab() {
    const std::size_t count = out_.size() - slabBegin_;
    // An empty slab leaves the previous band as it was. The next band's top then differs from
    // previousBottom_, so nothing merges across the gap.
    if (count == 0) return;
    // For example, a slab [0,1) holding span [2,5), followed by slab [1,2) with the same span,
    // becomes one rectangle: the earlier rectangle's bottom is extended to 2 and the new one is
    // dropped.
    if (previousValid_ && previousBottom_ == top_ && previousEnd_ - previousBegin_ == count &&
        SameSpans(previousBegin_, slabBegin_, count)) {
      for (std::size_t i = previousBegin_; i < previousEnd_; ++i) out_[i].bottom = bottom_;
      out_.resize(slabBegin_);
      previousBottom_ = bottom_;
      return;
    }
    // A slab that is not merged becomes the band that later slabs compare against.
    previousValid_ = true;
    previousBegin_ = slabBegin_;
    previousEnd_ = out_.size();
    previousBottom_ = bottom_;
  }

 private:
  bool SameSpans(std::size_t a, std::size_t b, std::size_t count) const {
    for (std::size_t i = 0; i < count; ++i) {
      if (out_[a + i].left != out_[b + i].left || out_[a + i].right != out_[b + i].right) return false;
    }
    return true;
  }

  std::vector<RECT>& out_;
  LONG top_ = 0;
  LONG bottom_ = 0;
  std::size_t slabBegin_ = 0;
  bool previousValid_ = false;
  std::size_t previousBegin_ = 0;
  std::size_t previousEnd_ = 0;
  LONG previousBottom_ = 0;
};

// Writes the spans where keep(inA, inB) holds, given the sorted, disjoint
// spans of each operand in one slab. Spans are emitted only where the
// result changes, so touching pieces come out joined.
template <typename Keep>
void MergeSpans(std::span<const RECT> a, std::span<const RECT> b, Keep keep, BandWriter& writer) {
  std::size_t ia = 0, ib = 0;
  bool inA = false, inB = false, inResult = false;
  LONG start = 0;
  // Each operand's edges run left, right, left, right... in increasing x.
  auto edgeOf = [](std::span<const RECT> spans, std::size_t edge) {
    const RECT& r = spans[edge / 2];
    return edge % 2 == 0 ? r.left : r.right;
  };
  const std::size_t edgesA = a.size() * 2, edgesB = b.size() * 2;
  // Union of a = [0,10) and b = [5,15): the result switches on at 0, stays on through 5 and 10,
  // and ends at 15, giving [0,15). Subtract instead ends at 5, giving [0,5).
  while (ia < edgesA || ib < edgesB) {
    LONG x = std::numeric_limits<LONG>::max();
    if (ia < edgesA) x = std::min(x, edgeOf(a, ia));
    if (ib < edgesB) x = std::min(x, edgeOf(b, ib));
    // Every edge at the same x is applied before keep is asked. So under union, a = [0,5) and b =
    // [5,10) never switch off at 5 and come out as the single span [0,10).
    while (ia < edgesA && edgeOf(a, ia) == x) {
      inA = !inA;
      ++ia;
    }
    while (ib < edgesB && edgeOf(b, ib) == x) {
      inB = !inB;
      ++ib;
    }
    const bool now = keep(inA, inB);
    if (now && !inResult) start = x;
    if (!now && inResult) writer.AddSpan(start, x);
    inResult = now;
  }
}

// The shared sweep behind all four set operations: the plane is cut into
// slabs at every band edge of either operand, and each slab's spans are
// combined with keep. keep(false, false) must be false.
template <typename Keep>
std::vector<RECT> Combine(std::span<const RECT> a, std::span<const RECT> b, Keep keep) {
  const std::vector<Band> bandsA = BandsOf(a);
  const std::vector<Band> bandsB = BandsOf(b);
  std::vector<RECT> out;
  out.reserve(a.size() + b.size());
  BandWriter writer(out);

  std::size_t ia = 0, ib = 0;
  LONG y = std::numeric_limits<LONG>::min();
  while (ia < bandsA.size() || ib < bandsB.size()) {
    const Band* bandA = ia < bandsA.size() ? &bandsA[ia] : nullptr;
    const Band* bandB = ib < bandsB.size() ? &bandsB[ib] : nullptr;
    // Skip the gap where neither operand has anything.
    LONG nextTop = std::numeric_limits<LONG>::max();
    if (bandA) nextTop = std::min(nextTop, bandA->top);
    if (bandB) nextTop = std::min(nextTop, bandB->top);
    // When both operands' next bands start below y, y jumps to the nearer top, so the empty gap
    // produces no slab.
    y = std::max(y, nextTop);

    const bool activeA = bandA && bandA->top <= y;
    const bool activeB = bandB && bandB->top <= y;
    LONG yNext = std::numeric_limits<LONG>::max();
    // The slab ends at the nearest edge: the bottom of an active band or the top of one not yet
    // reached. Band A [0,10) and band B [5,15) give slabs [0,5) with A only, [5,10) with both, and
    // [10,15) with B only.
    if (bandA) yNext = std::min(yNext, activeA ? bandA->bottom : bandA->top);
    if (bandB) yNext = std::min(yNext, activeB ? bandB->bottom : bandB->top);

    const std::span<const RECT> spansA = activeA ? a.subspan(bandA->begin, bandA->end - bandA->begin)
                                                 : std::span<const RECT>{};
    const std::span<const RECT> spansB = activeB ? b.subspan(bandB->begin, bandB->end - bandB->begin)
                                                 : std::span<const RECT>{};
    writer.BeginSlab(y, yNext);
    MergeSpans(spansA, spansB, keep, writer);
    writer.EndSlab();

    y = yNext;
    // A band is passed once the sweep reaches its bottom; a taller band of the other operand stays
    // for the next slab.
    if (bandA && bandA->bottom <= y) ++ia;
    if (bandB && bandB->bottom <= y) ++ib;
  }
  return out;
}

}  // namespace

Region::Region(const RECT& rect) { SetRect(rect); }

Region Region::FromRows(LONG top, std::span<const std::vector<Span>> rows) {
  Region region;
  BandWriter writer(region.rects_);
  std::vector<Span> sorted;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const LONG y = top + static_cast<LONG>(i);
    sorted.assign(rows[i].begin(), rows[i].end());
    // Empty and inverted spans are dropped before merging.
    std::erase_if(sorted, [](const Span& s) { return s.left >= s.right; });
    std::sort(sorted.begin(), sorted.end(), [](const Span& a, const Span& b) { return a.left < b.left; });
    writer.BeginSlab(y, y + 1);
    std::size_t k = 0;
    while (k < sorted.size()) {
      LONG right = sorted[k].right;
      std::size_t next = k + 1;
      while (next < sorted.size() && sorted[next].left <= right) right = std::max(right, sorted[next++].right);
      writer.AddSpan(sorted[k].left, right);
      k = next;
    }
    writer.EndSlab();
  }
  return region;
}

void Region::SetRect(const RECT& rect) {
  rects_.clear();
  if (!IsEmptyRect(rect)) rects_.push_back(rect);
}

RECT Region::Bounds() const {
  if (rects_.empty()) return RECT{0, 0, 0, 0};
  // Bands run downward, so the first rectangle gives the top and the last gives the bottom. Left
  // and right need the loop, because any band may be the widest.
  RECT bounds{rects_.front().left, rects_.front().top, rects_.front().right, rects_.back().bottom};
  for (const RECT& r : rects_) {
    bounds.left = std::min(bounds.left, r.left);
    bounds.right = std::max(bounds.right, r.right);
  }
  return bounds;
}

bool Region::Contains(LONG x, LONG y) const {
  // Bottoms never decrease along the list, so the first rectangle that can
  // hold row y is found by bisection.
  auto it = std::partition_point(rects_.begin(), rects_.end(), [y](const RECT& r) { return r.bottom <= y; });
  // The scan stops at the first rectangle starting below y. Row y's rectangles all lie in one
  // band, so none are missed.
  for (; it != rects_.end() && it->top <= y; ++it) {
    if (x >= it->left && x < it->right) return true;
  }
  return false;
}

bool Region::Intersects(const RECT& rect) const {
  if (IsEmptyRect(rect)) return false;
  // Bisects as Contains does, skipping the rectangles that end at or above rect's top.
  auto it =
      std::partition_point(rects_.begin(), rects_.end(), [&](const RECT& r) { return r.bottom <= rect.top; });
  for (; it != rects_.end() && it->top < rect.bottom; ++it) {
    if (it->left < rect.right && it->right > rect.left) return true;
  }
  return false;
}

bool Region::Offset(LONG dx, LONG dy) {
  if (rects_.empty()) return true;
  const RECT bounds = Bounds();
  auto fits = [](std::int64_t v) {
    return v >= std::numeric_limits<LONG>::min() && v <= std::numeric_limits<LONG>::max();
  };
  // Every coordinate lies within the bounds, so checking the bounds in 64-bit arithmetic covers
  // them all, and the move is all or nothing.
  if (!fits(std::int64_t{bounds.left} + dx) || !fits(std::int64_t{bounds.right} + dx) ||
      !fits(std::int64_t{bounds.top} + dy) || !fits(std::int64_t{bounds.bottom} + dy)) {
    return false;
  }
  for (RECT& r : rects_) {
    r.left += dx;
    r.right += dx;
    r.top += dy;
    r.bottom += dy;
  }
  return true;
}

Region Region::Union(const Region& a, const Region& b) {
  Region result;
  result.rects_ = Combine(a.rects_, b.rects_, [](bool inA, bool inB) { return inA || inB; });
  return result;
}

Region Region::Intersect(const Region& a, const Region& b) {
  Region result;
  result.rects_ = Combine(a.rects_, b.rects_, [](bool inA, bool inB) { return inA && inB; });
  return result;
}

Region Region::Subtract(const Region& a, const Region& b) {
  Region result;
  result.rects_ = Combine(a.rects_, b.rects_, [](bool inA, bool inB) { return inA && !inB; });
  return result;
}

Region Region::Xor(const Region& a, const Region& b) {
  Region result;
  result.rects_ = Combine(a.rects_, b.rects_, [](bool inA, bool inB) { return inA != inB; });
  return result;
}

bool Region::operator==(const Region& other) const {
  // Because the banded form is canonical, comparing the lists in order decides whether the areas
  // are equal.
  return std::equal(rects_.begin(), rects_.end(), other.rects_.begin(), other.rects_.end(),
                    [](const RECT& p, const RECT& q) {
                      return p.left == q.left && p.top == q.top && p.right == q.right && p.bottom == q.bottom;
                    });
}

}  // namespace platform::gdi
