// Image controls: the wrap-mode placement and web-address test as pure
// functions, picture files through a save and a reload (pixels compared),
// GIF writing, the pixels of each wrap mode, the bitmap object, wheel
// input, and the console report of failed event functions.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTest>
#include <QtTest/qtestspontaneevent.h>

#include "core/errors.h"
#include "core/eventbridge.h"
#include "core/registry.h"
#include "lib/gui/frame/bitmap.h"
#include "lib/gui/frame/kinds.h"
#include "lib/gui/windows/imagelib.h"
#include "tests/unit/gui_harness.h"

namespace {

// Checks image controls at two levels. The ImagePicture tests call plain functions and need no
// window: the placement rectangle, the address test, and picture files or GIF bytes that are
// written, read back and compared by pixel. The ImageWidget tests run a small script that builds a
// window, reach the control through a script variable, then grab the window or send it input and
// compare colours or printed lines. Quarters supplies a picture whose four parts can be told
// apart, and Kind turns a grabbed pixel back into the part it came from.
TEST(ImagePicture, WrapTargets) {
  const QSizeF pic(20, 10), box(60, 40);
  struct TCase {
    TWrapMode mode;
    QSizeF picture;
    QRectF expected;
  };
  // Fit takes the smaller of the two scales and centres the result: 20 by 10 in 60 by 40 gives
  // min(3, 4) = 3, so 60 by 30 with (40 - 30) / 2 = 5 above it. Center does not scale, so a
  // picture 100 wide starts at (60 - 100) / 2 = -20. Place acts like Center while the picture
  // fits, but 100 by 20 shrinks by 0.6 to 60 by 12.
  const TCase cases[] = {
      {TWrapMode::Original, pic, {0, 0, 20, 10}},   {TWrapMode::Tile, pic, {0, 0, 20, 10}},
      {TWrapMode::Stretch, pic, {0, 0, 60, 40}},    {TWrapMode::Fit, pic, {0, 5, 60, 30}},
      {TWrapMode::Center, pic, {20, 15, 20, 10}},   {TWrapMode::Place, pic, {20, 15, 20, 10}},
      {TWrapMode::Center, {100, 20}, {-20, 10, 100, 20}},
      {TWrapMode::Place, {100, 20}, {0, 14, 60, 12}},  // too large: fitted
      {TWrapMode::Fit, {10, 40}, {25, 0, 10, 40}},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(WrapTarget(c.mode, c.picture, box), c.expected) << int(c.mode);
  // A zero side, in the picture or in the box, leaves no usable scale; the answer must be an empty
  // rectangle rather than one built from a division by zero.
  EXPECT_TRUE(WrapTarget(TWrapMode::Fit, {0, 10}, box).isEmpty());
  EXPECT_TRUE(WrapTarget(TWrapMode::Fit, pic, {0, 40}).isEmpty());
}

TEST(ImagePicture, WebAddresses) {
  EXPECT_TRUE(IsWebUrl(u"http://a/b.png"));
  // White space around the address and the case of the scheme do not matter. Other text before the
  // scheme does, as the "x" case below shows.
  EXPECT_TRUE(IsWebUrl(u" \t HTTPS://a/b.png \r\n"));
  EXPECT_FALSE(IsWebUrl(u"https:/a"));
  EXPECT_FALSE(IsWebUrl(u"ftp://a/b.png"));
  EXPECT_FALSE(IsWebUrl(u"x http://a"));
  EXPECT_FALSE(IsWebUrl(u""));
}

// Red top left, green top right, blue bottom left and a fully transparent bottom right. Four
// different parts reveal a flip, a turn or a shift, and the clear one reveals lost alpha. The
// halves are integer divisions, so even sizes give equal quarters.
QImage Quarters(int w, int h) {
  QImage img(w, h, QImage::Format_ARGB32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      img.setPixel(x, y, x < w / 2 ? (y < h / 2 ? 0xFFFF0000 : 0xFF0000FF) : (y < h / 2 ? 0xFF00FF00 : 0x00000000));
  return img;
}

TEST(ImagePicture, SaveAndReloadKeepsThePixels) {
  QTemporaryDir dir;
  const QImage picture = Quarters(32, 24);
  struct TCase {
    const char* name;
    // With alpha set, the transparent quarter is compared too; with exact set, the compared pixels
    // must be equal and not just close.
    bool alpha, exact;
  };
  // The path alone tells the writer which format to use, and a.JPEG checks that a long, upper-case
  // suffix works as well.
  const TCase cases[] = {{"a.png", true, true}, {"a.bmp", false, true}, {"a.tif", true, true},
                         {"a.gif", true, true}, {"a.jpg", false, false}, {"a.JPEG", false, false}};
  for (const TCase& c : cases) {
    const QString path = dir.filePath(QLatin1String(c.name));
    QString error;
    ASSERT_TRUE(SavePictureFile(path, picture, error)) << c.name << ": " << error.toStdString();
    QImage back;
    ASSERT_EQ(LoadPictureFile(path, back, error), TPictureLoad::Loaded) << c.name << ": " << error.toStdString();
    ASSERT_EQ(back.size(), picture.size()) << c.name;
    // Readers return whatever layout suits the file, so both pictures are brought to the same
    // format before pixels are compared.
    back = back.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < 24; ++y)
      for (int x = 0; x < 32; ++x) {
        const QRgb want = picture.pixel(x, y), got = back.pixel(x, y);
        // Lossy pictures are sampled at x = 8 and 24, y = 6 and 18, the centres of the 16 by 12
        // quarters, since JPEG smears colours near the edges. Of these four points, (24, 18) is
        // transparent and skipped.
        if (c.exact) {
          // Without alpha the transparent quarter may come back in any colour.
          if (c.alpha || qAlpha(want) != 0) {
            EXPECT_EQ(got, want) << c.name << " at " << x << "," << y;
          }
        } else if (x % 16 == 8 && y % 12 == 6 && qAlpha(want) != 0) {
          // Lossy: the middle of each quarter is close.
          EXPECT_NEAR(qRed(got), qRed(want), 40) << c.name << " at " << x << "," << y;
          EXPECT_NEAR(qGreen(got), qGreen(want), 40) << c.name << " at " << x << "," << y;
          EXPECT_NEAR(qBlue(got), qBlue(want), 40) << c.name << " at " << x << "," << y;
        }
      }
  }
}

TEST(ImagePicture, GifOfManyColoursAndTransparency) {
  // 4096 colours and one transparent corner: reduced, still close.
  QImage img(64, 64, QImage::Format_ARGB32);
  // Red follows x and green follows y in steps of 4, so no two pixels share a colour, while a GIF
  // palette holds 256 at most.
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) img.setPixel(x, y, qRgb(x * 4, y * 4, (x + y) * 2));
  // Alpha 0x20 is 32 of 255. A GIF pixel is either opaque or clear, and this one must come back
  // clear.
  img.setPixel(0, 0, 0x20FFFFFF);
  QString error;
  const QByteArray gif = EncodeGif(img, error);
  ASSERT_FALSE(gif.isEmpty()) << error.toStdString();
  EXPECT_TRUE(gif.startsWith("GIF89a"));
  QImage back;
  ASSERT_TRUE(back.loadFromData(gif, "GIF"));
  back = back.convertToFormat(QImage::Format_ARGB32);
  EXPECT_EQ(qAlpha(back.pixel(0, 0)), 0);
  int far = 0;
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      if (x == 0 && y == 0) continue;
      const QRgb a = img.pixel(x, y), b = back.pixel(x, y);
      // The palette entry used for transparency must not be given to an opaque pixel.
      EXPECT_EQ(qAlpha(b), 255);
      if (std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b)) > 90) ++far;
    }
  // 64 * 64 / 50 is 81 in integers, so at most 80 pixels may differ by more than 90 summed over
  // the three channels.
  EXPECT_LT(far, 64 * 64 / 50);
  // Nothing to write, and a picture GIF cannot hold.
  EXPECT_TRUE(EncodeGif(QImage(), error).isEmpty());
  // GIF stores each side in 16 bits, at most 65535, so a width of 70000 must be refused and not
  // cut short.
  EXPECT_TRUE(EncodeGif(QImage(70000, 1, QImage::Format_ARGB32), error).isEmpty());
  EXPECT_EQ(error, QStringLiteral("Image is too large for GIF"));
}

class ImageWidget : public guitest::TGuiFixture {
protected:
  // Grabs the whole window, not just the control, so points are in window coordinates and clear
  // parts show what lies behind. A script must have opened a window first, or the list has no
  // first entry.
  QImage Shot() { return WindowList().first()->Widget()->grab().toImage().convertToFormat(QImage::Format_ARGB32); }
};

// What a pixel of a drawn picture is: one of the quarters, or the window.
char Kind(QRgb c, QRgb background) {
  // The limits are loose because scaling may shift a colour slightly. An even blend of two
  // quarters, around 128 in two channels, passes none of them and ends as '?'.
  if (qRed(c) > 200 && qGreen(c) < 60 && qBlue(c) < 60) return 'r';
  if (qGreen(c) > 200 && qRed(c) < 60 && qBlue(c) < 60) return 'g';
  if (qBlue(c) > 200 && qRed(c) < 60 && qGreen(c) < 60) return 'b';
  // Compared exactly, which works because the callers sample the background from the same shot.
  if (c == background) return '.';
  return '?';
}

TEST_F(ImageWidget, EachWrapModeDrawsWhereItShould) {
  // The image covers 10 to 70 across and 10 to 50 down, so the point (150, 90) sampled below is
  // plain window. Mode is a script function so that CallUser can change the wrap mode between
  // cases.
  Run(QStringLiteral("w# = tstwin#(200, 100)\ni# = image#(w#, 10, 10, 60, 40)\n"
                     "FUNCTION Mode(m) LOCAL x#\n  x# = image_wrapmode#(i#, m)\nENDFUNCTION\n"));
  ShowWindows();
  TGuiBitmap* bitmap = ImageControlBitmap(Global("i"));
  ASSERT_NE(bitmap, nullptr);
  struct TCase {
    int mode;
    QSize picture;
    // Points inside the image and the quarter expected there.
    std::vector<std::pair<QPoint, char>> points;
  };
  // Points count from the image's corner. In mode 3 the picture repeats, so (35, 12) is point (15,
  // 2) of a copy, green, and (55, 37) is (15, 7), clear. In mode 1 it grows to 60 by 30 from y =
  // 5, so (30, 2) lies above it. In mode 5 a 120 by 20 picture halves to 60 by 10 from y = 15,
  // which puts (15, 23) in its blue half.
  const TCase cases[] = {
      {0, {20, 10}, {{{2, 2}, 'r'}, {{15, 2}, 'g'}, {{2, 7}, 'b'}, {{15, 7}, '.'}, {{40, 25}, '.'}}},
      {1, {20, 10}, {{{15, 12}, 'r'}, {{45, 12}, 'g'}, {{15, 28}, 'b'}, {{30, 2}, '.'}, {{30, 38}, '.'}}},
      {2, {20, 10}, {{{15, 5}, 'r'}, {{45, 5}, 'g'}, {{15, 35}, 'b'}, {{45, 35}, '.'}}},
      {3, {20, 10}, {{{2, 2}, 'r'}, {{22, 2}, 'r'}, {{35, 12}, 'g'}, {{42, 37}, 'b'}, {{55, 37}, '.'}}},
      {4, {20, 10}, {{{22, 17}, 'r'}, {{37, 17}, 'g'}, {{22, 22}, 'b'}, {{10, 20}, '.'}}},
      {5, {20, 10}, {{{22, 17}, 'r'}, {{37, 17}, 'g'}, {{22, 22}, 'b'}, {{10, 20}, '.'}}},
      {5, {120, 20}, {{{15, 16}, 'r'}, {{45, 16}, 'g'}, {{15, 23}, 'b'}, {{30, 5}, '.'}}},
      {9, {20, 10}, {{{15, 12}, 'r'}, {{45, 12}, 'g'}, {{30, 2}, '.'}}},  // other numbers: Fit
  };
  for (const TCase& c : cases) {
    // One control serves all the cases, so this also checks that a new picture and mode leave
    // nothing of the last drawing behind.
    bitmap->SetPicture(Quarters(c.picture.width(), c.picture.height()));
    CallUser(QStringLiteral("mode@n"), {TAsmData::Number(c.mode)});
    const QImage shot = Shot();
    const QRgb background = shot.pixel(150, 90);
    for (const auto& [p, want] : c.points)
      EXPECT_EQ(Kind(shot.pixel(p + QPoint(10, 10)), background), want)
          << "mode " << c.mode << " at " << p.x() << "," << p.y();
  }
}

TEST_F(ImageWidget, RotatedStretchedPicture) {
  // The box is square, so after a quarter turn the picture still covers 50 to 150 both ways and
  // its quarter centres stay at 75 and 125.
  Run(QStringLiteral("w# = tstwin#(200, 200)\ni# = image#(w#, 50, 50, 100, 100)\n"
                     "x# = image_wrapmode#(i#, 2)\nx# = image_rotation#(i#, 90)\n"));
  ShowWindows();
  ImageControlBitmap(Global("i"))->SetPicture(Quarters(20, 20));
  const QImage shot = Shot();
  const QRgb background = shot.pixel(5, 5);
  // A quarter turn clockwise: red goes to the top right, blue to the top left.
  EXPECT_EQ(Kind(shot.pixel(125, 75), background), 'r');
  EXPECT_EQ(Kind(shot.pixel(75, 75), background), 'b');
  EXPECT_EQ(Kind(shot.pixel(125, 125), background), 'g');
  EXPECT_EQ(Kind(shot.pixel(75, 125), background), '.');
}

TEST_F(ImageWidget, TheBitmapIsAnObjectOfItsImage) {
  Run(QStringLiteral("w# = tstwin#(200, 100)\ni# = image#(w#)\nl# = label#(w#)\n"
                     "FUNCTION Drop() LOCAL n\n  n = image_free(i#)\nENDFUNCTION\n"
                     "FUNCTION Dims$()\n  RETURN str$(image_bitmapwidth(i#)) + \" \" + str$(image_bitmapheight(i#))\nENDFUNCTION\n"));
  TGuiBitmap* bitmap = ImageControlBitmap(Global("i"));
  ASSERT_NE(bitmap, nullptr);
  EXPECT_TRUE(bitmap->IsEmpty());
  EXPECT_EQ(ImageControlBitmap(Global("l")), nullptr);
  EXPECT_EQ(ImageControlBitmap(0), nullptr);
  // Kept as a number because the image is freed below, after which the pointer must not be used.
  const THandle h = bitmap->Handle();
  EXPECT_EQ(ResolveHandle<TGuiBitmap>(h, kBitmapKind), bitmap);
  // A handle resolves only under its own kind, so a live bitmap handle gives nothing where a
  // control is expected.
  EXPECT_EQ(THandleTable::Resolve(h, kControlKind), nullptr);
  // What another family writes into it, the image shows and reports.
  bitmap->SetPicture(Quarters(6, 4));
  // Quarters makes plain ARGB32, so this shows that SetPicture converts what it is given.
  EXPECT_EQ(bitmap->Picture().format(), QImage::Format_ARGB32_Premultiplied);
  EXPECT_EQ(CallUser(QStringLiteral("dims$@")).s, QStringLiteral("6 4"));
  // Freeing the image must end its bitmap's handle too, or a script could go on using a bitmap
  // without an owner.
  CallUser(QStringLiteral("drop@"));
  EXPECT_FALSE(THandleTable::IsLive(h));
}

TEST_F(ImageWidget, WheelIsHandledWhateverTheFunctionAnswers) {
  // The image's function answers 0 and the parent's would print a line of its own, so a wheel
  // event that leaks upwards shows in the output.
  Run(QStringLiteral(
      "FUNCTION Wheel(o#, d, s$)\n  PRINTLN \"image \"; d; \" \"; s$\n  RETURN 0\nENDFUNCTION\n"
      "FUNCTION Outer(o#, d, s$)\n  PRINTLN \"parent \"; d\n  RETURN 1\nENDFUNCTION\n"
      "FUNCTION Down(o#, b, x, y, s$)\n  PRINTLN \"down \"; b; \" \"; x; \" \"; y; \" \"; s$\nENDFUNCTION\n"
      "w# = tstwin#(300, 200)\np# = tst#(w#, 0, 0, 200, 200)\ni# = image#(p#, 10, 10, 50, 50)\n"
      "x# = image_onmousewheel#(i#, \"Wheel\")\nx# = tst_onmousewheel#(p#, \"Outer\")\n"
      "x# = image_onmousedown#(i#, \"Down\")\n"));
  ShowWindows();
  QWidget* image = WidgetOf("i");
  MarkSeen();
  auto wheel = [&] {
    // An angle delta of 240 is two notches of 120, and it reaches the script unscaled.
    QWheelEvent e(QPointF(5, 5), QPointF(image->mapToGlobal(QPoint(5, 5))), QPoint(), QPoint(0, 240), Qt::NoButton,
                  Qt::ControlModifier, Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&e);  // unhandled, it would go on to the parent
    qApp->notify(image, &e);
  };
  wheel();
  EXPECT_EQ(Printed(), QStringList({"image 240 C"}));
  {
    // Dropped while another callback runs, and still handled.
    TCallbackGuard guard;
    wheel();
  }
  // Printed gives only the lines added since it was last asked, so empty means that neither the
  // image's function nor the parent's ran.
  EXPECT_TRUE(Printed().isEmpty());
  // The middle button arrives as 2, and the position is in the image's own coordinates. The
  // release prints nothing because only the press has a function here.
  QTest::mousePress(image, Qt::MiddleButton, Qt::ShiftModifier | Qt::MetaModifier, QPoint(3, 4));
  QTest::mouseRelease(image, Qt::MiddleButton, Qt::ShiftModifier | Qt::MetaModifier, QPoint(3, 4));
  EXPECT_EQ(Printed(), QStringList({"down 2 3 4 SMX"}));
}

TEST_F(ImageWidget, TurnedImageTakesClicksOnItselfOnly) {
  // A 200 by 40 image turned by 45 degrees spans (200 + 40) * 0.707, about 170, each way, which
  // leaves the corners of that square bare.
  Run(QStringLiteral(
      "FUNCTION Hit(o#)\n  PRINTLN \"image\"\nENDFUNCTION\n"
      "FUNCTION Under(o#)\n  PRINTLN \"under\"\nENDFUNCTION\n"
      "w# = tstwin#(300, 300)\np# = tst#(w#, 0, 0, 300, 300)\ni# = image#(p#, 50, 130, 200, 40)\n"
      "x# = image_rotation#(i#, 45)\nx# = image_onclick#(i#, \"Hit\")\nx# = tst_onclick#(p#, \"Under\")\n"));
  ShowWindows();
  QWidget* image = WidgetOf("i");
  MarkSeen();
  QTest::mouseClick(image, Qt::LeftButton, {}, image->rect().center());
  QTest::mouseClick(image, Qt::LeftButton, {}, QPoint(5, 5));  // a corner of the box, off the image
  EXPECT_EQ(Printed(), QStringList({"image", "under"}));
}

// An engine whose every function fails, for the console report.
class TFailingEngine : public IEventEngine {
public:
  // Answers yes to every name, so the script below need not define Clicked or LabelClicked and the
  // call still gets as far as the throw.
  bool UserFunctionExists(TBasicEngine&, const QString&) override { return true; }
  void ExecuteUserFunction(TBasicEngine&, TLineList*, const QString&, std::span<const TAsmData>, TExprKind&,
                           TAsmData&) override {
    throw EBasicError(QStringLiteral("broken"));
  }
};

TEST_F(ImageWidget, FailedEventFunctionsWriteThreeLines) {
  Run(QStringLiteral("w# = tstwin#(300, 200)\ni# = image#(w#, 0, 0, 50, 50)\nl# = label#(w#, \"x\", 100, 0, 50, 50)\n"
                     "x# = label_hittest#(l#, 1)\nx# = image_onclick#(i#, \"Clicked\")\n"
                     "x# = label_onclick#(l#, \"LabelClicked\")\n"));
  ShowWindows();
  TFailingEngine failing;
  // Installed only once the window is up, so the failures come from the two clicks.
  SetEventEngine(&failing);
  MarkSeen();
  QTest::mouseClick(WidgetOf("i"), Qt::LeftButton, {}, QPoint(5, 5));
  QTest::mouseClick(WidgetOf("l"), Qt::LeftButton, {}, QPoint(5, 5));
  // Unhooked before the local engine goes out of scope, or the event code would be left with a
  // pointer to a dead object.
  SetEventEngine(nullptr);
  // The name is reported as the lookup key, in lower case with the argument types after the @;
  // here that is one handle.
  EXPECT_EQ(Printed(), QStringList({"*** Image Event Callback Error ***", "Function: clicked@#", "Error: broken",
                                    "*** Label Event Callback Error ***", "Function: labelclicked@#",
                                    "Error: broken"}));
  // A throw must still reset both flags. One left set would make later events look nested, and
  // nested events are dropped.
  EXPECT_FALSE(CallbackRunning || InEventCallback);
}

}  // namespace
