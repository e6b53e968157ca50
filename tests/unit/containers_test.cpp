// Layouts, panels and scroll boxes with real widgets offscreen: mouse input
// into BASIC programs, the wheel's handled result against a scroll box,
// drag events on panels, paint, the report forms of failed event functions,
// and a scroll box's content widget following its children.
#include <gtest/gtest.h>

#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QtTest/qtestspontaneevent.h>
#include <cmath>

#include "core/eventbridge.h"
#include "lib/gui/frame/drag.h"
#include "lib/gui/windows/scrollboxlib.h"
#include "tests/unit/gui_harness.h"

namespace {

class Containers : public guitest::TGuiFixture {
protected:
  // A wheel notch over `w` as the window system sends it: unhandled, it
  // goes on to the parent widgets.
  static void Wheel(QWidget* w, int delta) {
    QWheelEvent e(QPointF(5, 5), QPointF(w->mapToGlobal(QPoint(5, 5))), QPoint(), QPoint(0, delta), Qt::NoButton,
                  Qt::NoModifier, Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&e);
    qApp->notify(w, &e);
  }
};

TEST_F(Containers, PanelsTakeClicksAtOnceLayoutsAfterHitTest) {
  Run(QStringLiteral(
      "FUNCTION PClick(o#)\n  PRINTLN \"panel click\"\nENDFUNCTION\n"
      "FUNCTION LClick(o#)\n  PRINTLN \"layout click\"\nENDFUNCTION\n"
      "FUNCTION LDouble(o#)\n  PRINTLN \"layout double\"\nENDFUNCTION\n"
      "FUNCTION Down(o#, b, x, y, s$)\n  PRINTLN \"down \"; b; \" \"; x; \" \"; y; \" \"; s$\nENDFUNCTION\n"
      "FUNCTION Move(o#, x, y, s$)\n  PRINTLN \"move \"; x; \" \"; y; \" \"; s$\nENDFUNCTION\n"
      "w# = tstwin#(300, 200)\np# = panel#(w#, 0, 0, 200, 200)\nl# = layout#(p#, 10.5, 10, 50, 50)\n"
      "x# = panel_onclick#(p#, \"PClick\")\nx# = layout_onclick#(l#, \"LClick\")\n"
      "x# = layout_ondblclick#(l#, \"LDouble\")\nx# = layout_onmousedown#(l#, \"Down\")\n"
      "x# = layout_onmousemove#(l#, \"Move\")\n"
      "FUNCTION HitOn()\n  x# = layout_hittest#(l#, 1)\nENDFUNCTION\n"));
  ShowWindows();
  MarkSeen();
  QWidget* l = WidgetOf("l");
  // Without hit testing the layout lets the click through to its panel.
  QTest::mouseClick(l, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(Printed(), QStringList({"panel click"}));
  CallUser(QStringLiteral("hiton@"));
  QTest::mouseClick(l, Qt::RightButton, Qt::ShiftModifier | Qt::ControlModifier, QPoint(3, 4));
  QTest::mouseClick(l, Qt::LeftButton, {}, QPoint(6, 7));
  QTest::mouseDClick(l, Qt::LeftButton, {}, QPoint(6, 7));
  QTest::mouseMove(l, QPoint(8, 9));
  const QStringList printed = Printed();
  // The double click's first press may already count as the second click
  // of the single click before it.
  ASSERT_GE(printed.size(), 4);
  EXPECT_EQ(printed.mid(0, 3), QStringList({"down 1 3 4 SCR", "down 0 6 7 L", "layout click"}));
  EXPECT_TRUE(printed.last().startsWith(QStringLiteral("move 8 9")));
  EXPECT_TRUE(printed.contains(QStringLiteral("layout double")));
  EXPECT_FALSE(printed.contains(QStringLiteral("panel click")));
}

TEST_F(Containers, WheelHandledStopsAtTheLayoutOtherwiseTheBoxScrolls) {
  Run(QStringLiteral(
      "FUNCTION Wheel(o#, d, s$)\n  PRINTLN \"wheel \"; d\n  RETURN handled\nENDFUNCTION\n"
      "w# = tstwin#(300, 200)\ns# = scrollbox#(w#, 0, 0, 200, 100)\nl# = layout#(s#, 0, 0, 150, 400)\n"
      "x# = layout_onmousewheel#(l#, \"Wheel\")\nx# = layout_hittest#(l#, 1)\nhandled = 1\n"
      "FUNCTION Pass()\n  handled = 0\nENDFUNCTION\n"
      "FUNCTION HitOff()\n  x# = layout_hittest#(l#, 0)\nENDFUNCTION\n"));
  ShowWindows();
  MarkSeen();
  auto* area = qobject_cast<QScrollArea*>(WidgetOf("s"));
  ASSERT_NE(area, nullptr);
  QScrollBar* bar = area->verticalScrollBar();
  EXPECT_EQ(bar->maximum(), 300);
  Wheel(WidgetOf("l"), -120);
  EXPECT_EQ(Printed(), QStringList({"wheel -120"}));
  EXPECT_EQ(bar->value(), 0);
  CallUser(QStringLiteral("pass@"));
  Wheel(WidgetOf("l"), -120);
  EXPECT_EQ(Printed(), QStringList({"wheel -120"}));
  const int scrolled = bar->value();
  EXPECT_GT(scrolled, 0);
  // A layout that takes no hits raises nothing, and the box still scrolls.
  CallUser(QStringLiteral("hitoff@"));
  Wheel(WidgetOf("l"), -120);
  EXPECT_TRUE(Printed().isEmpty());
  EXPECT_GT(bar->value(), scrolled);
}

TEST_F(Containers, DragOverAPanelAcceptsOrRefusesByItsResult) {
  Run(QStringLiteral(
      "FUNCTION Enter(o#, x, y)\n  PRINTLN \"enter \"; x; \" \"; y\nENDFUNCTION\n"
      "FUNCTION Over(o#, x, y)\n  PRINTLN \"over \"; x; \" \"; y\n  RETURN accept\nENDFUNCTION\n"
      "FUNCTION Drop(o#, x, y)\n  PRINTLN \"drop \"; x; \" \"; y\nENDFUNCTION\n"
      "FUNCTION Leave(o#)\n  PRINTLN \"leave\"\nENDFUNCTION\n"
      "w# = tstwin#(300, 200)\na# = tst#(w#, 0, 0, 50, 50)\np# = panel#(w#, 100, 0, 100, 100)\n"
      "q# = panel#(w#, 100, 100, 100, 100)\nx# = tst_dragmode#(a#, 1)\n"
      "x# = panel_ondragenter#(p#, \"Enter\")\nx# = panel_ondragover#(p#, \"Over\")\n"
      "x# = panel_ondragdrop#(p#, \"Drop\")\nx# = panel_ondragleave#(p#, \"Leave\")\n"
      "x# = panel_ondragdrop#(q#, \"Drop\")\naccept = 1\n"
      "FUNCTION Refuse()\n  accept = 0\nENDFUNCTION\n"));
  ShowWindows();
  MarkSeen();
  TGuiObject* a = Object("a");
  TGuiObject* p = Object("p");
  guidrag::Press(a, QPointF(5, 5));
  guidrag::MoveOver(p, QPointF(3, 4));
  guidrag::MoveOver(p, QPointF(6.5, 7));
  EXPECT_EQ(guidrag::Accepted(), TDragOperation::Move);
  guidrag::Release();
  EXPECT_EQ(Printed(), QStringList({"enter 3 4", "over 3 4", "over 6.5 7", "drop 6.5 7"}));
  CallUser(QStringLiteral("refuse@"));
  guidrag::Press(a, QPointF(5, 5));
  guidrag::MoveOver(p, QPointF(1, 1));
  EXPECT_EQ(guidrag::Accepted(), TDragOperation::None);
  guidrag::Release();
  EXPECT_EQ(Printed(), QStringList({"enter 1 1", "over 1 1", "leave"}));
  // Without a drag-over function a panel refuses the drop.
  guidrag::Press(a, QPointF(5, 5));
  guidrag::MoveOver(Object("q"), QPointF(2, 2));
  EXPECT_EQ(guidrag::Accepted(), TDragOperation::None);
  guidrag::Release();
  EXPECT_TRUE(Printed().isEmpty());
}

TEST_F(Containers, LayoutPaintEventAndPanelLook) {
  Run(QStringLiteral(
      "FUNCTION Paint(o#, l, t, r, b)\n  PRINTLN \"paint \"; l; \" \"; t; \" \"; r; \" \"; b\nENDFUNCTION\n"
      "w# = tstwin#(300, 200)\nl# = layout#(w#, 0, 0, 40, 30)\np# = panel#(w#, 50, 0, 40, 30)\n"
      "x# = layout_onpaint#(l#, \"Paint\")\n"));
  ShowWindows();
  MarkSeen();
  WidgetOf("l")->repaint();
  EXPECT_EQ(Printed(), QStringList({"paint 0 0 40 30"}));
  // A layout draws nothing of its own; a panel fills its rectangle.
  EXPECT_FALSE(WidgetOf("l")->autoFillBackground());
  EXPECT_TRUE(WidgetOf("p")->autoFillBackground());
}

TEST_F(Containers, FailedEventFunctionsWriteThreeLinesNamingTheFamily) {
  Run(QStringLiteral("w# = tstwin#(300, 200)\nl# = layout#(w#, 0, 0, 50, 50)\np# = panel#(w#, 60, 0, 50, 50)\n"
                     "x# = layout_onresize#(l#, \"Sized\")\nx# = panel_onmousewheel#(p#, \"Wheel\")\n"));
  ShowWindows();
  guitest::TStubEngine engine;
  engine.Functions = engine.Throwing = {QStringLiteral("sized@#nn"), QStringLiteral("wheel@#n$")};
  SetEventEngine(&engine);
  MarkSeen();
  static_cast<TGuiControl*>(Object("l"))->SetWidth(70);
  Wheel(WidgetOf("p"), 120);
  SetEventEngine(nullptr);
  EXPECT_EQ(Printed(), QStringList({"*** Layout Event Callback Error ***", "Function: sized@#nn", "Error: broken",
                                    "*** Panel Event Callback Error ***", "Function: wheel@#n$", "Error: broken"}));
  EXPECT_FALSE(CallbackRunning || InEventCallback);
}

TEST_F(Containers, ScrollBoxContentFollowsItsChildren) {
  Run(QStringLiteral("x# = pointer#(0)\nw# = tstwin#(300, 200)\ns# = scrollbox#(w#, 0, 0, 200, 100)\n"
                     "c# = tst#(s#, 0, 10.25, 50, 20.5)\nd# = tst#(s#, 0, 150.5, 50, 20.25)\n"
                     "FUNCTION HideD()\n  x# = tst_visible#(d#, 0)\nENDFUNCTION\n"
                     "FUNCTION NoBars()\n  x# = tst_visible#(d#, 1)\n  x# = scrollbox_showscrollbars#(s#, 0)\n"
                     "ENDFUNCTION\n"));
  ShowWindows();
  auto* box = static_cast<TBasScrollBox*>(Object("s"));
  auto* area = qobject_cast<QScrollArea*>(box->Widget());
  ASSERT_NE(area, nullptr);
  QWidget* content = box->ContentWidget();
  // Children's widgets go into the scrolled content.
  EXPECT_EQ(WidgetOf("c")->parentWidget(), content);
  EXPECT_EQ(area->widget(), content);
  // 150.5 + 20.25 reaches below the box: the bar shows and takes its width.
  EXPECT_EQ(box->ContentHeight(), 170.75f);
  const int barWidth = area->verticalScrollBar()->sizeHint().width();
  EXPECT_TRUE(area->verticalScrollBar()->isVisible());
  EXPECT_EQ(box->ContentWidth(), float(200 - barWidth));
  EXPECT_EQ(content->size(), QSize(200 - barWidth, 171));
  EXPECT_EQ(area->viewport()->width(), 200 - barWidth);
  QScrollBar* bar = area->verticalScrollBar();
  EXPECT_EQ(bar->maximum(), 71);
  bar->setValue(bar->maximum());
  EXPECT_EQ(WidgetOf("d")->mapTo(area->viewport(), QPoint(0, 0)).y(), 151 - 71);
  // Hiding the low child shrinks the content; the bar goes.
  CallUser(QStringLiteral("hided@"));
  EXPECT_EQ(box->ContentHeight(), 30.75f);
  EXPECT_EQ(box->ContentWidth(), 200.0f);
  EXPECT_FALSE(area->verticalScrollBar()->isVisible());
  EXPECT_EQ(content->size(), QSize(200, 100));
  // Without scroll bars the content keeps the whole width and still scrolls.
  CallUser(QStringLiteral("nobars@"));
  EXPECT_EQ(box->ContentWidth(), 200.0f);
  EXPECT_FALSE(area->verticalScrollBar()->isVisible());
  EXPECT_EQ(area->verticalScrollBar()->maximum(), 71);
  Wheel(WidgetOf("c"), -120);
  EXPECT_GT(area->verticalScrollBar()->value(), 0);
}

TEST_F(Containers, ADisabledPanelFadesTheTextItHolds) {
  // Red text in a label, an edit box, a memo and a list box: pure red
  // shows only while the panel, and with it each of them, is enabled.
  Run(QStringLiteral("w# = form#(\"Faded\", 300, 240)\np# = panel#(w#, 0, 0, 300, 240)\n"
                     "l# = label#(p#, \"MMMM\", 10, 10)\nx# = label_fontcolor#(l#, \"red\")\n"
                     "e# = edit#(p#, 10, 50, 200, 30)\nx# = edit_text#(e#, \"MMMM\")\n"
                     "x# = edit_fontcolor#(e#, \"red\")\n"
                     "m# = memo#(p#, 10, 100, 200, 60)\nx# = memo_text#(m#, \"MMMM\")\n"
                     "x# = memo_fontcolor#(m#, \"red\")\n"
                     "b# = listbox#(p#, 10, 170, 200, 60)\na = listbox_add(b#, \"MMMM\")\n"
                     "x# = listbox_fontcolor#(b#, \"red\")\n"
                     "FUNCTION Able(n)\n  x# = panel_enabled#(p#, n)\nENDFUNCTION\n"));
  ShowWindows();
  // The rows of the window that hold strongly red pixels, as a set of the
  // controls' bands (label 10..30, edit 50..80, memo 100..160, list 170..230).
  auto redBands = [] {
    const QImage shot = WindowList().first()->Widget()->grab().toImage();
    int bands = 0;
    for (int y = 0; y < shot.height(); ++y)
      for (int x = 0; x < shot.width(); ++x) {
        const QRgb c = shot.pixel(x, y);
        if (qRed(c) > 200 && qGreen(c) < 60 && qBlue(c) < 60) bands |= y < 40 ? 1 : y < 90 ? 2 : y < 165 ? 4 : 8;
      }
    return bands;
  };
  EXPECT_EQ(redBands(), 15);
  CallUser(QStringLiteral("able@n"), {TAsmData::Number(0)});
  EXPECT_EQ(redBands(), 0);
  CallUser(QStringLiteral("able@n"), {TAsmData::Number(1)});
  EXPECT_EQ(redBands(), 15);
}

}  // namespace
