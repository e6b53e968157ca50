#pragma once
// Pixel checks of shapes: a shape's own drawing rendered into a small image
// and pixels compared with values worked out by hand.

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <initializer_list>

#include "lib/gui/shapes/shapecommon.h"

namespace shapetest {

constexpr QRgb kNone = 0x00000000, kRed = 0xFFFF0000, kBlack = 0xFF000000;

// The shape's own drawing in an image of w x h, its origin at `at`.
inline QImage Render(TGuiShape& s, int w, int h, QPointF at = {}) {
  QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.translate(at);
  s.PaintContent(p);
  return img;
}

struct TPixel {
  int x, y;
  QRgb rgba;
};

inline void ExpectPixels(const QImage& img, std::initializer_list<TPixel> pixels, const char* what) {
  for (const TPixel& p : pixels)
    EXPECT_EQ(img.pixel(p.x, p.y), p.rgba) << what << " at " << p.x << "," << p.y << ": " << std::hex
                                          << img.pixel(p.x, p.y);
}

// A red figure without a stroke, or a black stroke of `thickness` without
// a fill, on a shape of w x h.
template <class S>
void Look(S& s, float w, float h, float thickness = 0) {
  s.SetBounds(0, 0, w, h);
  s.SetFill({kRed, thickness == 0});
  TShapeStroke st;
  st.Color = kBlack;
  st.On = thickness > 0;
  st.Thickness = thickness;
  s.SetStroke(st);
}

}  // namespace shapetest
