#include "gfx/region/region_sweep.h"

#include <algorithm>
#include <cstddef>
#include <limits>

namespace vorlak::gfx {
namespace {

struct Piece {
  Rect rect;
  bool fromB;
};

struct Edge {
  int x;
  int delta;  // +1 where a rectangle starts, -1 where it ends
  bool fromB;
};

bool Keep(RegionOp op, bool inA, bool inB) {
  switch (op) {
    case RegionOp::kUnion: return inA || inB;
    case RegionOp::kDifference: return inA && !inB;
    case RegionOp::kIntersection: return inA && inB;
  }
  return false;
}

// Turns the finished spans of one horizontal slab into rectangles, extending
// the rectangles of the slab above that end where this one starts and have
// the same left and right.
class SlabWriter {
 public:
  explicit SlabWriter(std::vector<Rect>& out) : out_(out) {}

  void Write(int top, int bottom, const std::vector<std::pair<int, int>>& spans) {
    std::vector<std::size_t> open;
    std::size_t above = 0;
    for (const auto& [left, right] : spans) {
      while (above < open_.size() && out_[open_[above]].left < left) ++above;
      if (above < open_.size() && out_[open_[above]].bottom == top && out_[open_[above]].left == left &&
          out_[open_[above]].right == right) {
        out_[open_[above]].bottom = static_cast<std::int16_t>(bottom);
        open.push_back(open_[above]);
        continue;
      }
      out_.push_back(Rect{static_cast<std::int16_t>(left), static_cast<std::int16_t>(top),
                          static_cast<std::int16_t>(right), static_cast<std::int16_t>(bottom)});
      open.push_back(out_.size() - 1);
    }
    open_ = std::move(open);
  }

 private:
  std::vector<Rect>& out_;
  std::vector<std::size_t> open_;  // rectangles of the last slab, by left
};

}  // namespace

std::vector<Rect> CombineRects(std::span<const Rect> a, std::span<const Rect> b, RegionOp op) {
  std::vector<Piece> pieces;
  std::vector<int> ys;
  for (const auto& [side, fromB] : {std::pair{a, false}, std::pair{b, true}}) {
    for (const Rect& r : side) {
      if (r.left >= r.right || r.top >= r.bottom) continue;
      pieces.push_back(Piece{r, fromB});
      ys.push_back(r.top);
      ys.push_back(r.bottom);
    }
  }
  std::sort(ys.begin(), ys.end());
  ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
  std::sort(pieces.begin(), pieces.end(), [](const Piece& p, const Piece& q) { return p.rect.top < q.rect.top; });

  std::vector<Rect> out;
  SlabWriter writer(out);
  std::vector<const Piece*> active;
  std::vector<Edge> edges;
  std::vector<std::pair<int, int>> spans;
  std::size_t next = 0;
  for (std::size_t k = 0; k + 1 < ys.size(); ++k) {
    const int top = ys[k], bottom = ys[k + 1];
    std::erase_if(active, [top](const Piece* p) { return p->rect.bottom <= top; });
    while (next < pieces.size() && pieces[next].rect.top <= top) active.push_back(&pieces[next++]);

    // Each side's coverage is counted, so overlapping rectangles of one
    // side add up to their union.
    edges.clear();
    for (const Piece* p : active) {
      edges.push_back(Edge{p->rect.left, +1, p->fromB});
      edges.push_back(Edge{p->rect.right, -1, p->fromB});
    }
    std::sort(edges.begin(), edges.end(), [](const Edge& e, const Edge& f) { return e.x < f.x; });
    spans.clear();
    int coverA = 0, coverB = 0;
    bool inside = false;
    int start = 0;
    for (std::size_t i = 0; i < edges.size();) {
      const int x = edges[i].x;
      for (; i < edges.size() && edges[i].x == x; ++i) (edges[i].fromB ? coverB : coverA) += edges[i].delta;
      const bool now = Keep(op, coverA > 0, coverB > 0);
      if (now && !inside) start = x;
      if (!now && inside) spans.emplace_back(start, x);
      inside = now;
    }
    writer.Write(top, bottom, spans);
  }
  return out;
}

namespace {

bool Covers(const Rect& outer, const Rect& inner) {
  return outer.left <= inner.left && outer.top <= inner.top && outer.right >= inner.right &&
         outer.bottom >= inner.bottom;
}

// The one non-empty rectangle of a list, or null; false when there are more.
bool AtMostOne(std::span<const Rect> rects, const Rect** only) {
  *only = nullptr;
  for (const Rect& r : rects) {
    if (r.left >= r.right || r.top >= r.bottom) continue;
    if (*only != nullptr) return false;
    *only = &r;
  }
  return true;
}

// The result when each side is at most one rectangle and the result is one
// of them, nothing, or their intersection (itself a rectangle); false for
// the shapes that need the sweep.
bool CombineSingles(std::span<const Rect> region, std::span<const Rect> operand, RegionOp op, std::vector<Rect>* out) {
  const Rect* a = nullptr;
  const Rect* b = nullptr;
  if (!AtMostOne(region, &a) || !AtMostOne(operand, &b)) return false;
  out->clear();
  switch (op) {
    case RegionOp::kUnion:
      if (a == nullptr || b == nullptr || Covers(*a, *b) || Covers(*b, *a)) {
        const Rect* kept = a == nullptr ? b : b == nullptr ? a : Covers(*a, *b) ? a : b;
        if (kept != nullptr) out->push_back(*kept);
        return true;
      }
      return false;
    case RegionOp::kIntersection: {
      if (a == nullptr || b == nullptr) return true;
      const Rect both{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
                      std::min(a->bottom, b->bottom)};
      if (both.left < both.right && both.top < both.bottom) out->push_back(both);
      return true;
    }
    case RegionOp::kDifference:
      if (a == nullptr) return true;
      if (b != nullptr && Covers(*b, *a)) return true;
      if (b == nullptr || b->left >= a->right || b->right <= a->left || b->top >= a->bottom || b->bottom <= a->top) {
        out->push_back(*a);
        return true;
      }
      return false;
  }
  return false;
}

}  // namespace

std::vector<Rect> CombineWithRegionRects(std::span<const Rect> region, std::span<const Rect> operand, RegionOp op) {
  // The common case of redrawing: a rectangle met with a rectangle.
  if (std::vector<Rect> single; CombineSingles(region, operand, op, &single)) return single;
  int top = std::numeric_limits<int>::max(), bottom = std::numeric_limits<int>::min();
  for (const Rect& r : operand) {
    if (r.left >= r.right || r.top >= r.bottom) continue;
    top = std::min(top, int{r.top});
    bottom = std::max(bottom, int{r.bottom});
  }
  // Rectangles touching the operand's rows go through the sweep too, so
  // that pieces meeting them there are joined to them.
  std::vector<Rect> involved, kept;
  for (const Rect& r : region) {
    if (r.left >= r.right || r.top >= r.bottom) continue;
    if (r.top <= bottom && r.bottom >= top) {
      involved.push_back(r);
    } else if (op != RegionOp::kIntersection) {
      kept.push_back(r);
    }
  }
  if (kept.empty()) return CombineRects(involved, operand, op);

  std::vector<Rect> out = CombineRects(involved, operand, op);
  out.insert(out.end(), kept.begin(), kept.end());
  std::stable_sort(out.begin(), out.end(), [](const Rect& p, const Rect& q) {
    return p.top != q.top ? p.top < q.top : p.left < q.left;
  });
  // Pieces of the sweep may now continue a kept rectangle above them (or
  // below) with the same left and right.
  std::vector<bool> joined(out.size(), false);
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (joined[i]) continue;
    for (std::size_t j = i + 1; j < out.size() && out[j].top <= out[i].bottom; ++j) {
      if (!joined[j] && out[j].top == out[i].bottom && out[j].left == out[i].left && out[j].right == out[i].right) {
        out[i].bottom = out[j].bottom;
        joined[j] = true;
      }
    }
  }
  std::size_t write = 0;
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (!joined[i]) out[write++] = out[i];
  }
  out.resize(write);
  return out;
}

}  // namespace vorlak::gfx
