#include "lib/gui/effects/transitions/swipetranslib.h"

#include <cmath>

#include "lib/gui/effects/transitions/transitionframe.h"

using namespace swipetrans;

namespace {

constexpr std::uint32_t kWhite = 0xFFFFFFFFu;

// A premultiplied pixel laid on white paper: each channel c + 255 - alpha,
// which stays within 255, and opaque.
std::uint32_t OnPaper(std::uint32_t p) { return ((p & 0x00FFFFFFu) + (255 - (p >> 24)) * 0x010101u) | 0xFF000000u; }

// The colour channels times `keep` of 256, alpha as it is.
std::uint32_t Darker(std::uint32_t p, std::uint32_t keep) {
  return (trans::Mix(0, p, keep) & 0x00FFFFFFu) | (p & 0xFF000000u);
}

}  // namespace

// The corner of the page at CornerPoint is drawn to MousePoint: the page
// folds along the line halfway between the two, square to the line joining
// them. Beyond the fold, on the corner's side, the page is gone and the
// target shows; the flap, the folded part mirrored over the fold line, shows
// the back of the page: the picture seen through white paper, shaded toward
// the fold by Deep (0 to 100).
QImage swipetrans::Blend(const QImage& picture, const QImage& target, double, const TEffectValues& v,
                         const TEffectContext& where) {
  const QImage src = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  QImage out = trans::Writable(src);
  const QImage t = trans::Fitted(target, out, where);
  const QRect rect = trans::ObjectRect(where);
  const double scale = where.Scale > 0 ? where.Scale : 1;
  const double cx = rect.left() + v[kCornerX] * scale, cy = rect.top() + v[kCornerY] * scale;
  const double mx = rect.left() + v[kMouseX] * scale, my = rect.top() + v[kMouseY] * scale;
  const double length = std::hypot(mx - cx, my - cy);
  if (!(length > 1e-9)) return out;
  const double ux = (mx - cx) / length, uy = (my - cy) / length;
  const double midX = (cx + mx) / 2, midY = (cy + my) / 2, half = length / 2;
  const double deep = v[kDeep] / 100;
  const QRect page = rect & src.rect();
  // A flap pixel lies 2 s from its mirror, so none is farther from the fold
  // than half the page's diagonal.
  const double reach = std::hypot(page.width(), page.height()) / 2;
  trans::ForEachRow(out, rect, [&](int y, int x0, int x1) {
    auto* row = reinterpret_cast<std::uint32_t*>(out.scanLine(y));
    const auto* over = reinterpret_cast<const std::uint32_t*>(t.constScanLine(y));
    const double py = y + 0.5;
    double s = (x0 + 0.5 - midX) * ux + (py - midY) * uy;  // distance past the fold, along the row
    for (int x = x0; x < x1; ++x, s += ux) {
      if (s < 0) {
        row[x] = over[x];
        continue;
      }
      if (s > reach) continue;
      const int fx = int(std::floor(x + 0.5 - 2 * s * ux)), fy = int(std::floor(py - 2 * s * uy));
      if (!page.contains(fx, fy)) continue;
      const auto* from = reinterpret_cast<const std::uint32_t*>(src.constScanLine(fy));
      const std::uint32_t back = trans::Mix(OnPaper(from[fx]), kWhite, 128);
      const double shade = deep * 0.5 * std::max(0.0, 1 - s / half);
      row[x] = Darker(back, trans::Weight(1 - shade));
    }
  });
  return out;
}

void RegisterSwipeTransitionEffectLib(TFunctionTable& table) {
  static const TTransitionUnit unit({
      .Prefix = "swipetrans",
      .ClassName = "TSwipeTransitionEffect",
      .Style = TTransitionStyle::A,
      .Target = TTargetForm::Plain,
      .HasProgress = false,
      .Params = {{"MousePoint.X", 5, 0, 65535},
                 {"MousePoint.Y", 5, 0, 65535},
                 {"Deep", 50, 0, 100},
                 {"CornerPoint.X", 0, 0, 65535},
                 {"CornerPoint.Y", 0, 0, 65535}},
      .Creation = {{kMouseX, 5}, {kMouseY, 5}, {kDeep, 20}},
      .Keys = effects::Rows({effects::Prop("_mousex", kMouseX, TSetRule::Unbounded),
                             effects::Prop("_mousey", kMouseY, TSetRule::Unbounded),
                             effects::Prop("_deep", kDeep, TSetRule::Clamp, 0, 100)}),
      .Blend = swipetrans::Blend,
  });
  unit.Register(table);
}
