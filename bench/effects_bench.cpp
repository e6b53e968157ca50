// One pass of each effect filter over a 1920x1080 picture, with the values
// a new effect has, on every core and on one, and one blend of each
// transition half way to a second picture, beside the same operation in
// ImageMagick (or its nearest) where it has one. Prints milliseconds per
// pass (the best of a few rounds).
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdio>

#include "lib/gui/effects/filters/effectframe.h"
#include "lib/gui/effects/pixels.h"
#include "lib/gui/effects/transitions/bandedswirltrlib.h"
#include "lib/gui/effects/transitions/magnifytranslib.h"
#include "lib/gui/effects/transitions/slidetranslib.h"
#include "lib/gui/effects/transitions/swipetranslib.h"
#include "lib/gui/effects/transitions/transitionframe.h"
#include "lib/registration.h"

namespace {

constexpr int kW = 1920, kH = 1080, kRounds = 5;

// Opaque and half-transparent shapes on a transparent ground, so glows and
// shadows have edges to work on.
QImage Picture() {
  QImage img(kW, kH, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  for (int i = 0; i < 40; ++i) {
    p.setBrush(QColor::fromHsv(i * 9 % 360, 200, 220, i % 3 ? 255 : 128));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRectF(40 + (i % 8) * 230, 40 + (i / 8) * 200, 180, 150));
  }
  return img;
}

double BestMs(const std::function<void()>& pass) {
  double best = 1e300;
  for (int i = 0; i < kRounds; ++i) {
    QElapsedTimer t;
    t.start();
    pass();
    best = std::min(best, t.nsecsElapsed() / 1e6);
  }
  return best;
}

// ImageMagick on raw RGBA in and out, timed as a whole process; NaN when
// it is not there.
double MagickMs(const QString& rawIn, const QStringList& operation) {
  const QString convert = QStandardPaths::findExecutable(QStringLiteral("convert"));
  if (convert.isEmpty()) return std::nan("");
  const QString size = QStringLiteral("%1x%2").arg(kW).arg(kH);
  QStringList args{QStringLiteral("-size"), size, QStringLiteral("-depth"), QStringLiteral("8"),
                   QStringLiteral("rgba:") + rawIn};
  args += operation;
  args << QStringLiteral("rgba:/dev/null");
  return BestMs([&] {
    QProcess p;
    p.start(convert, args);
    p.waitForFinished(120000);
  });
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  TFunctionTable table;
  RegisterAllLibraries(table, nullptr, nullptr);
  const QImage picture = Picture();

  QTemporaryDir dir;
  const QString raw = dir.filePath(QStringLiteral("picture.rgba"));
  {
    const QImage plain = picture.convertToFormat(QImage::Format_RGBA8888);
    QFile f(raw);
    if (f.open(QIODevice::WriteOnly)) f.write(reinterpret_cast<const char*>(plain.constBits()), plain.sizeInBytes());
  }
  // The same work in ImageMagick, or its nearest operation, at a new
  // effect's values: the colour and stylising operations, the blur and the shadow (sigma 3.2; sigma 2.4, opacity
  // 60 %, offset 2,2), box, motion and Gaussian blur of one pixel, a zoom
  // blur (ImageMagick's radial blur turns instead), swirls of 1 and 0.5
  // radians, implosion for the pinch and explosion for the magnifiers,
  // waves (the wave of size 64 swings by 8), the perspective onto the new
  // effect's corners, the identity affine map, the crop and a flip.
  const auto ops = [](const char* text) { return QString::fromLatin1(text).split(QLatin1Char(' ')); };
  const QString quad = QStringLiteral("0,0 0,0 %1,0 300,0 %1,%2 350,300 0,%2 0,300").arg(kW).arg(kH);
  const QMap<QString, QStringList> magick{
      {QStringLiteral("invert"), ops("-negate")},
      {QStringLiteral("monochrome"), ops("-colorspace Gray")},
      {QStringLiteral("sepia"), ops("-sepia-tone 80%")},
      {QStringLiteral("hueadjust"), ops("-modulate 100,100,150")},
      {QStringLiteral("contrast"), ops("-brightness-contrast 10x20")},
      {QStringLiteral("toon"), ops("-posterize 5")},
      {QStringLiteral("emboss"), ops("-emboss 1")},
      {QStringLiteral("sharpen"), ops("-sharpen 0x1")},
      {QStringLiteral("pixelate"), ops("-scale 20x11! -scale 1920x1080!")},
      {QStringLiteral("blur"), ops("-blur 0x3.2")},
      {QStringLiteral("shadow"), ops("( +clone -background black -shadow 60x2.4+2+2 ) +swap -background none -layers merge")},
      {QStringLiteral("reflection"), ops("-flip")},
      {QStringLiteral("magnify"), ops("-implode -1")},
      {QStringLiteral("ripple"), ops("-wave 2x14")},
      {QStringLiteral("swirl"), ops("-swirl 57")},
      {QStringLiteral("wave"), ops("-wave 8x64")},
      {QStringLiteral("boxblur"), ops("-statistic Mean 3x3")},
      {QStringLiteral("dirblur"), ops("-motion-blur 0x1+0")},
      {QStringLiteral("gaussblur"), ops("-blur 0x1")},
      {QStringLiteral("radblur"), ops("-radial-blur 6")},
      {QStringLiteral("affine"), ops("-distort SRT 0")},
      {QStringLiteral("crop"), ops("-crop 150x150+0+0")},
      {QStringLiteral("persp"), QStringList{QStringLiteral("-distort"), QStringLiteral("Perspective"), quad}},
      {QStringLiteral("bswirl"), ops("-swirl 29")},
      {QStringLiteral("pinch"), ops("-implode 0.5")},
      {QStringLiteral("smag"), ops("-implode -0.5")},
  };

  std::printf("effects, one pass over %dx%d (ms)\n", kW, kH);
  std::printf("%-14s%10s%10s%12s%9s\n", "effect", "tovik", "one core", "imagemagick", "ratio");
  for (const TEffectUnit* unit : EffectUnits()) {
    if (!unit->Def.Filter) continue;
    const TEffectValues values = unit->CreationValues();
    // The parent inside the picture as the effect stack pads it (at most a
    // quarter of the height each side, so a reflection has room).
    const QSizeF whole(kW, kH);
    const int padding = unit->Def.SizedPadding ? unit->Def.SizedPadding(values, whole)
                        : unit->Def.Padding    ? unit->Def.Padding(values)
                                               : 0;
    const int pad = std::min(padding, kH / 4);
    TEffectContext where;
    where.Origin = QPoint(pad, pad);
    where.Size = whole - QSizeF(2 * pad, 2 * pad);
    const auto pass = [&] { (void)unit->Def.Filter(picture, values, where); };
    const double ms = BestMs(pass);
    pix::SetThreadLimit(1);
    const double one = BestMs(pass);
    pix::SetThreadLimit(0);
    const QString prefix = QString::fromLatin1(unit->Def.Prefix);
    const double im = magick.contains(prefix) ? MagickMs(raw, magick.value(prefix)) : std::nan("");
    std::printf("%-14s%10.2f%10.2f%12.2f%9.2f\n", unit->Def.Prefix, ms, one, im, ms / im);
  }

  // Transitions half way from the picture to its mirror image; the swipe,
  // which has no progress, folds its corner to the middle, and the effects
  // about a centre have it in the middle rather than far outside.
  const QImage target = picture.mirrored(true, true);
  const QString rawTarget = dir.filePath(QStringLiteral("target.rgba"));
  {
    const QImage plain = target.convertToFormat(QImage::Format_RGBA8888);
    QFile f(rawTarget);
    if (f.open(QIODevice::WriteOnly)) f.write(reinterpret_cast<const char*>(plain.constBits()), plain.sizeInBytes());
  }
  const QMap<QString, QStringList> magickBlends{
      {QStringLiteral("fadetrans"),
       {QStringLiteral("-size"), QStringLiteral("%1x%2").arg(kW).arg(kH), QStringLiteral("-depth"),
        QStringLiteral("8"), QStringLiteral("rgba:") + rawTarget, QStringLiteral("-compose"), QStringLiteral("blend"),
        QStringLiteral("-define"), QStringLiteral("compose:args=50"), QStringLiteral("-composite")}},
  };
  std::printf("\ntransitions, one blend over %dx%d at progress 0.5 (ms)\n", kW, kH);
  std::printf("%-14s%10s%12s%9s\n", "transition", "tovik", "imagemagick", "ratio");
  for (const TTransitionUnit* unit : TransitionUnits()) {
    if (!unit->Def.Blend) continue;
    TEffectValues values = unit->Effects.CreationValues();
    const QString prefix = QString::fromLatin1(unit->Def.Prefix);
    if (prefix == QLatin1String("swipetrans")) {
      values[swipetrans::kMouseX] = kW / 2.0;
      values[swipetrans::kMouseY] = kH / 2.0;
    }
    if (prefix == QLatin1String("slidetrans")) values[slidetrans::kAmountX] = 1;
    if (prefix == QLatin1String("bandedswirltr"))
      values[bandedswirltr::kCenterX] = values[bandedswirltr::kCenterY] = 0.5;
    if (prefix == QLatin1String("magnifytrans")) values[magnifytrans::kCenterX] = values[magnifytrans::kCenterY] = 0.5;
    TEffectContext where;
    where.Size = QSizeF(kW, kH);
    const double ms = BestMs([&] { (void)unit->Def.Blend(picture, target, 0.5, values, where); });
    const double im = magickBlends.contains(prefix) ? MagickMs(raw, magickBlends.value(prefix)) : std::nan("");
    std::printf("%-14s%10.2f%12.2f%9.2f\n", unit->Def.Prefix, ms, im, ms / im);
  }
  return 0;
}
