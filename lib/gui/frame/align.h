#pragma once
// The align engine: docking of children inside a parent, as a pure function
// on rectangles. Children are laid out in their order in the parent, with
// their margins inside the parent's padding.

#include <cstdint>
#include <span>

// The alignments, in the order and with the ordinals BASIC programs meet.
enum class TAlignLayout : std::uint8_t {
  None, Top, TopLeft, TopCenter, TopRight, Left, LeftTop, LeftCenter, LeftBottom,
  Right, RightTop, RightCenter, RightBottom, Bottom, BottomLeft, BottomCenter, BottomRight,
  MostTop, MostBottom, MostLeft, MostRight, Client, Contents, Center, VertCenter, HorzCenter,
  Horizontal, Vertical, Scale, Fit, FitLeft, FitRight,
};
constexpr int kAlignLayoutCount = 32;

// Which BASIC align numbers a family reaches.
enum class TAlignMap : std::uint8_t {
  Full,    // 0..19: None, Top, Left, Right, Bottom, the Most- four, Client, Contents,
           // Center, VertCenter, HorzCenter, Horizontal, Vertical, Scale, Fit, FitLeft, FitRight
  Subset,  // 0, 1, 2, 3, 4, 9 and 11 of the full map
  NoFit,   // 0..16: the full map without Fit, FitLeft and FitRight
};

// A number outside the map gives None; a layout without a number reads 0.
TAlignLayout BasicAlignToAlignLayout(int n, TAlignMap map = TAlignMap::Full);
int AlignLayoutToBasicAlign(TAlignLayout a, TAlignMap map = TAlignMap::Full);

struct TBoundsF {
  float Left = 0, Top = 0, Right = 0, Bottom = 0;
  bool operator==(const TBoundsF&) const = default;
};

struct TRectF {
  float X = 0, Y = 0, W = 0, H = 0;
  bool operator==(const TRectF&) const = default;
};

struct TAlignItem {
  TAlignLayout Align = TAlignLayout::None;
  TRectF Rect;  // in: the child's bounds now; out: its aligned bounds
  TBoundsF Margins;
  bool Visible = true;
};

// Lays out `items` inside a parent of the given client size and padding.
// Unaligned and invisible items keep their rectangles. When the parent was
// resized, `oldWidth` and `oldHeight` give its size before, for Scale;
// otherwise pass the current size. Pure: no widgets, no state.
void AlignChildren(float width, float height, const TBoundsF& padding, std::span<TAlignItem> items,
                   float oldWidth, float oldHeight);
