/*
 * Works out, a row at a time, the points that pixels take their colour from, and mixes a moved or
 * otherwise changed picture with its target by one weight. A caller builds a TBox from the
 * context, makes moves on it and passes them to MovedMix. The moves made here refer to the box,
 * and those of TCreases to the creases too, so both must live until the blend is done. Randomness
 * comes from hashing whole grid points with a seed, so equal input gives equal creases and noise.
 */
#include "lib/gui/effects/transitions/moves.h"

#include <cmath>
#include <memory>
#include <numbers>

#include "lib/gui/effects/pixels.h"

namespace trans {

TBox::TBox(const TEffectContext& where) : Rect(ObjectRect(where)) {
  Left = Rect.left();
  Top = Rect.top();
  // An empty object still counts as one pixel wide and high, so the divisions by Height and Unit
  // below never meet zero.
  Width = std::max(1, Rect.width());
  Height = std::max(1, Rect.height());
  CentreX = Left + Width / 2;
  CentreY = Top + Height / 2;
  Unit = std::min(Width, Height);
}

namespace {

// TBox::KeepInside on the points' coordinates, x and y in turn.
PIX_VECTOR_CLONES void Clamped(double* __restrict p, int n, double loX, double hiX, double loY, double hiY) {
  for (int k = 0; k < n; ++k) {
    const double x = p[2 * k], y = p[2 * k + 1];
    p[2 * k] = x < loX ? loX : hiX < x ? hiX : x;
    p[2 * k + 1] = y < loY ? loY : hiY < y ? hiY : y;
  }
}

}  // namespace

void TBox::KeepInside(QPointF* points, int n) const {
  Clamped(reinterpret_cast<double*>(points), n, Left + 0.5, Left + Width - 0.5, Top + 0.5, Top + Height - 0.5);
}

TMove AboutCentre(const TBox& box, const TEffectContext& where, QSize size, double cx, double cy,
                  const std::function<distort::TStep(double d)>& step) {
  // The map measures in the parent's heights, across stretched to a circle.
  const double height = distort::ParentRect(where).height();
  // The map is shared so that copies of the move use the same one. With a parent 600 high, the
  // map's distance 0.5 reaches step as 300 pixels.
  auto map = std::make_shared<const distort::TCentreMap>(size, where, cx, cy, box.Width / box.Height,
                                                         [&](double d) { return step(d * height); });
  if (!map->Moves()) return {};
  return {[&box, map](int y, int x0, int x1, QPointF* points) {
    map->Row(y, x0, x1, points);
    box.KeepInside(points, x1 - x0);
  }};
}

QImage MixChanged(const QImage& picture, const QImage& target, double progress, const TEffectContext& where,
                  const std::function<QImage(const QImage& image, bool isTarget)>& change) {
  const QRect rect = ObjectRect(where);
  const std::uint32_t w = Weight(progress);
  // At the ends only one of the two is seen: the other is left alone.
  QImage out = w == 256 ? pix::Copy(picture) : change(picture, false).convertToFormat(QImage::Format_ARGB32_Premultiplied);
  if (w == 0) return out;
  MixInside(out, change(Fitted(target, out, where), true), w, rect);
  return out;
}

QImage MovedMix(const QImage& picture, const QImage& target, double progress, const TEffectContext& where,
                const TMove& forPicture, const TMove& forTarget) {
  const std::uint32_t w = Weight(progress);
  return pix::RemapMix(picture, w ? Fitted(target, picture, where) : QImage(), ObjectRect(where), w, forPicture,
                       forTarget);
}

// The ends are tested because sin(pi) in doubles is a tiny number, not 0, and a caller comparing
// the amount with 0 would miss it.
double Bump(double t) { return t <= 0 || t >= 1 ? 0.0 : std::sin(std::numbers::pi * t); }

double Peak(double t) { return t <= 0 || t >= 1 ? 0.0 : 1 - std::abs(2 * t - 1); }

// The conversion to 32 bits wraps, so negative coordinates are valid. Scramble(0) is 0, so the
// constant added to the seed keeps seed 0 from dropping out of the hash.
std::uint32_t Hash(std::int64_t x, std::int64_t y, std::uint32_t seed) {
  return Scramble((std::uint32_t(x) * 0x8DA6B343u) ^ (std::uint32_t(y) * 0xD8163841u) ^ Scramble(seed + 0x9E3779B9u));
}

std::uint32_t SeedBits(double seed) {
  // The factor is 2^32 - 1, so seed 1 gives the largest 32-bit value instead of wrapping to 0.
  return std::uint32_t(std::uint64_t(std::llround(std::clamp(seed, 0.0, 1.0) * 4294967295.0)));
}

double Noise(double x, double y) {
  if (!(std::abs(x) < 1e9 && std::abs(y) < 1e9)) return 0.5;  // NaN too
  // A floor, not a bare cast, keeps negative points in the right cell: -0.3 lies in cell -1 with
  // tx 0.7.
  const double fx = std::floor(x), fy = std::floor(y);
  const auto ix = std::int64_t(fx), iy = std::int64_t(fy);
  double tx = x - fx, ty = y - fy;
  tx = tx * tx * (3 - 2 * tx);
  ty = ty * ty * (3 - 2 * ty);
  auto at = [](std::int64_t i, std::int64_t j) { return Fraction(Hash(i, j, 0)); };
  const double top = at(ix, iy) + (at(ix + 1, iy) - at(ix, iy)) * tx;
  const double bottom = at(ix, iy + 1) + (at(ix + 1, iy + 1) - at(ix, iy + 1)) * tx;
  return top + (bottom - top) * ty;
}

TCreases::TCreases(const TBox& box, double seed)
    : FLeft(box.Left), FTop(box.Top), FPerPixel(7 / box.Unit), FShiftX(seed * 53.7), FShiftY(seed * 29.3) {
  // Whole grid points from the one at or before the box's first corner to
  // the one past its last.
  const double x0 = std::floor(FShiftX), y0 = std::floor(FShiftY);
  // The fraction of the shift stays here, while its whole part goes into the hashed grid points.
  // Seed 0.3 shifts x by 16.11, so x0 is 16 and FShiftX 0.11; a box 300 by 150 then needs
  // ceil(14.11) + 2 = 17 columns.
  FShiftX -= x0;
  FShiftY -= y0;
  FColumns = int(std::ceil(FShiftX + box.Width * FPerPixel)) + 2;
  FRows = int(std::ceil(FShiftY + box.Height * FPerPixel)) + 2;
  FCorners.reserve(std::size_t(FColumns) * std::size_t(FRows));
  for (int j = 0; j < FRows; ++j)
    for (int i = 0; i < FColumns; ++i) {
      const auto gx = std::int64_t(x0) + i, gy = std::int64_t(y0) + j;
      FCorners.emplace_back(2 * Fraction(Hash(gx, gy, 0)) - 1, 2 * Fraction(Hash(gx, gy, 1)) - 1);
    }
}

double TCreases::Across(double x) const { return std::clamp((x - FLeft) * FPerPixel + FShiftX, 0.0, FColumns - 1.0); }

QPointF TCreases::operator()(double x, double y) const {
  const double gx = Across(x);
  const double gy = std::clamp((y - FTop) * FPerPixel + FShiftY, 0.0, FRows - 1.0);
  // The cell is capped at FRows - 2 so that the corners below it exist; gy at its limit gives ty =
  // 1.
  const int i = Column(gx), j = std::min(int(gy), FRows - 2);
  const double tx = gx - i, ty = gy - j;
  const QPointF* row = FCorners.data() + std::size_t(j) * std::size_t(FColumns) + i;
  const QPointF top = row[0] + (row[1] - row[0]) * tx;
  const QPointF bottom = row[FColumns] + (row[FColumns + 1] - row[FColumns]) * tx;
  return top + (bottom - top) * ty;
}

namespace {

// What a run of pixels in one cell of the creases needs: the operations of
// TCreases::operator() and of the move, with the cell's corners (top, top's
// step across, bottom, bottom's step) taken out of the loop.
struct TCreasedRun {
  double Left, PerPixel, ShiftX, LastX;  // as Across() reads x
  double Column, Ty;
  double Ax, Ay, Dx, Dy, Bx, By, Ex, Ey;
  double Reach, CentreX, CentreY, Cs, Sn;
  double LoX, HiX, LoY, HiY;  // the box's pixel centres
};

// Must give the same points as operator(), so a change to the interpolation belongs in both.
// Turned is a template parameter to keep its test out of the loop.
template <bool Turned>
PIX_VECTOR_CLONES void CreasedRun(const TCreasedRun r, int x, int n, double py, double* __restrict out) {
  for (int k = 0; k < n; ++k) {
    const double px = (x + k) + 0.5;
    double gx = (px - r.Left) * r.PerPixel + r.ShiftX;
    gx = gx < 0.0 ? 0.0 : r.LastX < gx ? r.LastX : gx;
    const double tx = gx - r.Column;
    const double topX = r.Ax + r.Dx * tx, topY = r.Ay + r.Dy * tx;
    const double bottomX = r.Bx + r.Ex * tx, bottomY = r.By + r.Ey * tx;
    const double cx = topX + (bottomX - topX) * r.Ty, cy = topY + (bottomY - topY) * r.Ty;
    double qx = px, qy = py;
    if constexpr (Turned) {
      const double dx = px - r.CentreX, dy = py - r.CentreY;
      qx = r.CentreX + dx * r.Cs - dy * r.Sn;
      qy = r.CentreY + dx * r.Sn + dy * r.Cs;
    }
    // The shift is read at the unturned pixel and added after the turn: a reach of 15 and a cx of
    // -0.4 move the point 6 pixels left.
    qx = qx + cx * r.Reach;
    qy = qy + cy * r.Reach;
    out[2 * k] = qx < r.LoX ? r.LoX : r.HiX < qx ? r.HiX : qx;
    out[2 * k + 1] = qy < r.LoY ? r.LoY : r.HiY < qy ? r.HiY : qy;
  }
}

}  // namespace

TMove TCreases::Move(const TBox& box, double reach, bool turned, double cs, double sn) const {
  return {[this, &box, reach, turned, cs, sn](int y, int x0, int x1, QPointF* points) {
    const double py = y + 0.5;
    const double gy = std::clamp((py - FTop) * FPerPixel + FShiftY, 0.0, FRows - 1.0);
    const int j = std::min(int(gy), FRows - 2);
    // Filled by position, so the order must follow the struct's fields; Column and the eight
    // corner values stay 0 until each run sets them.
    TCreasedRun r{FLeft, FPerPixel, FShiftX, FColumns - 1.0, 0, gy - j, 0, 0, 0, 0, 0, 0, 0, 0, reach,
                  box.CentreX, box.CentreY, cs, sn, box.Left + 0.5, box.Left + box.Width - 0.5, box.Top + 0.5,
                  box.Top + box.Height - 0.5};
    const auto column = [&](int x) { return Column(Across(x + 0.5)); };
    for (int x = x0; x < x1;) {
      // The run of pixels in this cell: the cells grow along the row, and
      // the run's end, estimated, is settled by the cells themselves.
      const int i = column(x);
      int end = x1;
      if (i < FColumns - 2) {
        // Solves Across(x + 0.5) = i + 1 for x. With FLeft 0, FPerPixel 0.05, FShiftX 0.1 and i 0
        // it is 17.5, so the run ends before pixel 18.
        const double reaches = (i + 1 - FShiftX) / FPerPixel + FLeft - 0.5;
        // Taking the smaller of the estimate and x1 first keeps the cast within int, and the lower
        // limit x + 1 makes the outer loop advance. Rounding may put the estimate off, which the
        // two loops below correct.
        end = std::clamp(int(std::ceil(std::min(reaches, double(x1)))), x + 1, x1);
        while (end > x + 1 && column(end - 1) > i) --end;
        while (end < x1 && column(end) == i) ++end;
      }
      const QPointF* row = FCorners.data() + std::size_t(j) * std::size_t(FColumns) + i;
      const QPointF d = row[1] - row[0], e = row[FColumns + 1] - row[FColumns];
      r.Column = i;
      r.Ax = row[0].x(), r.Ay = row[0].y(), r.Dx = d.x(), r.Dy = d.y();
      r.Bx = row[FColumns].x(), r.By = row[FColumns].y(), r.Ex = e.x(), r.Ey = e.y();
      auto* out = reinterpret_cast<double*>(points + (x - x0));
      if (turned) CreasedRun<true>(r, x, end - x, py, out);
      else CreasedRun<false>(r, x, end - x, py, out);
      x = end;
    }
  }};
}

}  // namespace trans
