/*
 * Converts alignment numbers to layouts and back, and lays out a parent's children in two phases.
 * Edge-docked items come first, each taking its strip from one shared area; the remaining visible
 * items are then placed without reducing that area, so they may overlap. Rectangles are edited in
 * place in the caller's span, and nothing is kept between calls.
 */
#include "lib/gui/frame/align.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

using A = TAlignLayout;

// The index is the number, so kFull[9] is Client and reordering entries changes what a number
// means. Layouts not listed, such as TopLeft, read back as 0 and are not moved by AlignChildren.
constexpr std::array<A, 20> kFull = {
    A::None,     A::Top,        A::Left,       A::Right,      A::Bottom,     A::MostTop,    A::MostBottom,
    A::MostLeft, A::MostRight,  A::Client,     A::Contents,   A::Center,     A::VertCenter, A::HorzCenter,
    A::Horizontal, A::Vertical, A::Scale,      A::Fit,        A::FitLeft,    A::FitRight};

bool InMap(int n, TAlignMap map) {
  switch (map) {
    case TAlignMap::Full: return true;
    case TAlignMap::Subset: return n == 0 || n == 1 || n == 2 || n == 3 || n == 4 || n == 9 || n == 11;
    case TAlignMap::NoFit: return n <= 16;
  }
  return false;
}

// NaN is tested by itself because it would pass the v < 0 comparison.
float NonNegative(float v) { return std::isnan(v) || v < 0 ? 0.0f : v; }

struct TArea {
  float X, Y, W, H;
};

// Docks one item at an edge of `area` and takes its room from the area.
void Dock(TAlignItem& it, TArea& area, A side) {
  const TBoundsF& m = it.Margins;
  TRectF& r = it.Rect;
  switch (side) {
    case A::Top:
    case A::MostTop:
      r.X = area.X + m.Left;
      r.Y = area.Y + m.Top;
      r.W = NonNegative(area.W - m.Left - m.Right);
      // The item keeps its height: 30 tall with margins of 5 in an area at Y 0, 100 high, leaves Y
      // 40 and height 60. An item taller than the area still moves Y by its full amount while the
      // height stops at 0.
      area.Y += r.H + m.Top + m.Bottom;
      area.H = NonNegative(area.H - (r.H + m.Top + m.Bottom));
      break;
    case A::Bottom:
    case A::MostBottom:
      r.X = area.X + m.Left;
      // Measured from the far edge, so it must be read before area.H shrinks; area.Y stays.
      r.Y = area.Y + area.H - m.Bottom - r.H;
      r.W = NonNegative(area.W - m.Left - m.Right);
      area.H = NonNegative(area.H - (r.H + m.Top + m.Bottom));
      break;
    case A::Left:
    case A::MostLeft:
      r.X = area.X + m.Left;
      r.Y = area.Y + m.Top;
      r.H = NonNegative(area.H - m.Top - m.Bottom);
      area.X += r.W + m.Left + m.Right;
      area.W = NonNegative(area.W - (r.W + m.Left + m.Right));
      break;
    case A::Right:
    case A::MostRight:
      r.X = area.X + area.W - m.Right - r.W;
      r.Y = area.Y + m.Top;
      r.H = NonNegative(area.H - m.Top - m.Bottom);
      area.W = NonNegative(area.W - (r.W + m.Left + m.Right));
      break;
    default:
      break;
  }
}

// Places an item inside `area` without taking room from it.
void Place(TAlignItem& it, const TArea& area, const TArea& whole) {
  const TBoundsF& m = it.Margins;
  TRectF& r = it.Rect;
  const float innerX = area.X + m.Left, innerY = area.Y + m.Top;
  const float innerW = NonNegative(area.W - m.Left - m.Right);
  const float innerH = NonNegative(area.H - m.Top - m.Bottom);
  switch (it.Align) {
    case A::Client:
      r = {innerX, innerY, innerW, innerH};
      break;
    case A::Contents:
      // Measured from the whole parent, so padding and docked items are ignored.
      r = {whole.X + m.Left, whole.Y + m.Top, NonNegative(whole.W - m.Left - m.Right),
           NonNegative(whole.H - m.Top - m.Bottom)};
      break;
    case A::Center:
      r.X = innerX + (innerW - r.W) / 2;
      r.Y = innerY + (innerH - r.H) / 2;
      break;
    case A::VertCenter:
      r.X = innerX;
      r.W = innerW;
      r.Y = innerY + (innerH - r.H) / 2;
      break;
    case A::HorzCenter:
      r.Y = innerY;
      r.H = innerH;
      r.X = innerX + (innerW - r.W) / 2;
      break;
    case A::Horizontal:
      r.X = innerX;
      r.W = innerW;
      break;
    case A::Vertical:
      r.Y = innerY;
      r.H = innerH;
      break;
    case A::Fit:
    case A::FitLeft:
    case A::FitRight: {
      // Without a size there is no ratio to keep and the division below would be by zero, so the
      // item fills the space.
      if (r.W <= 0 || r.H <= 0) {
        r = {innerX, innerY, innerW, innerH};
        break;
      }
      // The smaller ratio keeps the proportions: 200 by 100 in a 100 by 100 space gives 0.5, hence
      // 100 by 50, centred 25 down. Small items are enlarged too.
      const float s = std::min(innerW / r.W, innerH / r.H);
      r.W *= s;
      r.H *= s;
      r.Y = innerY + (innerH - r.H) / 2;
      r.X = it.Align == A::FitLeft    ? innerX
            : it.Align == A::FitRight ? innerX + innerW - r.W
                                      : innerX + (innerW - r.W) / 2;
      break;
    }
    default:
      break;
  }
}

}  // namespace

TAlignLayout BasicAlignToAlignLayout(int n, TAlignMap map) {
  if (n < 0 || n >= int(kFull.size())) return A::None;
  if (!InMap(n, map)) return A::None;
  return kFull[std::size_t(n)];
}

int AlignLayoutToBasicAlign(TAlignLayout a, TAlignMap map) {
  // A layout whose number lies outside the map reads 0, as None does: Fit is 17, so NoFit gives 0.
  for (int n = 0; n < int(kFull.size()); ++n)
    if (kFull[std::size_t(n)] == a) return InMap(n, map) ? n : 0;
  return 0;
}

void AlignChildren(float width, float height, const TBoundsF& padding, std::span<TAlignItem> items,
                   float oldWidth, float oldHeight) {
  const TArea whole{0, 0, NonNegative(width), NonNegative(height)};
  TArea area{padding.Left, padding.Top, NonNegative(width - padding.Left - padding.Right),
             NonNegative(height - padding.Top - padding.Bottom)};
  // The Most- edges first, then the plain edges, each pass in child order;
  // what is left goes to the fillers.
  for (A pass : {A::MostTop, A::MostBottom, A::MostLeft, A::MostRight, A::Top, A::Bottom, A::Left, A::Right})
    for (TAlignItem& it : items)
      if (it.Visible && it.Align == pass) Dock(it, area, pass);
  // Runs once the area is final. Docked items come through here too, but Place has no case for
  // them and leaves them as docked.
  for (TAlignItem& it : items) {
    if (!it.Visible) continue;
    if (it.Align == A::Scale) {
      // Scaling starts from the current rectangle, so repeating a call with the same sizes
      // compounds it. From width 200 to 300, X 10 and W 40 become 15 and 60.
      if (oldWidth > 0 && oldHeight > 0 && (oldWidth != width || oldHeight != height)) {
        const float sx = width / oldWidth, sy = height / oldHeight;
        it.Rect = {it.Rect.X * sx, it.Rect.Y * sy, it.Rect.W * sx, it.Rect.H * sy};
      }
      continue;
    }
    Place(it, area, whole);
  }
}
