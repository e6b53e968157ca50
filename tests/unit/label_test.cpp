// Labels: the text layout as pure functions, and what a label draws
// (alignment, rotation) and the input it takes, through real widgets
// offscreen.
#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QTest>

#include "lib/gui/frame/kinds.h"
#include "lib/gui/text/labellib.h"
#include "tests/unit/gui_harness.h"

namespace {

TEST(LabelLayout, FlagsAndTextSize) {
  // The mask leaves just the horizontal bits, so the vertical alignment and the tab flag cannot
  // affect the comparison.
  EXPECT_EQ(LabelTextFlags(TTextAlign::Center, TTextAlign::Center, false) & Qt::AlignmentFlag::AlignHorizontal_Mask,
            Qt::AlignHCenter);
  EXPECT_EQ(LabelTextFlags(TTextAlign::Trailing, TTextAlign::Leading, true),
            Qt::AlignRight | Qt::AlignTop | Qt::TextExpandTabs | Qt::TextWordWrap);
  EXPECT_EQ(LabelTextFlags(TTextAlign::Leading, TTextAlign::Trailing, false) & (Qt::AlignLeft | Qt::AlignBottom),
            Qt::AlignLeft | Qt::AlignBottom);
  QFont font(QFontDatabase::systemFont(QFontDatabase::GeneralFont).family());
  // A size in pixels does not depend on the screen's resolution, unlike one in points.
  font.setPixelSize(12);
  const QString text = QStringLiteral("one two three four five six");
  const QSizeF line = LabelTextSize(font, text, false, 0);
  // At a third of its one-line width the text needs at least three lines. The slack of one pixel
  // in the checks allows for sizes being rounded up.
  const QSizeF wrapped = LabelTextSize(font, text, true, line.width() / 3);
  EXPECT_GT(line.width(), line.height());
  EXPECT_LE(wrapped.width(), line.width() / 3 + 1);
  EXPECT_GE(wrapped.height(), 3 * line.height() - 1);
  // Sizes are whole pixels, so the widget never cuts a glyph.
  EXPECT_EQ(line.width(), std::ceil(line.width()));
  EXPECT_EQ(LabelTextSize(font, QString(), false, 0).width(), 0);
  // A line break in the text starts a new line even with wrapping off.
  const QSizeF two = LabelTextSize(font, QStringLiteral("a\nb"), false, 0);
  EXPECT_GE(two.height(), 2 * LabelTextSize(font, QStringLiteral("a"), false, 0).height() - 1);
}

class LabelWidget : public guitest::TGuiFixture {
protected:
  // The box around every pixel of the window that is much darker than
  // its background, in window coordinates.
  QRect DarkBox() {
    const QImage shot = WindowList().first()->Widget()->grab().toImage();
    // The bottom right pixel stands for the background, so a test must leave that corner free of
    // text.
    const int bg = qGray(shot.pixel(shot.width() - 1, shot.height() - 1));
    // A default QRect is empty and each dark pixel widens it, so a window with no dark text gives
    // an empty box, which callers check before using its centre.
    QRect box;
    for (int y = 0; y < shot.height(); ++y)
      for (int x = 0; x < shot.width(); ++x)
        if (qGray(shot.pixel(x, y)) < bg - 100) box |= QRect(x, y, 1, 1);
    return box;
  }
};

TEST_F(LabelWidget, AlignmentPlacesTheText) {
  Run(QStringLiteral("w# = tstwin#(300, 90)\nl# = label#(w#, \"Mm\", 0, 0, 300, 90)\nx# = label_fontsize#(l#, 20)\n"
                     "FUNCTION Align(h, v)\n  x# = label_textalign#(l#, h)\n  x# = label_vertalign#(l#, v)\nENDFUNCTION\n"));
  ShowWindows();
  struct TCase {
    int h, v;
    int column, row;  // which third of the label holds the text's centre
  };
  // For both directions 0 is centre, 1 the leading edge and 2 the trailing edge. Values outside
  // that range, such as 7 and -3, act as centre.
  const TCase cases[] = {{0, 0, 1, 1}, {1, 0, 0, 1}, {2, 0, 2, 1}, {1, 1, 0, 0}, {2, 2, 2, 2}, {0, 2, 1, 2}, {7, -3, 1, 1}};
  for (const TCase& c : cases) {
    CallUser(QStringLiteral("align@nn"), {TAsmData::Number(c.h), TAsmData::Number(c.v)});
    const QRect box = DarkBox();
    ASSERT_FALSE(box.isEmpty()) << c.h << "," << c.v;
    // The label fills the 300 by 90 window, so its thirds are 100 pixels wide and 30 high: a
    // centre near x = 150 falls in column 1.
    EXPECT_EQ(box.center().x() / 100, c.column) << c.h << "," << c.v;
    EXPECT_EQ(box.center().y() / 30, c.row) << c.h << "," << c.v;
  }
}

TEST_F(LabelWidget, AHugeTextIsKeptWholeAndShownInPart) {
  // A million characters read back whole; the label lays out, sizes itself
  // by and draws only its first 32,768, so no paint of it takes long.
  const QStringList out = Run(QStringLiteral(
      "w# = tstwin#(300, 90)\nl# = label#(w#, mulstring$(\"x\", 1000000), 0, 0, 300, 90)\n"
      "x# = label_autosize#(l#, 1)\nPRINTLN len(label_text$(l#))\nPRINTLN label_width(l#)\n"
      "x# = label_text#(l#, mulstring$(\"x\", 32768))\nPRINTLN label_width(l#)\n"));
  // The list is indexed right after this, so the test has to stop here if the script printed too
  // little.
  ASSERT_GE(out.size(), 3);
  EXPECT_EQ(out[0], QStringLiteral("1000000"));
  // The first width was measured with a million characters and the second with exactly 32,768.
  // They agree only if sizing ignores everything past that limit.
  EXPECT_EQ(out[1], out[2]);
  ShowWindows();
  EXPECT_FALSE(WindowList().first()->Widget()->grab().isNull());
}

TEST_F(LabelWidget, RotationTurnsTheTextAboutItsCentre) {
  Run(QStringLiteral("w# = tstwin#(300, 300)\nl# = label#(w#, \"MMMMMMMM\", 100, 140)\nx# = label_fontsize#(l#, 20)\n"
                     "FUNCTION Turn(a)\n  x# = label_rotation#(l#, a)\nENDFUNCTION\n"));
  ShowWindows();
  const QRect flat = DarkBox();
  // The text must be clearly wider than high, or a quarter turn could not be told from no turn at
  // all.
  ASSERT_GT(flat.width(), 2 * flat.height());
  CallUser(QStringLiteral("turn@n"), {TAsmData::Number(90)});
  const QRect turned = DarkBox();
  EXPECT_GT(turned.height(), 2 * turned.width());
  // Turning by 90 degrees swaps width and height. The three pixels of tolerance allow for glyphs
  // being drawn slightly differently when rotated.
  EXPECT_NEAR(turned.height(), flat.width(), 3);
  EXPECT_NEAR(turned.center().x(), flat.center().x(), 3);
  EXPECT_NEAR(turned.center().y(), flat.center().y(), 3);
  // The model keeps its box; only the drawing turns.
  auto* l = static_cast<TGuiControl*>(Object("l"));
  EXPECT_EQ(l->X(), 100.0f);
  EXPECT_EQ(l->RotationAngle(), 90.0f);
}

TEST_F(LabelWidget, ClicksPassThroughUntilHitTestIsOn) {
  Run(QStringLiteral(
      "FUNCTION Down(o#, b, x, y, s$)\n  PRINTLN \"label down \"; b; \" \"; x; \" \"; y; \" \"; s$\nENDFUNCTION\n"
      "FUNCTION Click(o#)\n  PRINTLN \"label click\"\nENDFUNCTION\n"
      "FUNCTION Under(o#)\n  PRINTLN \"under click\"\nENDFUNCTION\n"
      "w# = tstwin#(300, 200)\np# = tst#(w#, 0, 0, 200, 100)\nl# = label#(p#, \"Press me\", 10, 10, 100, 30)\n"
      "x# = tst_onclick#(p#, \"Under\")\nx# = label_onclick#(l#, \"Click\")\nx# = label_onmousedown#(l#, \"Down\")\n"
      "FUNCTION Hits()\n  x# = label_hittest#(l#, 1)\nENDFUNCTION\n"));
  ShowWindows();
  MarkSeen();
  QTest::mouseClick(WidgetOf("l"), Qt::LeftButton, {}, QPoint(5, 5));
  // With hit testing off, the label's own click and mouse-down handlers stay silent and the panel
  // beneath gets the click.
  EXPECT_EQ(Printed(), QStringList({"under click"}));
  CallUser(QStringLiteral("hits@"));
  QTest::mousePress(WidgetOf("l"), Qt::LeftButton, Qt::ShiftModifier | Qt::AltModifier, QPoint(6, 7));
  QTest::mouseRelease(WidgetOf("l"), Qt::LeftButton, Qt::ShiftModifier | Qt::AltModifier, QPoint(6, 7));
  QTest::mousePress(WidgetOf("l"), Qt::RightButton, Qt::ControlModifier, QPoint(8, 9));
  QTest::mouseRelease(WidgetOf("l"), Qt::RightButton, Qt::ControlModifier, QPoint(8, 9));
  // The left press reports button 0, its position in the label and SAL for Shift, Alt and the left
  // button; the right one reports 1 and CR for Ctrl and the right button. Only the left button
  // leads to a click, printed after its press, and the panel beneath no longer reacts.
  EXPECT_EQ(Printed(), QStringList({"label down 0 6 7 SAL", "label click", "label down 1 8 9 CR"}));
}

}  // namespace
