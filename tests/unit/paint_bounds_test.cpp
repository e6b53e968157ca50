// Controls of any size: the model keeps what the program set, the widget
// stays within what its window can show (so one paint is bounded), and the
// part that shows draws and takes input where the model says.
#include <gtest/gtest.h>

#include <QScrollArea>
#include <QScrollBar>

#include "tests/unit/gui_harness.h"

namespace {

class PaintBounds : public guitest::TGuiFixture {
protected:
  // The widget of global `name` in its window's coordinates.
  QRect InWindow(const char* name) {
    QWidget* w = WidgetOf(name);
    return w ? QRect(w->mapTo(w->window(), QPoint()), w->size()) : QRect();
  }
};

TEST_F(PaintBounds, HugeControlsReadBackAndGetWidgetsWithinTheirWindow) {
  const QStringList out = Run(QStringLiteral(
      "w# = form#(\"big\", 400, 300)\n"
      "b# = button#(w#, 10, 10, 80, 22)\nx# = button_width#(b#, 2147483648)\n"
      "c# = combobox#(w#, 1, 1, 16777215, 30)\n"
      "h# = button#(w#, 0, 0, 50, 20)\nx# = button_height#(h#, 1e9)\n"
      "s# = speedbutton#(w#, -1e9, -1e9, 3e9, 3e9)\n"
      "g# = combobox#(w#, 1, 1, 50, 16777215)\n"
      "p# = panel#(w#, -5e8, 0, 1e9, 1e9)\nq# = button#(p#, 5e8, 10, 1e9, 100)\n"
      "r# = rectangle#(w#, -3e38, -3e38, 3.4e38, 3.4e38)\nx# = rectangle_rotation#(r#, 30)\n"
      "l# = label#(w#, \"Huge\", 0, 0, 3e38, 3e38)\n"
      "PRINTLN button_width(b#); \" \"; button_height(h#); \" \"; combobox_width(c#); \" \"; "
      "speedbutton_x(s#); \" \"; button_x(q#)\n"));
  EXPECT_EQ(out.value(0), QStringLiteral("2147483648 1000000000 16777215 -1000000000 500000000"));
  const QRect shows(-64, -64, 400 + 128, 300 + 128);
  for (const char* name : {"b", "c", "h", "s", "g", "p", "q", "r", "l"})
    EXPECT_TRUE(shows.contains(InWindow(name))) << name << ": " << InWindow(name).x() << ","
                                                << InWindow(name).y() << " " << InWindow(name).width() << "x"
                                                << InWindow(name).height();
  // The window with all of it paints (ctest's time-out is the bound).
  ShowWindows();
  EXPECT_FALSE(WindowList().first()->Widget()->grab().isNull());
}

TEST_F(PaintBounds, TheShownPartDrawsWhereTheModelSays) {
  // A rectangle from a billion pixels left of the window to x = 128: its
  // widget is cut on the left, and its right edge with its stroke lies
  // where the model puts it.
  Run(QStringLiteral("w# = form#(\"cut\", 200, 100)\nx# = form_fill#(w#, \"#FFFFFFFF\")\n"
                     "r# = rectangle#(w#, -1e9, 10, 1000000128, 50)\n"
                     "x# = rectangle_fill#(r#, \"#FFFF0000\")\nx# = rectangle_stroke#(r#, \"#FF0000FF\")\n"
                     "x# = rectangle_strokethickness#(r#, 4)\n"));
  EXPECT_LE(InWindow("r").width(), 200 + 128);
  ShowWindows();
  const QImage img = WindowList().first()->Widget()->grab().toImage();
  struct {
    int x, y;
    QRgb rgb;
  } pixels[] = {{100, 30, 0xFFFF0000}, {126, 30, 0xFF0000FF}, {60, 12, 0xFF0000FF}, {140, 30, 0xFFFFFFFF},
                {0, 30, 0xFFFF0000},   {60, 8, 0xFFFFFFFF}};
  for (const auto& p : pixels) EXPECT_EQ(img.pixel(p.x, p.y), p.rgb) << p.x << "," << p.y;
}

TEST_F(PaintBounds, InputOnACutControlGivesModelCoordinates) {
  Run(QStringLiteral("FUNCTION Down(o#, b, x, y, s$)\n  PRINTLN b; \" \"; x; \" \"; y\nENDFUNCTION\n"
                     "w# = form#(\"input\", 300, 200)\n"
                     "b# = button#(w#, -1e6, 10, 2e6, 40)\nx# = button_onmousedown#(b#, \"Down\")\n"));
  ShowWindows();
  MarkSeen();
  QWidget* w = WidgetOf("b");
  // 100 pixels into the window is a million and 100 into the button.
  QTest::mousePress(w, Qt::LeftButton, {}, w->mapFrom(w->window(), QPoint(100, 15)));
  EXPECT_EQ(Printed(), QStringList({"0 1000100 5"}));
}

TEST_F(PaintBounds, CutsFollowTheWindowAndTheScrolling) {
  Run(QStringLiteral("FUNCTION Widen()\n  x# = form_width#(w#, 1000)\nENDFUNCTION\n"
                     "w# = form#(\"follow\", 200, 150)\n"
                     "b# = button#(w#, 0, 0, 1e9, 20)\n"
                     "s# = scrollbox#(w#, 0, 30, 150, 100)\nt# = button#(s#, 0, 0, 100, 1e7)\nx# = w#\n"));
  EXPECT_LE(InWindow("b").right(), 200 + 64);
  ShowWindows();
  CallUser(QStringLiteral("widen@"));
  EXPECT_GE(InWindow("b").right(), 999);
  // The tall child of the scroll box is cut to what of the content shows,
  // and the cut moves with the scrolling.
  QWidget* t = WidgetOf("t");
  EXPECT_LE(t->height(), 100 + 128);
  auto* area = qobject_cast<QScrollArea*>(WidgetOf("s"));
  ASSERT_NE(area, nullptr);
  area->verticalScrollBar()->setValue(5000000);
  EXPECT_TRUE(t->geometry().contains(QRect(0, 5000000, 100, 100))) << t->geometry().y();
  EXPECT_LE(t->height(), 100 + 128);
}

}  // namespace

namespace {

class BigPathInWindow : public guitest::TGuiFixture {};

TEST_F(BigPathInWindow, ItsPictureLandsWhereTheFigureIs) {
  // 60,000 points of a square outline, drawn into a picture, in a window
  // and moved within it: the picture lands on the figure.
  Run(QStringLiteral("w# = form#(\"path\", 300, 200)\nx# = form_fill#(w#, \"#FFFFFFFF\")\n"
                     "p# = path#(w#, 50, 40, 100, 100)\nx# = path_fill#(p#, \"#FF0000FF\")\nx# = path_strokenone#(p#)\n"
                     "s$ = \"M 0 0\" + mulstring$(\" h 0.001\", 20000) + mulstring$(\" v 0.001\", 20000) + "
                     "mulstring$(\" h -0.001\", 20000) + \" Z\"\nx# = path_data#(p#, s$)\n"
                     "FUNCTION Move()\n  x# = path_x#(p#, 150.5)\nENDFUNCTION\n"));
  ShowWindows();
  QImage img = WindowList().first()->Widget()->grab().toImage();
  EXPECT_EQ(img.pixel(100, 90), 0xFF0000FFu);
  EXPECT_EQ(img.pixel(52, 42), 0xFF0000FFu);
  EXPECT_EQ(img.pixel(45, 90), 0xFFFFFFFFu);
  EXPECT_EQ(img.pixel(155, 90), 0xFFFFFFFFu);
  CallUser(QStringLiteral("move@"));
  img = WindowList().first()->Widget()->grab().toImage();
  EXPECT_EQ(img.pixel(100, 90), 0xFFFFFFFFu);
  EXPECT_EQ(img.pixel(200, 90), 0xFF0000FFu);
}

}  // namespace
