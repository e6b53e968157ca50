#include "lib/gui/shapes/pathraster.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// A whole pixel's coverage in the cells' fixed point.
constexpr double kUnit = 1 << 16;

bool Finite(QPointF p) { return std::isfinite(p.x()) && std::isfinite(p.y()); }

// Twice the signed area of a closed outline.
double SignedArea(const QPointF* p, qsizetype n) {
  double a = 0;
  for (qsizetype i = 0, j = n - 1; i < n; j = i++) a += p[j].x() * p[i].y() - p[i].x() * p[j].y();
  return a;
}

// Every stroke outline goes in with the same turn, so overlapping pieces
// add up (and clamp) instead of cancelling.
void AddPositive(TCoverage& c, QPointF* p, qsizetype n) {
  if (SignedArea(p, n) < 0) std::reverse(p, p + n);
  c.Polygon(p, n);
}

int CirclePieces(qreal r) { return std::clamp(int(std::ceil(r * 1.5)), 6, 32); }

void AddDisc(TCoverage& c, QPointF at, qreal r) {
  QPointF pts[32];
  const int n = CirclePieces(r);
  for (int i = 0; i < n; ++i) {
    const double a = 2 * std::numbers::pi * i / n;
    pts[i] = at + QPointF(r * std::cos(a), r * std::sin(a));
  }
  AddPositive(c, pts, n);
}

QPointF Normal(QPointF a, QPointF b, qreal hw) {
  const QPointF d = b - a;
  const qreal len = std::hypot(d.x(), d.y());
  return len > 0 ? QPointF(-d.y() / len * hw, d.x() / len * hw) : QPointF();
}

// Joins are left out below this half width: they would not show.
constexpr qreal kMinJoinHalfWidth = 0.75;

void StrokePiece(TCoverage& c, const QPointF* p, qsizetype n, bool closed, const TRasterStroke& s) {
  const qreal hw = s.Width / 2;
  if (n == 0 || !(hw > 0)) return;
  bool any = false;
  for (qsizetype i = 0; i + 1 < n; ++i) {
    if (p[i] == p[i + 1]) continue;
    any = true;
    const QPointF nrm = Normal(p[i], p[i + 1], hw);
    QPointF quad[4] = {p[i] + nrm, p[i + 1] + nrm, p[i + 1] - nrm, p[i] - nrm};
    AddPositive(c, quad, 4);
  }
  if (!any) {
    if (s.RoundCaps) AddDisc(c, p[0], hw);
    return;
  }
  if (hw >= kMinJoinHalfWidth) {
    // Interior vertices, and the start of a closed figure.
    for (qsizetype i = closed ? 0 : 1; i + 1 < n; ++i) {
      const QPointF prev = i == 0 ? p[n - 2] : p[i - 1];
      if (prev == p[i] || p[i] == p[i + 1]) continue;
      if (s.RoundJoins) {
        AddDisc(c, p[i], hw);
        continue;
      }
      const QPointF a = Normal(prev, p[i], hw), b = Normal(p[i], p[i + 1], hw);
      QPointF outer[3] = {p[i], p[i] + a, p[i] + b}, inner[3] = {p[i], p[i] - a, p[i] - b};
      AddPositive(c, outer, 3);
      AddPositive(c, inner, 3);
    }
  }
  if (!closed && s.RoundCaps) {
    AddDisc(c, p[0], hw);
    AddDisc(c, p[n - 1], hw);
  }
}

bool Closed(const QPolygonF& poly) { return poly.size() > 2 && poly.first() == poly.last(); }

qreal Length(const QPolygonF& poly) {
  qreal len = 0;
  for (qsizetype i = 0; i + 1 < poly.size(); ++i) len += std::hypot(poly[i + 1].x() - poly[i].x(), poly[i + 1].y() - poly[i].y());
  return std::isfinite(len) ? len : 0;
}

// Dashes beyond this many in all draw the stroke solid: at that density the
// pattern no longer shows anyway.
constexpr double kMaxDashPieces = 1 << 20;

// The "on" pieces of the polylines under a dash pattern that starts anew
// with each polyline; nothing when they would be too many.
bool CutDashes(const QList<QPolygonF>& polys, const std::vector<qreal>& pattern, QList<QPolygonF>& out) {
  qreal period = 0;
  for (qreal v : pattern) period += std::max<qreal>(v, 0);
  if (!(period > 0) || !std::isfinite(period)) return false;
  double pieces = 0;
  for (const QPolygonF& poly : polys) pieces += Length(poly) / period * double(pattern.size()) / 2 + 1;
  if (pieces > kMaxDashPieces) return false;
  for (const QPolygonF& poly : polys) {
    std::size_t k = 0;
    qreal left = pattern[0];
    QPolygonF piece;
    if (!poly.isEmpty()) piece << poly[0];
    for (qsizetype i = 0; i + 1 < poly.size(); ++i) {
      QPointF a = poly[i];
      const QPointF b = poly[i + 1];
      qreal seg = std::hypot(b.x() - a.x(), b.y() - a.y());
      if (!std::isfinite(seg)) continue;
      while (seg > left) {
        const QPointF cut = a + (b - a) * (left / seg);
        seg -= left;
        a = cut;
        if (k % 2 == 0) {
          piece << cut;
          out << piece;
        }
        piece.clear();
        k = (k + 1) % pattern.size();
        left = std::max<qreal>(pattern[k], 0);
        if (k % 2 == 0) piece << cut;
      }
      left -= seg;
      if (k % 2 == 0) piece << b;
    }
    if (k % 2 == 0 && piece.size() > 1) out << piece;
  }
  return true;
}

QPointF Clamped(QPointF p, int w, int h) {
  return {std::clamp(p.x(), -1.0, double(w) + 1), std::clamp(p.y(), -1.0, double(h) + 1)};
}

// What an edge costs beside the pixels it crosses, in the same units.
constexpr double kEdgeWork = 8;

double EdgeWork(QPointF a, QPointF b, int w, int h) {
  // Above or below the area an edge crosses no row.
  if (!Finite(a) || !Finite(b) || (a.y() <= 0 && b.y() <= 0) || (a.y() >= h && b.y() >= h)) return kEdgeWork;
  a = Clamped(a, w, h);
  b = Clamped(b, w, h);
  return kEdgeWork + std::abs(b.y() - a.y()) + std::abs(b.x() - a.x());
}

}  // namespace

// ------------------------------------------------------------- TCoverage

TCoverage::TCoverage(int w, int h) : FW(std::max(0, w)), FH(std::max(0, h)), FA(std::size_t(FW + 2) * std::size_t(FH)) {}

void TCoverage::Edge(QPointF a, QPointF b) {
  if (!Finite(a) || !Finite(b) || a.y() == b.y() || FW == 0) return;
  double dir = 1;
  if (a.y() > b.y()) {
    std::swap(a, b);
    dir = -1;
  }
  if (b.y() <= 0 || a.y() >= FH) return;
  const double dxdy = (b.x() - a.x()) / (b.y() - a.y());
  if (!std::isfinite(dxdy)) return;  // flatter than a double can tell
  const double top = std::max(a.y(), 0.0), bottom = std::min(b.y(), double(FH));
  // X where the edge enters the area, from the nearer end (a flat edge's
  // slope may be huge).
  double x = top == a.y() ? a.x() : b.x() - (b.y() - top) * dxdy;
  const int first = int(top), last = std::min(FH, int(std::ceil(bottom)));
  const double right = FW;
  for (int y = first; y < last; ++y) {
    const double ys = std::max(double(y), top), ye = std::min(double(y + 1), bottom);
    const double xn = ye == bottom && bottom == b.y() ? b.x() : x + dxdy * (ye - ys);
    if (std::isnan(xn)) return;
    const double d = (ye - ys) * dir;
    // In whole units; the last piece takes what rounding left, so the
    // pieces of every edge add up to it exactly.
    const std::int32_t whole = std::int32_t(std::lround(d * kUnit));
    std::uint32_t* row = FA.data() + std::size_t(y) * std::size_t(FW + 2);
    auto put = [row](int at, std::int32_t v) { row[at] += std::uint32_t(v); };
    auto units = [](double v) { return std::int32_t(std::lround(v * kUnit)); };
    // Parts left of the area count at its left edge, right of it not at all.
    const double xa = std::clamp(x, 0.0, right), xb = std::clamp(xn, 0.0, right);
    const double x0 = std::min(xa, xb), x1 = std::max(xa, xb);
    const double x0f = std::floor(x0), x1c = std::ceil(x1);
    const int x0i = int(x0f), x1i = int(x1c);
    if (x1i <= x0i + 1) {
      // Within one column: the area right of the edge's middle.
      const std::int32_t next = units(d * (0.5 * (xa + xb) - x0f));
      put(x0i, whole - next);
      put(x0i + 1, next);
    } else {
      // Across columns: a triangle in the first and last, even steps between.
      const double s = 1 / (x1 - x0);
      const double x0r = x0 - x0f, x1r = x1 - x1c + 1;
      const double a0 = 0.5 * s * (1 - x0r) * (1 - x0r), am = 0.5 * s * x1r * x1r;
      const std::int32_t first = units(d * a0), end = units(d * am);
      std::int32_t used = first + end;
      put(x0i, first);
      if (x1i > x0i + 2) {
        const double a1 = s * (1.5 - x0r);
        const std::int32_t second = units(d * (a1 - a0)), step = units(d * s);
        put(x0i + 1, second);
        used += second;
        for (int xi = x0i + 2; xi < x1i - 1; ++xi) {
          put(xi, step);
          used += step;
        }
      }
      put(x1i - 1, whole - used);
      put(x1i, end);
    }
    x = xn;
  }
}

void TCoverage::Polygon(const QPointF* p, qsizetype n) {
  for (qsizetype i = 0; i < n; ++i) Edge(p[i], p[(i + 1) % n]);
}

void TCoverage::Row(int y, float* out) const {
  const std::uint32_t* row = FA.data() + std::size_t(y) * std::size_t(FW + 2);
  // Cells wrap round freely; the sums they make are small and exact.
  std::uint32_t acc = 0;
  for (int x = 0; x < FW; ++x) {
    acc += row[x];
    out[x] = std::min(1.0f, float(std::abs(std::int64_t(std::int32_t(acc)))) / float(kUnit));
  }
}

// ----------------------------------------------------------------- strokes

void AddStroke(TCoverage& c, const QList<QPolygonF>& polys, const TRasterStroke& stroke) {
  if (!(stroke.Width > 0)) return;
  QList<QPolygonF> dashed;
  const bool cut = !stroke.Dashes.empty() && CutDashes(polys, stroke.Dashes, dashed);
  for (const QPolygonF& poly : cut ? dashed : polys)
    StrokePiece(c, poly.constData(), poly.size(), !cut && Closed(poly), stroke);
}

double RasterWork(const QList<QPolygonF>& polys, int w, int h, bool fill, const TRasterStroke& stroke) {
  // Every pixel is summed up and coloured once.
  double work = 2.0 * std::max(0, w) * std::max(0, h);
  const qreal sw = stroke.Width > 0 && std::isfinite(stroke.Width) ? std::min<qreal>(stroke.Width, w + h) : 0;
  for (const QPolygonF& poly : polys) {
    const qsizetype n = poly.size();
    for (qsizetype i = 0; i < n; ++i) {
      const QPointF a = poly[i], b = poly[(i + 1) % n];
      const double edge = EdgeWork(a, b, w, h);
      if (fill) work += edge;
      if (sw > 0 && (i + 1 < n))
        work += 2 * (edge + sw + kEdgeWork) + (sw / 2 >= kMinJoinHalfWidth ? 6 * kEdgeWork + 2 * sw : 0);
    }
  }
  return work;
}

TThinLine::TThinLine(QPolygonF& out, qreal tolerance) : FOut(out), FT2(tolerance * tolerance) { FOut.clear(); }

bool TThinLine::Near(QPointF a, QPointF b) const {
  const QPointF d = a - b;
  return d.x() * d.x() + d.y() * d.y() < FT2;
}

void TThinLine::Keep(QPointF p) {
  FOut << p;
  FLastKept = p == FLast;
}

void TThinLine::Add(QPointF p) {
  if (!Finite(p)) return;
  ++FCount;
  FLast = p;
  FLastKept = false;
  if (FHolding) {
    FHolding = false;
    // Back over the last piece and forth again: a retrace adds nothing to
    // the outline nor to the area (a figure that goes back and forth a
    // million times is one piece).
    if (Near(p, FOut.last())) return;
    Keep(FHeld);
  }
  const qsizetype m = FOut.size();
  if (m > 0 && Near(p, FOut.last())) return;
  if (m > 1 && Near(p, FOut[m - 2])) {
    FHeld = p;
    FHolding = true;
    return;
  }
  Keep(p);
}

bool TThinLine::Finish() {
  if (FHolding) Keep(FHeld);
  FHolding = false;
  // The last point stays, in place of the point kept before it when near.
  if (FCount > 0 && !FLastKept) {
    if (FOut.size() > 1) FOut.last() = FLast;
    else FOut << FLast;
  }
  // A figure smaller than the tolerance stays, as a dot.
  if (FOut.size() == 1 && FCount > 1) FOut << FOut.first();
  return FOut.size() >= 2;
}

void ThinPolygons(QList<QPolygonF>& polys, qreal tolerance) {
  QList<QPolygonF> out;
  out.reserve(polys.size());
  QPolygonF thin;
  for (const QPolygonF& poly : polys) {
    TThinLine line(thin, tolerance);
    for (QPointF p : poly) line.Add(p);
    if (line.Finish()) out << std::move(thin);
  }
  polys = std::move(out);
}

QImage RasteriseFigure(const QList<QPolygonF>& polys, int w, int h, QRgb fill, bool fillOn, QRgb strokeColour,
                       const TRasterStroke& stroke) {
  QImage img(std::max(1, w), std::max(1, h), QImage::Format_ARGB32_Premultiplied);
  if (img.isNull()) return img;
  img.fill(Qt::transparent);
  const bool stroked = stroke.Width > 0;
  if (!fillOn && !stroked) return img;
  TCoverage fc(fillOn ? w : 0, fillOn ? h : 0), sc(stroked ? w : 0, stroked ? h : 0);
  if (fillOn)
    for (const QPolygonF& poly : polys) fc.Polygon(poly.constData(), poly.size());
  if (stroked) AddStroke(sc, polys, stroke);
  const QRgb f = qPremultiply(fill), s = qPremultiply(strokeColour);
  std::vector<float> frow(std::size_t(std::max(1, w))), srow(std::size_t(std::max(1, w)));
  for (int y = 0; y < h; ++y) {
    if (fillOn) fc.Row(y, frow.data());
    if (stroked) sc.Row(y, srow.data());
    auto* out = reinterpret_cast<QRgb*>(img.scanLine(y));
    for (int x = 0; x < w; ++x) {
      const float cf = fillOn ? frow[std::size_t(x)] : 0.0f, cs = stroked ? srow[std::size_t(x)] : 0.0f;
      if (cf <= 0 && cs <= 0) continue;
      // The stroke over the fill, premultiplied.
      const float under = cf * (1 - cs * float(qAlpha(s)) / 255.0f);
      auto mix = [&](int fv, int sv) { return std::min(255, int(float(sv) * cs + float(fv) * under + 0.5f)); };
      out[x] = qRgba(mix(qRed(f), qRed(s)), mix(qGreen(f), qGreen(s)), mix(qBlue(f), qBlue(s)),
                     mix(qAlpha(f), qAlpha(s)));
    }
  }
  return img;
}

// ----------------------------------------------------------------- hit test

namespace {

double SegmentDistance2(QPointF p, QPointF a, QPointF b) {
  const QPointF d = b - a, ap = p - a;
  const double len2 = d.x() * d.x() + d.y() * d.y();
  double t = len2 > 0 ? (ap.x() * d.x() + ap.y() * d.y()) / len2 : 0;
  t = std::clamp(t, 0.0, 1.0);
  const QPointF q = a + d * t - p;
  return q.x() * q.x() + q.y() * q.y();
}

}  // namespace

bool InsidePolygons(const std::vector<TPathPolyline>& lines, QPointF p) {
  int winding = 0;
  for (const TPathPolyline& line : lines) {
    const std::vector<QPointF>& poly = line.Points;
    const std::size_t n = poly.size();
    for (std::size_t i = 0; i < n; ++i) {
      const QPointF a = poly[i], b = poly[(i + 1) % n];
      if (!Finite(a) || !Finite(b)) continue;
      // Crossings of the ray to the right, up and down.
      if (a.y() <= p.y()) {
        if (b.y() > p.y() && (b.x() - a.x()) * (p.y() - a.y()) - (p.x() - a.x()) * (b.y() - a.y()) > 0) ++winding;
      } else if (b.y() <= p.y() && (b.x() - a.x()) * (p.y() - a.y()) - (p.x() - a.x()) * (b.y() - a.y()) < 0) {
        --winding;
      }
    }
  }
  return winding != 0;
}

bool NearPolylines(const std::vector<TPathPolyline>& lines, QPointF p, qreal halfWidth, const QTransform& t) {
  if (!(halfWidth > 0)) return false;
  const double r2 = double(halfWidth) * halfWidth;
  const bool mapped = !t.isIdentity();
  for (const TPathPolyline& line : lines) {
    const std::vector<QPointF>& poly = line.Points;
    QPointF a = poly.empty() ? QPointF() : mapped ? t.map(poly[0]) : poly[0];
    for (std::size_t i = 0; i + 1 < poly.size(); ++i) {
      const QPointF b = mapped ? t.map(poly[i + 1]) : poly[i + 1];
      if (SegmentDistance2(p, a, b) <= r2) return true;
      a = b;
    }
  }
  return false;
}
