// Pixel filters of the effects on small pictures with pixels worked out by
// hand, and the effect stack drawing a control's effects in child order.

#include <gtest/gtest.h>

#include <QColor>
#include <QEnterEvent>
#include <QImage>
#include <QPointer>
#include <QTest>
#include <atomic>
#include <vector>

#include "lib/gui/effects/filters/effectframe.h"
#include "lib/gui/effects/pixels.h"
#include "tests/unit/gui_harness.h"

namespace {

// A new QImage holds uninitialised memory, so the fill is what makes the picture transparent. The
// format is premultiplied: a colour channel must not exceed its alpha, and the tests write pixels
// such as qRgba(90, 30, 0, 90) in that form.
QImage Clear(int w, int h) {
  QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
  img.fill(0);
  return img;
}

// For this format pixel() gives the stored premultiplied value, so results compare directly with
// qRgba literals and 0u stands for full transparency.
QRgb At(const QImage& img, int x, int y) { return img.pixel(x, y); }

// Takes Qt's channel readers such as qAlpha or qRed as a plain function pointer, so one loop can
// total any channel and two totals can be compared.
long ChannelSum(const QImage& img, int (*channel)(QRgb)) {
  long sum = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) sum += channel(img.pixel(x, y));
  return sum;
}

TEST(PixelFilters, BoxPassesAreRoundedMeansWithTransparencyOutside) {
  QImage row = Clear(5, 1);
  row.setPixel(0, 0, qRgba(90, 30, 0, 90));
  row.setPixel(1, 0, qRgba(30, 30, 30, 30));
  const QImage h = pix::BoxPassH(row, 1);
  // (0 + 90 + 30) / 3 = 40, (90 + 30 + 0) / 3 = 40, 30 / 3 = 10, then 0
  EXPECT_EQ(At(h, 0, 0), qRgba(40, 20, 10, 40));
  // The channels are averaged separately: blue is (0 + 30 + 0) / 3 = 10 while alpha is (90 + 30 +
  // 0) / 3 = 40.
  EXPECT_EQ(At(h, 1, 0), qRgba(40, 20, 10, 40));
  EXPECT_EQ(At(h, 2, 0), qRgba(10, 10, 10, 10));
  EXPECT_EQ(At(h, 3, 0), 0u);
  // Alpha8 masks take the same passes, along columns too.
  QImage mask(1, 4, QImage::Format_Alpha8);
  mask.fill(0);
  // Row 1 is reached through scanLine because QImage pads each row to a multiple of four bytes;
  // the pixels of this one-byte-wide column are not adjacent in memory.
  mask.scanLine(1)[0] = 200;
  const QImage v = pix::BoxPassV(mask, 1);
  // The mean must round to nearest, since cutting off the fraction would give 66. Row 3 stays 0
  // because its window covers rows 2 to 4 and the 200 lies in row 1.
  EXPECT_EQ(v.constScanLine(0)[0], 67);  // 200 / 3 = 66.67
  EXPECT_EQ(v.constScanLine(2)[0], 67);
  EXPECT_EQ(v.constScanLine(3)[0], 0);
  // Radius 0 is a window of one pixel, so the pass must return the picture unchanged.
  EXPECT_EQ(pix::BoxPassH(row, 0), row);
}

TEST(PixelFilters, FiveByFiveBlurOfOneWhitePixelKeepsItsEnergy) {
  QImage img = Clear(9, 9);
  img.setPixel(4, 4, qRgba(255, 255, 255, 255));
  const QImage b = pix::BoxPassV(pix::BoxPassH(img, 2), 2);
  // 255 / 5 = 51 along the row, 51 / 5 = 10.2 down the columns.
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 9; ++x) {
      // Radius 2 reaches two pixels each way from (4, 4), which gives a 5 by 5 square. Each of its
      // 25 pixels holds 10, so the rounded alpha total is 250 of the original 255.
      const bool inside = x >= 2 && x <= 6 && y >= 2 && y <= 6;
      EXPECT_EQ(At(b, x, y), inside ? qRgba(10, 10, 10, 10) : 0u) << x << "," << y;
    }
  // The Gaussian of the three passes spreads it wider and keeps the energy
  // up to rounding, symmetrically.
  QImage big = Clear(41, 41);
  big.setPixel(20, 20, qRgba(255, 255, 255, 255));
  const QImage g = pix::GaussianBlur(big, 3);
  // The picture leaves 20 pixels on each side of the white one, giving the blur room before the
  // edge. The tolerance of 60 is for rounding, which adds up over many small values and several
  // passes.
  EXPECT_NEAR(ChannelSum(g, qAlpha), 255, 60);
  // White has equal premultiplied channels, so alpha and red must go through the same arithmetic
  // and end with identical totals, rounding included.
  EXPECT_EQ(ChannelSum(g, qAlpha), ChannelSum(g, qRed));
  EXPECT_EQ(At(g, 17, 20), At(g, 23, 20));
  EXPECT_EQ(At(g, 20, 17), At(g, 17, 20));
  EXPECT_GT(qAlpha(At(g, 20, 20)), qAlpha(At(g, 22, 20)));
}

TEST(PixelFilters, GaussBoxesMatchTheVariance) {
  // A sigma of zero, or one that is not a number, must give three zero radii, which means no blur.
  EXPECT_EQ(pix::GaussBoxes(0), (std::array<int, 3>{0, 0, 0}));
  EXPECT_EQ(pix::GaussBoxes(std::nan("")), (std::array<int, 3>{0, 0, 0}));
  for (double sigma : {1.0, 2.5, 8.0, 30.0}) {
    double variance = 0;
    // A box of width 2r + 1 has variance ((2r + 1)² - 1) / 12, and variances add when blurs follow
    // each other. With r = 1 a pass gives 8 / 12, so three such passes give 2. Widths are odd
    // whole numbers, so sigma² is met only approximately and the tolerance grows with sigma.
    for (int r : pix::GaussBoxes(sigma)) variance += ((2.0 * r + 1) * (2.0 * r + 1) - 1) / 12;
    EXPECT_NEAR(variance, sigma * sigma, sigma * 1.5) << sigma;
  }
  // Each pass can carry a pixel as far as its radius, so the reach of the whole blur is the sum of
  // the three radii.
  EXPECT_EQ(pix::BlurReach(8), pix::GaussBoxes(8)[0] + pix::GaussBoxes(8)[1] + pix::GaussBoxes(8)[2]);
}

TEST(PixelFilters, ShadowIsTheAlphaMovedTintedAndDrawnUnder) {
  QImage img = Clear(5, 5);
  img.setPixel(1, 1, qRgba(255, 255, 255, 255));
  img.setPixel(1, 3, qRgba(128, 0, 0, 128));  // half-transparent red
  // Distance 2 to the right, no softness, black at opacity 0.6: alpha 153.
  const QImage right = pix::ShadowFilter(img, 0, {2, 0}, 0xFF000000u, 0.6f);
  EXPECT_EQ(At(right, 3, 1), qRgba(0, 0, 0, 153));
  // The source is drawn over its shadow, so an opaque pixel comes through unchanged.
  EXPECT_EQ(At(right, 1, 1), qRgba(255, 255, 255, 255));
  // The shadow of the red pixel is black: only the source's alpha counts, never its colour.
  EXPECT_EQ(At(right, 3, 3), qRgba(0, 0, 0, 77));  // 153 * 128 / 255 = 76.8
  EXPECT_EQ(At(right, 2, 1), 0u);
  // Down by 2: the red pixel now lies on the white pixel's shadow;
  // 128 + 153 * 127 / 255 = 204.2 is its alpha.
  const QImage down = pix::ShadowFilter(img, 0, {0, 2}, 0xFF000000u, 0.6f);
  // Red stays 128 because the black shadow adds alpha but no colour. The red pixel's own shadow
  // would fall on row 5, outside this five-row picture.
  EXPECT_EQ(At(down, 1, 3), qRgba(128, 0, 0, 204));
  EXPECT_EQ(At(down, 1, 1), qRgba(255, 255, 255, 255));
  EXPECT_EQ(At(down, 3, 1), 0u);
  // Moved out of the picture, the shadow is gone.
  EXPECT_EQ(pix::ShadowFilter(img, 0, {9, 9}, 0xFF000000u, 1), img);
}

TEST(PixelFilters, GlowTintsTheSpreadAlphaUnderThePicture) {
  QImage mask(2, 1, QImage::Format_Alpha8);
  mask.scanLine(0)[0] = 255;
  mask.scanLine(0)[1] = 51;
  const QImage over = Clear(2, 1);
  // Yellow at opacity 0.5: alpha 127.5 rounds to 128, red and green too.
  const QImage t = pix::TintUnder(mask, 0xFFFFFF00u, 0.5f, over);
  EXPECT_EQ(At(t, 0, 0), qRgba(128, 128, 0, 128));
  // The half rounds up to 26, and red and green match alpha because the tint is premultiplied.
  EXPECT_EQ(At(t, 1, 0), qRgba(26, 26, 0, 26));  // 127.5 * 51 / 255 = 25.5
  // An opaque picture hides its own glow; around it the glow shows.
  QImage img = Clear(9, 9);
  img.setPixel(4, 4, qRgba(255, 255, 255, 255));
  const QImage g = pix::GlowFilter(img, 2, 0xFFFFFF00u, 1);
  EXPECT_EQ(At(g, 4, 4), qRgba(255, 255, 255, 255));
  const QRgb near = At(g, 5, 4);
  EXPECT_GT(qAlpha(near), 0);
  // Full red in the tint means premultiplied red equals alpha, however faint the glow is here;
  // blue stays 0 for yellow.
  EXPECT_EQ(qRed(near), qAlpha(near));
  EXPECT_EQ(qBlue(near), 0);
}

TEST(PixelFilters, ParallelRowsCoverEveryRowOnce) {
  for (int rows : {0, 1, 7, 1080}) {
    // The counters are atomic because the callback may run on several threads at once. They start
    // at zero, and a row that is skipped or handed out twice shows up as a count other than 1.
    // With zero rows the vector is empty.
    std::vector<std::atomic<int>> seen(static_cast<std::size_t>(rows));
    pix::ParallelRows(rows, 1920, [&](int first, int last) {
      for (int y = first; y < last; ++y) ++seen[std::size_t(y)];
    });
    for (int y = 0; y < rows; ++y) EXPECT_EQ(seen[std::size_t(y)].load(), 1) << rows << " " << y;
  }
  // Bands give what one piece gives.
  QImage big(600, 400, QImage::Format_ARGB32_Premultiplied);
  for (int y = 0; y < big.height(); ++y)
    for (int x = 0; x < big.width(); ++x) big.setPixel(x, y, qRgba(x % 256, y % 256, 0, 255));
  const QImage whole = pix::GaussianBlur(big, 4);
  // The cut at row 40 brings transparency into the blur near that edge. Only rows 0 to 9 are
  // compared, at least 30 rows away from it and beyond the reach of sigma 4, so both results must
  // agree there exactly.
  const QImage part = pix::GaussianBlur(big.copy(0, 0, 600, 40), 4);
  EXPECT_EQ(whole.copy(0, 0, 600, 10), part.copy(0, 0, 600, 10));
}

TEST(EffectRules, ShadowColourTexts) {
  // Six digits leave the alpha byte at 0; HexColor does not make such a colour opaque by itself.
  EXPECT_EQ(effects::HexColor(QStringLiteral("#FF0000")), 0x00FF0000u);
  EXPECT_EQ(effects::HexColor(QStringLiteral("$ff00ff00")), 0xFF00FF00u);
  // Sixteen digits still parse and the low 32 bits are kept. Seventeen digits, in the list below,
  // no longer fit 64 bits and give opaque black, as do a missing prefix, a leading space and a
  // non-hex digit.
  EXPECT_EQ(effects::HexColor(QStringLiteral("#FFFFFFFFFFFFFFFF")), 0xFFFFFFFFu);
  for (const char* black : {"", "#", "$", "red", "12", " #FF0000", "#FF00G0", "#10000000000000000"})
    EXPECT_EQ(effects::HexColor(QString::fromLatin1(black)), 0xFF000000u) << black;
}

// ---- the stack: a test family whose filter paints every drawn pixel in
// its colour, so the last effect in child order decides.

enum { kPaint, kLevels, kSize, kOffset, kTiles, kAngle, kPhase, kKey };

// Recolours only fully opaque pixels, so transparent surroundings and soft edges keep their
// values. The output is opaque wherever the input was, which lets a following effect of this
// family paint over it completely.
QImage PaintFilter(const QImage& picture, const TEffectValues& v, const TEffectContext&) {
  QImage out = picture;
  // Script colours may come without alpha: 65280 is 0x0000FF00 and becomes opaque green
  // 0xFF00FF00. Without the OR the result would be transparent and the next effect would skip it.
  const QRgb c = QRgb(std::uint32_t(v[kPaint])) | 0xFF000000u;
  for (int y = 0; y < out.height(); ++y)
    for (int x = 0; x < out.width(); ++x)
      if (qAlpha(out.pixel(x, y)) == 255) out.setPixel(x, y, c);
  return out;
}

// A plain family with a key for every setter rule, and class ranges.
const TEffectUnit& PaintUnit() {
  using namespace effects;
  // Params are addressed by position through the enum above, so both lists must keep the same
  // order. Creation replaces the defaults for new effects: Levels starts at 7 instead of 5 and
  // Size at 1 instead of 10. The static is built on the first call and shared by all later ones.
  static const TEffectUnit unit({
      .Prefix = "tstpaint",
      .ClassName = "TTestPaintEffect",
      .Params = {{"Color", 0xFF000000u, 0, 0, TParamType::Color},
                 {"Levels", 5, 3, 15},
                 {"Size", 10, -1e9, 1e9, TParamType::Int},
                 {"Offset", 0, -1e10, 1e10, TParamType::Int},
                 {"Tiles", 4, 0, 20},
                 {"Angle", 45},
                 {"Phase", 0, -20, 20},
                 {"Key", 0, 0, 0, TParamType::Color}},
      .Creation = {{kLevels, 7}, {kSize, 1}},
      .Keys = Rows({Prop("_color", kPaint, TSetRule::Color), Prop("_levels", kLevels, TSetRule::Clamp, 2, 255),
                    Prop("_size", kSize, TSetRule::IntClamp, 0, 10), Prop("_offset", kOffset, TSetRule::IntAtLeast, 0),
                    Prop("_tiles", kTiles, TSetRule::AtLeast, 1), Prop("_angle", kAngle, TSetRule::Angle),
                    Prop("_phase", kPhase, TSetRule::Unbounded),
                    {Setter("_key", kKey, TSetRule::ColorText), Getter("_key", kKey, TGetForm::ColorText)}}),
      .Filter = PaintFilter,
  });
  return unit;
}

class EffectStack : public guitest::TGuiFixture {
protected:
  // The tstpaint functions must be known to the engine before a test runs its script, so they are
  // registered while the fixture is constructed.
  EffectStack() { PaintUnit().Register(Engine.Functions()); }
  // Grabs the first window with its children and their effects, so a test must have created a
  // window before calling it. The conversion gives plain ARGB values to compare with literals.
  QImage Shot() {
    QWidget* w = WindowList().first()->Widget();
    return w->grab().toImage().convertToFormat(QImage::Format_ARGB32);
  }
};

TEST_F(EffectStack, PlainFamilyRulesTextsAndCodes) {
  // The setters are given values outside their limits, and the getters show what was kept. The
  // last lines then provoke errors: an effect of another family, a nil parent, a parent of the
  // wrong type and a nil effect.
  Run(QStringLiteral(R"(w# = tstwin#(120, 100)
c# = tst#(w#, 10, 10, 40, 40)
e# = tstpaint#(c#)
PRINTLN classname$(e#); " "; tstpaint_levels(e#); " "; tstpaint_size(e#); " "; tstpaint_tiles(e#); " "; tstpaint_key$(e#)
x# = tstpaint_levels#(e#, 1)
PRINT tstpaint_levels(e#)
x# = tstpaint_levels#(e#, 300)
PRINT " "; tstpaint_levels(e#)
x# = tstpaint_levels#(e#, 3.7)
PRINTLN " "; tstpaint_levels(e#)
x# = tstpaint_size#(e#, 9.99)
PRINT tstpaint_size(e#)
x# = tstpaint_size#(e#, -4)
PRINT " "; tstpaint_size(e#)
x# = tstpaint_offset#(e#, -7)
PRINT " "; tstpaint_offset(e#)
x# = tstpaint_offset#(e#, 4294967301.9)
PRINTLN " "; tstpaint_offset(e#)
x# = tstpaint_tiles#(e#, -5)
PRINT tstpaint_tiles(e#)
x# = tstpaint_tiles#(e#, 1000)
PRINT " "; tstpaint_tiles(e#)
x# = tstpaint_angle#(e#, -30)
PRINT " "; tstpaint_angle(e#)
x# = tstpaint_angle#(e#, 725.5)
PRINT " "; tstpaint_angle(e#)
x# = tstpaint_phase#(e#, -1000)
PRINTLN " "; tstpaint_phase(e#)
x# = tstpaint_color#(e#, -1)
PRINT tstpaint_color(e#)
x# = tstpaint_color#(e#, 4294967296 + 255.9)
PRINT " "; tstpaint_color(e#)
x# = tstpaint_key#(e#, "#00FF00")
PRINTLN " "; tstpaint_key$(e#); " "; tstpaint_error()
PRINTLN tstpaint_strerror$(2); " / "; tstpaint_strerror$(4); " / "; tstpaint_strerror$(6); " / "; tstpaint_strerror$(-1)
s# = shadow#(c#)
PRINTLN tstpaint_levels(s#); " "; tstpaint_error(); " "; tstpaint_errormsg$(); " "; shadow_error()
n# = pointer#(0)
PRINTLN number(tstpaint#(n#)); " "; tstpaint_error(); " "; tstpaint_errormsg$()
PRINTLN number(tstpaint#(dict#())); " "; tstpaint_error(); " "; tstpaint_errormsg$()
PRINTLN number(tstpaint_levels#(n#, 1)); " "; tstpaint_error(); " "; tstpaint_errormsg$()
)"));
  // A setter's rule applies first and the class range after it: levels 1 becomes 2 and then 3, and
  // 300 becomes 255 and then 15. Phase has no setter limit, yet -1000 stops at -20. Offset
  // 4294967301.9 loses its fraction and wraps at 2^32 to 5. Angles wrap at 360, so 725.5 gives
  // 5.5. The text "#00FF00" reads back with alpha FF. The final 0 in the shadow line shows that
  // each family keeps its own error code.
  EXPECT_EQ(Printed(), QStringList({
                           "TTestPaintEffect 7 1 4 #00000000",
                           "3 15 3.700000047684",
                           "9 0 0 5",
                           "1 20 330 5.5 -20",
                           "4294967295 255 #FF00FF00 0",
                           "Invalid effect object / Parent is nil / Unknown error code: 6 / Unknown error code: -1",
                           "0 2 tstpaint_levels: invalid effect object 0",
                           "0 4 tstpaint#: parent is nil",
                           "0 5 tstpaint#: invalid parent object",
                           "0 1 tstpaint_levels#: effect is nil",
                       }));
}

TEST_F(EffectStack, EffectsApplyInChildOrderThenDropWithTheirEffects) {
  // The control covers 10 to 49 in both directions, so the probe at (30, 30) lies well inside it.
  // a# paints red (16711680 is 0xFF0000) and b# green.
  Run(QStringLiteral("w# = tstwin#(120, 100)\nc# = tst#(w#, 10, 10, 40, 40)\n"
                     "a# = tstpaint#(c#)\nx# = tstpaint_color#(a#, 16711680)\n"
                     "b# = tstpaint#(c#)\nx# = tstpaint_color#(b#, 65280)\n"
                     "FUNCTION Off()\n  x# = tstpaint_enabled#(b#, 0)\nENDFUNCTION\n"
                     "FUNCTION Again()\n  x# = tstpaint_enabled#(b#, 1)\nENDFUNCTION\n"
                     "FUNCTION FreeBoth()\n  PRINTLN tstpaint_free(a#) + tstpaint_free(b#)\nENDFUNCTION\n"));
  ShowWindows();
  EXPECT_EQ(Shot().pixel(30, 30), 0xFF00FF00u);  // green, the later child
  CallUser(QStringLiteral("off@"));
  // With b# disabled, the red of a# is no longer painted over.
  EXPECT_EQ(Shot().pixel(30, 30), 0xFFFF0000u);
  CallUser(QStringLiteral("again@"));
  // Moving a# to the end of the child order makes it the last to paint, although b# is enabled
  // again.
  Object("a")->BringToFront();
  EXPECT_EQ(Shot().pixel(30, 30), 0xFFFF0000u);  // a# moved last
  CallUser(QStringLiteral("freeboth@"));
  EXPECT_EQ(Shot().pixel(30, 30), 0xFF3060C0u);  // the control's own colour
  // Once the last effect is freed the widget must carry no graphics effect at all, not an empty
  // stack.
  EXPECT_EQ(WidgetOf("c")->graphicsEffect(), nullptr);
}

TEST_F(EffectStack, ControlFreedInItsOwnClickTakesItsEffectsSafely) {
  // The control goes at once; its widget, still holding the effect stack,
  // waits for the event loop and must not ask the freed control anything.
  Run(QStringLiteral("w# = tstwin#(120, 100)\nc# = tst#(w#, 10, 10, 40, 40)\ne# = tstpaint#(c#)\n"
                     "x# = tstpaint_color#(e#, 65280)\nx# = tst_onmousedown#(c#, \"Gone\")\n"
                     "FUNCTION Gone(o#, b, x, y, s$)\n  PRINTLN tst_free(o#)\nENDFUNCTION\n"));
  ShowWindows();
  // QPointer turns null when the widget is deleted, which lets the test follow a widget whose
  // control is already gone.
  QPointer<QWidget> widget = WidgetOf("c");
  QTest::mousePress(widget, Qt::LeftButton, {}, QPoint(5, 5));
  // The printed 0 is the result of tst_free, which shows that the handler ran and freed the
  // control inside its own mouse press.
  EXPECT_EQ(Printed(), QStringList({"0"}));
  EXPECT_NE(Shot().pixel(30, 30), 0xFF00FF00u);
  // Requests another repaint while the widget may still be waiting for deletion, the time when its
  // effect stack outlives the control.
  if (widget) widget->update();
  // Deferred deletions are delivered explicitly, because the test does not return to an event loop
  // that would process them.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(widget.isNull());
}

TEST_F(EffectStack, ShadowAndGlowDrawOutsideTheControl) {
  // The control covers 20 to 59 both ways. With softness 0 and distance 6 straight down, its
  // shadow covers rows 26 to 65 in the same columns, so (40, 63) is shaded and (63, 40) is not.
  Run(QStringLiteral("w# = tstwin#(160, 120)\nc# = tst#(w#, 20, 20, 40, 40)\nx# = tst_color#(c#, \"white\")\n"
                     "FUNCTION Shadow()\n  s# = shadow#(c#)\n  x# = shadow_softness#(s#, 0)\n"
                     "  x# = shadow_distance#(s#, 6)\n  x# = shadow_direction#(s#, 90)\nENDFUNCTION\n"
                     "FUNCTION Glow()\n  PRINTLN shadow_free(s#)\n  g# = glow#(c#)\n"
                     "  x# = glow_color#(g#, \"#FF0000FF\")\nENDFUNCTION\n"
                     "s# = pointer#(0)\ng# = s#\n"));
  ShowWindows();
  const QImage before = Shot();
  CallUser(QStringLiteral("shadow@"));
  const QImage shadowed = Shot();
  // Straight down by 6: under the bottom edge, not beside the right one.
  EXPECT_LT(qGray(shadowed.pixel(40, 63)), qGray(before.pixel(40, 63)));
  EXPECT_EQ(shadowed.pixel(63, 40), before.pixel(63, 40));
  // The centre stays pure white because the shadow lies under the control.
  EXPECT_EQ(shadowed.pixel(40, 40), 0xFFFFFFFFu);
  CallUser(QStringLiteral("glow@"));
  const QImage glowing = Shot();
  // Three pixels past the control's first outside column, so any blue tint here comes from the
  // glow spreading beyond the edge. Glow frees the shadow first, so only one effect is at work.
  const QRgb halo = glowing.pixel(62, 40);
  EXPECT_GT(qBlue(halo), qRed(halo));
  EXPECT_EQ(glowing.pixel(40, 40), 0xFFFFFFFFu);
}

TEST_F(EffectStack, TriggersSwitchEffectsWithTheParentsState) {
  Run(QStringLiteral("w# = tstwin#(160, 120)\nc# = tst#(w#, 20, 20, 40, 40)\n"
                     "s# = shadow#(c#)\nx# = shadow_trigger#(s#, \"ismouseover = TRUE\")\n"
                     "g# = glow#(c#)\nx# = glow_trigger#(g#, \"IsFocused=True\")\n"));
  // The cast gives null if the script object is not a pixel effect, and the assertion below then
  // ends the test before either pointer is used.
  auto* shadow = dynamic_cast<TPixelEffect*>(Object("s"));
  auto* glow = dynamic_cast<TPixelEffect*>(Object("g"));
  ASSERT_TRUE(shadow && glow);
  EXPECT_TRUE(shadow->Enabled()) << "a trigger waits for a change of what it names";
  QEvent leave(QEvent::Leave);
  QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
  // Events sent directly to the widget are handled before sendEvent returns, so the state can be
  // checked at once with no window shown and no real pointer moved. Entering first makes the leave
  // a real change from over to not over.
  QApplication::sendEvent(WidgetOf("c"), &enter);
  QApplication::sendEvent(WidgetOf("c"), &leave);
  EXPECT_FALSE(shadow->Enabled());
  EXPECT_TRUE(glow->Enabled()) << "the mouse is not what the glow's trigger names";
  QApplication::sendEvent(WidgetOf("c"), &enter);
  // The trigger works in both directions. Its text is lower case with spaces around the equals
  // sign, so neither letter case nor that spacing may matter.
  EXPECT_TRUE(shadow->Enabled());
}

}  // namespace
