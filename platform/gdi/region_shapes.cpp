// Elliptic and polygonal regions, rasterised one pixel row at a time: a
// pixel is in the shape when its centre is.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "gdi/region.h"
#include "gdi/region_handles.h"
#include "win/gdi.h"
#include "win/kernel.h"

using platform::gdi::Region;

namespace {

// Far beyond any surface, yet small enough that the arithmetic below stays
// exact in doubles and 32-bit results.
constexpr long kCoordinateLimit = 1L << 27;
// Only these rows are rasterised, so a huge shape costs a bounded number of
// rows rather than memory proportional to its height.
constexpr LONG kFirstRow = -65536;
constexpr LONG kEndRow = 65536;

bool InRange(long value) { return std::labs(value) <= kCoordinateLimit; }

HRGN Refuse() {
  SetLastError(ERROR_INVALID_PARAMETER);
  return nullptr;
}

// The rows [first, end) of a shape spanning [top, bottom), kept to the
// rasterised rows; empty when nothing remains.
struct RowRange {
  LONG first;
  LONG end;
};

RowRange ClampRows(LONG top, LONG bottom) {
  const LONG first = std::max(top, kFirstRow);
  const LONG end = std::min(bottom, kEndRow);
  return first < end ? RowRange{first, end} : RowRange{0, 0};
}

// The pixel columns whose centres lie in [from, to).
Region::Span PixelsFromTo(double from, double to) {
  return Region::Span{static_cast<LONG>(std::ceil(from - 0.5)), static_cast<LONG>(std::ceil(to - 0.5))};
}

Region EllipseRegion(LONG left, LONG top, LONG right, LONG bottom) {
  const RowRange rows = ClampRows(top, bottom);
  if (left >= right || rows.first >= rows.end) return Region();
  const double cx = (static_cast<double>(left) + right) / 2;
  const double cy = (static_cast<double>(top) + bottom) / 2;
  const double rx = (static_cast<double>(right) - left) / 2;
  const double ry = (static_cast<double>(bottom) - top) / 2;
  std::vector<std::vector<Region::Span>> spans(static_cast<std::size_t>(rows.end - rows.first));
  for (LONG y = rows.first; y < rows.end; ++y) {
    const double dy = (y + 0.5 - cy) / ry;
    const double inside = 1 - dy * dy;
    if (inside <= 0) continue;
    const double half = rx * std::sqrt(inside);
    // Strictly inside on both sides keeps the shape mirror-symmetric.
    const auto first = static_cast<LONG>(std::floor(cx - half - 0.5) + 1);
    const auto end = static_cast<LONG>(std::ceil(cx + half - 0.5));
    if (first < end) spans[static_cast<std::size_t>(y - rows.first)].push_back({first, end});
  }
  return Region::FromRows(rows.first, spans);
}

struct Edge {
  double top;     // smaller y
  double bottom;  // larger y
  double xAtTop;
  double slope;   // dx per dy
  int direction;  // +1 downwards, -1 upwards
};

struct Crossing {
  double x;
  int direction;
};

std::vector<Edge> EdgesOf(const POINT* points, int count) {
  std::vector<Edge> edges;
  for (int i = 0; i < count; ++i) {
    const POINT& a = points[i];
    const POINT& b = points[(i + 1) % count];
    if (a.y == b.y) continue;  // horizontal edges never cross a row's centre line
    const POINT& upper = a.y < b.y ? a : b;
    const POINT& lower = a.y < b.y ? b : a;
    edges.push_back(Edge{static_cast<double>(upper.y), static_cast<double>(lower.y), static_cast<double>(upper.x),
                         static_cast<double>(lower.x - upper.x) / (lower.y - upper.y), a.y < b.y ? 1 : -1});
  }
  std::sort(edges.begin(), edges.end(), [](const Edge& p, const Edge& q) { return p.top < q.top; });
  return edges;
}

// The spans of one row from its sorted edge crossings.
void FillSpans(const std::vector<Crossing>& crossings, int fillMode, std::vector<Region::Span>& out) {
  if (fillMode == ALTERNATE) {
    for (std::size_t i = 0; i + 1 < crossings.size(); i += 2) {
      out.push_back(PixelsFromTo(crossings[i].x, crossings[i + 1].x));
    }
    return;
  }
  int winding = 0;
  double start = 0;
  for (const Crossing& c : crossings) {
    const int before = winding;
    winding += c.direction;
    if (before == 0) start = c.x;
    if (winding == 0) out.push_back(PixelsFromTo(start, c.x));
  }
}

Region PolygonRegion(const POINT* points, int count, int fillMode) {
  LONG top = points[0].y;
  LONG bottom = points[0].y;
  for (int i = 1; i < count; ++i) {
    top = std::min(top, points[i].y);
    bottom = std::max(bottom, points[i].y);
  }
  const RowRange rows = ClampRows(top, bottom);
  if (rows.first >= rows.end) return Region();
  const std::vector<Edge> edges = EdgesOf(points, count);
  std::vector<std::vector<Region::Span>> spans(static_cast<std::size_t>(rows.end - rows.first));
  std::vector<const Edge*> active;
  std::vector<Crossing> crossings;
  std::size_t nextEdge = 0;
  for (LONG y = rows.first; y < rows.end; ++y) {
    const double centre = y + 0.5;
    while (nextEdge < edges.size() && edges[nextEdge].top <= centre) active.push_back(&edges[nextEdge++]);
    std::erase_if(active, [centre](const Edge* e) { return e->bottom <= centre; });
    crossings.clear();
    for (const Edge* e : active) crossings.push_back(Crossing{e->xAtTop + (centre - e->top) * e->slope, e->direction});
    std::sort(crossings.begin(), crossings.end(), [](const Crossing& p, const Crossing& q) { return p.x < q.x; });
    FillSpans(crossings, fillMode, spans[static_cast<std::size_t>(y - rows.first)]);
  }
  return Region::FromRows(rows.first, spans);
}

}  // namespace

HRGN CreateEllipticRgn(int left, int top, int right, int bottom) {
  if (!InRange(left) || !InRange(top) || !InRange(right) || !InRange(bottom)) return Refuse();
  return platform::gdi::InsertRegion(
      EllipseRegion(std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)));
}

HRGN CreateEllipticRgnIndirect(const RECT* rect) {
  if (rect == nullptr) return Refuse();
  return CreateEllipticRgn(rect->left, rect->top, rect->right, rect->bottom);
}

HRGN CreatePolygonRgn(const POINT* points, int count, int fillMode) {
  if (points == nullptr || count < 2 || (fillMode != ALTERNATE && fillMode != WINDING)) return Refuse();
  for (int i = 0; i < count; ++i) {
    if (!InRange(points[i].x) || !InRange(points[i].y)) return Refuse();
  }
  return platform::gdi::InsertRegion(PolygonRegion(points, count, fillMode));
}
