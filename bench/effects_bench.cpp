// One pass of each effect filter over a 1920x1080 picture, with the values
// a new effect has, and one blend of each transition half way to a second
// picture. Prints milliseconds per pass (the best of a few rounds):
//   cpus      on the first four CPUs the process may use (as taskset -c
//             would), where the pool of threads shares the work out;
//   1 cpu     in a child process held to one CPU, where the pool has no
//             threads to share with;
//   copy      a plain copy of the picture into a new one, the least any
//             filter that makes a new picture costs; colour filters are
//             shown against it ("x copy");
//   imagemagick  the same work, or its nearest operation, as a whole
//             ImageMagick process (where it has one).
// A mark after a figure says it misses its goal: "!" a blur, glow,
// shadow, distortion or transition over one 60 Hz frame (16 ms) on up to
// four CPUs; "!" a colour filter over twice the copy; "!" the radial blur
// not five times faster than ImageMagick.
//   effects-bench             the table
//   effects-bench --times N [NAME...]  times only, on N CPUs (the child's
//                             part; names pick passes, for profiling)
//   effects-bench --once NAME  one pass, on every CPU (for callgrind)
#include <sched.h>
#include <time.h>

#include <QCoreApplication>
#include <QFile>
#include <QMap>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>

#include "lib/gui/effects/filters/effectframe.h"
#include "lib/gui/effects/pixels.h"
#include "lib/gui/effects/transitions/bandedswirltrlib.h"
#include "lib/gui/effects/transitions/magnifytranslib.h"
#include "lib/gui/effects/transitions/slidetranslib.h"
#include "lib/gui/effects/transitions/swipetranslib.h"
#include "lib/gui/effects/transitions/transitionframe.h"
#include "lib/registration.h"

namespace {

constexpr int kW = 1920, kH = 1080;
constexpr double kFrameMs = 16;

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

double NowMs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// The best of at least five rounds, and of more for a cheap pass (up to
// about half a second of them), so a busy machine's interruptions drop out.
double BestMs(const std::function<void()>& pass) {
  double best = 1e300;
  const double start = NowMs();
  for (int i = 0; i < 5 || (i < 50 && NowMs() - start < 500); ++i) {
    const double t = NowMs();
    pass();
    best = std::min(best, NowMs() - t);
  }
  return best;
}

// The first `n` CPUs of those the process may use.
bool HoldToCpus(int n) {
  cpu_set_t mine, held;
  if (sched_getaffinity(0, sizeof mine, &mine) != 0) return false;
  CPU_ZERO(&held);
  for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < n; ++cpu)
    if (CPU_ISSET(cpu, &mine)) {
      CPU_SET(cpu, &held);
      ++taken;
    }
  return sched_setaffinity(0, sizeof held, &held) == 0;
}

int Cpus() {
  cpu_set_t set;
  return sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 1;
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

void WriteRaw(const QImage& img, const QString& path) {
  const QImage plain = img.convertToFormat(QImage::Format_RGBA8888);
  QFile f(path);
  if (f.open(QIODevice::WriteOnly)) f.write(reinterpret_cast<const char*>(plain.constBits()), plain.sizeInBytes());
}

// The passes to time, by name: every filter at a new effect's values, then
// every transition half way from the picture to its mirror image (the
// swipe, which has no progress, folds its corner to the middle; the
// effects about a centre have it in the middle rather than far outside).
struct TPass {
  QString Name;
  bool Transition;
  std::function<void()> Run;
};

std::vector<TPass> Passes(const QImage& picture, const QImage& target) {
  std::vector<TPass> passes;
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
    passes.push_back({QString::fromLatin1(unit->Def.Prefix), false,
                      [=, &picture] { (void)unit->Def.Filter(picture, values, where); }});
  }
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
    passes.push_back({prefix, true, [=, &picture, &target] { (void)unit->Def.Blend(picture, target, 0.5, values, where); }});
  }
  return passes;
}

// The colour filters: one look at each pixel, no neighbours.
bool Colour(const QString& prefix) {
  static const QStringList colour{"colorkey", "monochrome", "contrast", "hueadjust", "invert",
                                  "sepia",    "toon",       "mask2a",   "fillrgb",   "fill"};
  return colour.contains(prefix);
}

// The families held to one frame at 1080p.
bool FrameBound(const QString& prefix, bool transition) {
  static const QStringList framed{"blur",  "glow",    "shadow",  "innerglow", "bevel",   "sharpen",   "magnify",
                                  "ripple", "swirl",  "wave",    "wrap",      "boxblur", "dirblur",   "gaussblur",
                                  "radblur", "bloom", "gloom",   "affine",    "persp",   "bswirl",    "pinch",
                                  "smag"};
  return transition || framed.contains(prefix);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  TFunctionTable table;
  RegisterAllLibraries(table, nullptr, nullptr);
  const QImage picture = Picture();
  const QImage target = picture.mirrored(true, true);
  const std::vector<TPass> passes = Passes(picture, target);

  if (argc >= 3 && std::strcmp(argv[1], "--once") == 0) {
    for (const TPass& p : passes)
      if (p.Name == QLatin1String(argv[2])) p.Run();
    return 0;
  }
  if (argc >= 3 && std::strcmp(argv[1], "--times") == 0) {
    HoldToCpus(std::atoi(argv[2]));
    QStringList only;
    for (int i = 3; i < argc; ++i) only << QString::fromLocal8Bit(argv[i]);
    for (const TPass& p : passes)
      if (only.isEmpty() || only.contains(p.Name)) std::printf("%s %.3f\n", qPrintable(p.Name), BestMs(p.Run));
    return 0;
  }

  // The one-CPU figures from a child held to one CPU before its pool starts.
  QMap<QString, double> oneCpu;
  {
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--times"), QStringLiteral("1")});
    child.waitForFinished(-1);
    for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
      const QList<QByteArray> f = line.split(' ');
      if (f.size() == 2) oneCpu.insert(QString::fromLatin1(f[0]), f[1].toDouble());
    }
  }
  HoldToCpus(4);
  const int cpus = Cpus();

  QTemporaryDir dir;
  const QString raw = dir.filePath(QStringLiteral("picture.rgba")), rawTarget = dir.filePath(QStringLiteral("target.rgba"));
  WriteRaw(picture, raw);
  WriteRaw(target, rawTarget);
  // The same work in ImageMagick, or its nearest operation, at a new
  // effect's values: the colour and stylising operations, the blur and the
  // shadow (sigma 0.7; sigma 2.4, opacity 60 %, offset 2,2), box, motion
  // and Gaussian blur of one pixel, a rotational blur for the zoom blur (it
  // has none), swirls of 1 and 0.5 radians, implosion for the pinch and
  // explosion for the magnifiers, waves (the wave of size 64 swings by 8),
  // the perspective onto the new effect's corners, the identity affine map,
  // the crop and a flip; a 50 % blend for the fade.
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
      {QStringLiteral("blur"), ops("-blur 0x0.7")},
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
      {QStringLiteral("fadetrans"), QStringList{QStringLiteral("-size"), QStringLiteral("%1x%2").arg(kW).arg(kH),
                                                QStringLiteral("-depth"), QStringLiteral("8"),
                                                QStringLiteral("rgba:") + rawTarget, QStringLiteral("-compose"),
                                                QStringLiteral("blend"), QStringLiteral("-define"),
                                                QStringLiteral("compose:args=50"), QStringLiteral("-composite")}},
  };

  const double copyMs = BestMs([&] {
    QImage copy(picture.size(), picture.format());
    std::memcpy(copy.bits(), picture.constBits(), std::size_t(picture.sizeInBytes()));
  });
  std::printf("effects and transitions, one pass over %dx%d (ms); %d cpus, %d threads in the pool; a copy of the "
              "picture %.2f ms\n",
              kW, kH, cpus, pix::PoolThreads(), copyMs);
  std::printf("%-16s%9s%9s%9s%9s%13s%9s\n", "effect", "cpus", "1 cpu", "x 1cpu", "x copy", "imagemagick", "x im");
  int missed = 0;
  bool transitions = false;
  for (const TPass& p : passes) {
    if (p.Transition && !transitions) {
      transitions = true;
      std::printf("%-16s\n", "transitions");
    }
    const double ms = BestMs(p.Run);
    const double one = oneCpu.value(p.Name, std::nan(""));
    const double im = magick.contains(p.Name) ? MagickMs(raw, magick.value(p.Name)) : std::nan("");
    const bool colour = !p.Transition && Colour(p.Name);
    const bool late = FrameBound(p.Name, p.Transition) && ms > kFrameMs;
    const bool heavy = colour && ms > 2 * copyMs;
    const bool slowRadial = p.Name == QLatin1String("radblur") && !(ms * 5 <= im);
    missed += late || heavy || slowRadial;
    char copyText[16] = "";
    if (colour) std::snprintf(copyText, sizeof copyText, "%.2f%s", ms / copyMs, heavy ? "!" : "");
    std::printf("%-16s%8.2f%s%9.2f%9.2f%9s%13.2f%8.2f%s\n", qPrintable(p.Name), ms, late ? "!" : " ", one, one / ms,
                copyText, im, ms / im, slowRadial ? "!" : "");
  }
  std::printf("%d of %zu miss their goal\n", missed, passes.size());
  return 0;
}
