#pragma once
// Helpers of the shape tests: pixels of shapes drawn into small offscreen
// images, checked against values worked out by hand, and wheel input.

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QWheelEvent>
#include <QWidget>
#include <QtTest/qtestspontaneevent.h>

#include "lib/gui/shapes/shapecommon.h"

namespace shapetest {

constexpr QRgb kNone = 0x00000000, kRed = 0xFFFF0000, kBlue = 0xFF0000FF, kBlack = 0xFF000000,
               kWhite = 0xFFFFFFFF;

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

// A shape of w x h at 0, 0 with the given fill and stroke.
template <class S>
void Look(S& s, float w, float h, TAlphaColor fill, bool fillOn, TAlphaColor stroke, bool strokeOn,
          float thickness) {
  s.SetBounds(0, 0, w, h);
  s.SetFill({fill, fillOn});
  TShapeStroke st;
  st.Color = stroke;
  st.On = strokeOn;
  st.Thickness = thickness;
  s.SetStroke(st);
}

// A wheel turn at `at` in w, as the system sends it: unhandled, it goes on
// to the parent.
inline void Wheel(QWidget* w, QPoint at, int delta) {
  QWheelEvent e(QPointF(at), QPointF(w->mapToGlobal(at)), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                Qt::NoScrollPhase, false);
  QSpontaneKeyEvent::setSpontaneous(&e);
  qApp->notify(w, &e);
}

}  // namespace shapetest
