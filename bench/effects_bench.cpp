// One pass of each effect filter over a 1920x1080 picture, with the values
// a new effect has, and one blend of each transition half way to a second
// picture, beside the same operation in ImageMagick where it has one.
// Prints milliseconds per pass (the best of a few rounds).
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdio>

#include "lib/gui/effects/filters/effectframe.h"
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
  // The same work in ImageMagick for the filters it has: the blur and the
  // shadow of a new effect (sigma 3.2; sigma 2.4, opacity 60 %, offset 2,2).
  const QMap<QString, QStringList> magick{
      {QStringLiteral("blur"), {QStringLiteral("-blur"), QStringLiteral("0x3.2")}},
      {QStringLiteral("shadow"),
       {QStringLiteral("("), QStringLiteral("+clone"), QStringLiteral("-background"), QStringLiteral("black"),
        QStringLiteral("-shadow"), QStringLiteral("60x2.4+2+2"), QStringLiteral(")"), QStringLiteral("+swap"),
        QStringLiteral("-background"), QStringLiteral("none"), QStringLiteral("-layers"), QStringLiteral("merge")}},
  };

  std::printf("effects, one pass over %dx%d (ms)\n", kW, kH);
  std::printf("%-14s%10s%12s%9s\n", "effect", "tovik", "imagemagick", "ratio");
  for (const TEffectUnit* unit : EffectUnits()) {
    if (!unit->Def.Filter) continue;
    const TEffectValues values = unit->CreationValues();
    TEffectContext where;
    where.Size = QSizeF(kW, kH);
    const double ms = BestMs([&] { (void)unit->Def.Filter(picture, values, where); });
    const QString prefix = QString::fromLatin1(unit->Def.Prefix);
    const double im = magick.contains(prefix) ? MagickMs(raw, magick.value(prefix)) : std::nan("");
    std::printf("%-14s%10.2f%12.2f%9.2f\n", unit->Def.Prefix, ms, im, ms / im);
  }

  // Transitions half way from the picture to its mirror image; the swipe,
  // which has no progress, folds its corner to the middle.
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
    TEffectContext where;
    where.Size = QSizeF(kW, kH);
    const double ms = BestMs([&] { (void)unit->Def.Blend(picture, target, 0.5, values, where); });
    const double im = magickBlends.contains(prefix) ? MagickMs(raw, magickBlends.value(prefix)) : std::nan("");
    std::printf("%-14s%10.2f%12.2f%9.2f\n", unit->Def.Prefix, ms, im, ms / im);
  }
  return 0;
}
