// One pass of each effect filter over a 1920x1080 picture, with the values
// a new effect has, and one blend of each transition half way to a second
// picture, beside a copy of the picture and ImageMagick. Each round times
// every side of a row back to back; a figure is the median of the rounds'
// milliseconds per pass, a ratio the median of the rounds' ratios.
//   cpus      on the first four CPUs the process may use (as taskset -c
//             would), where the pool of threads shares the work out;
//   1 thread  the same pass held to the calling thread;
//   x copy    a colour filter against a plain copy of the picture into a
//             new one (the least any filter that makes a new picture
//             costs) on the same threads: on the cpus, and on one thread;
//   im        the same work, or its nearest operation, in ImageMagick at
//             the same thread count: the operation alone, as its own
//             -bench times the command less the same command without the
//             operation (reading the picture, writing nothing).
// A mark after a figure says it misses its goal: "!" a blur, glow,
// shadow, distortion or transition over one 60 Hz frame (16 ms) on the
// cpus; "!" a colour filter over twice the copy; "!" the radial blur not
// five times faster than ImageMagick.
//   effects-bench             the table: BENCH_ROUNDS rounds (3); with
//                             BENCH_SMOKE set one round on a small picture,
//                             every side once, nothing judged
//   effects-bench --times N [NAME...]  times only, on N CPUs (names pick
//                             passes, for profiling)
//   effects-bench --once NAME  one pass, on every CPU (for callgrind)
#include <sched.h>
#include <time.h>

#include <QCoreApplication>
#include <QFile>
#include <QMap>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "bench/benchstats.h"
#include "lib/gui/effects/filters/effectframe.h"
#include "lib/gui/effects/pixels.h"
#include "lib/gui/effects/transitions/bandedswirltrlib.h"
#include "lib/gui/effects/transitions/magnifytranslib.h"
#include "lib/gui/effects/transitions/slidetranslib.h"
#include "lib/gui/effects/transitions/swipetranslib.h"
#include "lib/gui/effects/transitions/transitionframe.h"
#include "lib/registration.h"

namespace {

using bench::Median;
using bench::PairedRatio;

constexpr double kFrameMs = 16;
const double kNaN = std::nan("");

// The picture's size: full HD, or small for the smoke test.
int gW = 1920, gH = 1080;

// Opaque and half-transparent shapes on a transparent ground, so glows and
// shadows have edges to work on.
QImage Picture() {
  QImage img(gW, gH, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.scale(gW / 1920.0, gH / 1080.0);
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

// Milliseconds per pass over `times` passes in a row.
double MeanMs(const std::function<void()>& pass, int times) {
  const double start = NowMs();
  for (int i = 0; i < times; ++i) pass();
  return (NowMs() - start) / times;
}

// How many passes make a round's figure: about 40 ms of them, so a cheap
// pass is not one clock reading.
int TimesFor(double ms, bool smoke) { return smoke ? 1 : std::clamp(int(40 / std::max(ms, 0.01)), 1, 50); }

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

// ImageMagick's own timing. `-bench N` (N of 2 or more: one is a plain run)
// runs the whole command N times at each thread count from one to the CPUs
// the process may use and reports iterations per second for each; the
// command reads raw RGBA pictures and writes nothing (null:). An operation
// alone costs the command with it less the command without it.
class TMagick {
public:
  explicit TMagick(const QStringList& inputs) : FInputs(inputs) {
    for (const char* name : {"magick", "convert"})
      if (FExe.isEmpty()) FExe = QStandardPaths::findExecutable(QString::fromLatin1(name));
  }
  bool Present() const { return !FExe.isEmpty(); }
  QString Failure() const { return FFailure; }

  // Milliseconds per iteration by thread count, for `operation` on the
  // first `inputs` pictures; empty (and Failure() says why) when it reports
  // nothing.
  QMap<int, double> Bench(int inputs, const QStringList& operation, int iterations) {
    QStringList args{QStringLiteral("-bench"), QString::number(iterations)};
    for (int i = 0; i < inputs; ++i)
      args << QStringLiteral("-size") << QStringLiteral("%1x%2").arg(gW).arg(gH) << QStringLiteral("-depth")
           << QStringLiteral("8") << QStringLiteral("rgba:") + FInputs[i];
    args += operation;
    args << QStringLiteral("null:");
    QProcess p;
    p.start(FExe, args);
    p.waitForFinished(-1);
    static const QRegularExpression line(QStringLiteral(R"(Performance\[(\d+)\]: \d+i ([\d.]+)ips)"));
    QMap<int, double> ms;
    for (auto m = line.globalMatch(QString::fromLocal8Bit(p.readAllStandardError())); m.hasNext();) {
      const QRegularExpressionMatch hit = m.next();
      if (const double ips = hit.captured(2).toDouble(); ips > 0) ms.insert(hit.captured(1).toInt(), 1000 / ips);
    }
    if (ms.isEmpty())
      FFailure = QStringLiteral("%1 %2: no -bench report (exit %3)").arg(FExe, args.join(QLatin1Char(' '))).arg(p.exitCode());
    return ms;
  }

private:
  QString FExe, FFailure;
  QStringList FInputs;
};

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
    const QSizeF whole(gW, gH);
    const int padding = unit->Def.SizedPadding ? unit->Def.SizedPadding(values, whole)
                        : unit->Def.Padding    ? unit->Def.Padding(values)
                                               : 0;
    const int pad = std::min(padding, gH / 4);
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
      values[swipetrans::kMouseX] = gW / 2.0;
      values[swipetrans::kMouseY] = gH / 2.0;
    }
    if (prefix == QLatin1String("slidetrans")) values[slidetrans::kAmountX] = 1;
    if (prefix == QLatin1String("bandedswirltr"))
      values[bandedswirltr::kCenterX] = values[bandedswirltr::kCenterY] = 0.5;
    if (prefix == QLatin1String("magnifytrans")) values[magnifytrans::kCenterX] = values[magnifytrans::kCenterY] = 0.5;
    TEffectContext where;
    where.Size = QSizeF(gW, gH);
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

// ImageMagick's same work, or its nearest operation, at a new effect's
// values: the colour and stylising operations, the blur and the shadow
// (sigma 0.7; sigma 2.4, opacity 60 %, offset 2,2), box, motion and Gaussian
// blur of one pixel, a rotational blur for the zoom blur (it has none),
// swirls of 1 and 0.5 radians, implosion for the pinch and explosion for the
// magnifiers, waves (the wave of size 64 swings by 8), the perspective onto
// the new effect's corners and the identity affine map (each a bilinear
// look-up per pixel, as ours: not its default area resampling, which is
// another, far costlier work), the crop and a flip; a 50 % blend of the
// second picture for the fade.
struct TMagickOp {
  int Inputs;
  QStringList Operation;
};

QMap<QString, TMagickOp> MagickOps() {
  const auto ops = [](const QString& text) { return TMagickOp{1, text.split(QLatin1Char(' '))}; };
  const QString quad = QStringLiteral("0,0 0,0 %1,0 300,0 %1,%2 350,300 0,%2 0,300").arg(gW).arg(gH);
  return {
      {QStringLiteral("invert"), ops(QStringLiteral("-negate"))},
      {QStringLiteral("monochrome"), ops(QStringLiteral("-colorspace Gray"))},
      {QStringLiteral("sepia"), ops(QStringLiteral("-sepia-tone 80%"))},
      {QStringLiteral("hueadjust"), ops(QStringLiteral("-modulate 100,100,150"))},
      {QStringLiteral("contrast"), ops(QStringLiteral("-brightness-contrast 10x20"))},
      {QStringLiteral("toon"), ops(QStringLiteral("-posterize 5"))},
      {QStringLiteral("emboss"), ops(QStringLiteral("-emboss 1"))},
      {QStringLiteral("sharpen"), ops(QStringLiteral("-sharpen 0x1"))},
      {QStringLiteral("pixelate"), ops(QStringLiteral("-scale 20x11! -scale %1x%2!").arg(gW).arg(gH))},
      {QStringLiteral("blur"), ops(QStringLiteral("-blur 0x0.7"))},
      {QStringLiteral("shadow"),
       ops(QStringLiteral("( +clone -background black -shadow 60x2.4+2+2 ) +swap -background none -layers merge"))},
      {QStringLiteral("reflection"), ops(QStringLiteral("-flip"))},
      {QStringLiteral("magnify"), ops(QStringLiteral("-implode -1"))},
      {QStringLiteral("ripple"), ops(QStringLiteral("-wave 2x14"))},
      {QStringLiteral("swirl"), ops(QStringLiteral("-swirl 57"))},
      {QStringLiteral("wave"), ops(QStringLiteral("-wave 8x64"))},
      {QStringLiteral("boxblur"), ops(QStringLiteral("-statistic Mean 3x3"))},
      {QStringLiteral("dirblur"), ops(QStringLiteral("-motion-blur 0x1+0"))},
      {QStringLiteral("gaussblur"), ops(QStringLiteral("-blur 0x1"))},
      {QStringLiteral("radblur"), ops(QStringLiteral("-radial-blur 6"))},
      {QStringLiteral("affine"), ops(QStringLiteral("-filter Point -interpolate Bilinear -distort SRT 0"))},
      {QStringLiteral("crop"), ops(QStringLiteral("-crop 150x150+0+0"))},
      {QStringLiteral("persp"), TMagickOp{1, QStringLiteral("-filter Point -interpolate Bilinear -distort Perspective")
                                                     .split(QLatin1Char(' ')) << quad}},
      {QStringLiteral("bswirl"), ops(QStringLiteral("-swirl 29"))},
      {QStringLiteral("pinch"), ops(QStringLiteral("-implode 0.5"))},
      {QStringLiteral("smag"), ops(QStringLiteral("-implode -0.5"))},
      {QStringLiteral("fadetrans"), TMagickOp{2, QStringLiteral("-compose blend -define compose:args=50 -composite")
                                                     .split(QLatin1Char(' '))}},
  };
}

// A plain copy of the picture into a new one, in bands on the threads the
// filters get, into memory a filter's new picture would get.
void CopyPicture(const QImage& picture) {
  QImage copy = pix::NewPicture(picture.size(), picture.format());
  uchar* to = copy.bits();
  const uchar* from = picture.constBits();
  const qsizetype stride = picture.bytesPerLine();
  pix::ParallelRows(picture.height(), picture.width(), [&](int first, int last) {
    std::memcpy(to + first * stride, from + first * stride, std::size_t(last - first) * std::size_t(stride));
  });
}

// A pass's milliseconds in each round, on the pool's threads and held to
// the calling thread, each figure the mean of a few passes in a row.
struct TTimes {
  explicit TTimes(std::function<void()> pass, bool smoke) : Pass(std::move(pass)) {
    // The first passes warm up the pool and the recycled memory.
    TimesPool = TimesFor(MeanMs(Pass, 1), smoke);
    pix::SetThreadLimit(1);
    TimesOne = TimesFor(MeanMs(Pass, 1), smoke);
    pix::SetThreadLimit(0);
  }
  void Round() {
    Pool.push_back(MeanMs(Pass, TimesPool));
    pix::SetThreadLimit(1);
    One.push_back(MeanMs(Pass, TimesOne));
    pix::SetThreadLimit(0);
  }
  std::function<void()> Pass;
  int TimesPool, TimesOne;
  std::vector<double> Pool, One;
};

// ImageMagick's operation alone at `threads`: NaN where either command
// has no figure, or the difference is lost in the reading's noise.
double Alone(const QMap<int, double>& command, const QMap<int, double>& reading, int threads) {
  if (!command.contains(threads) || !reading.contains(threads)) return kNaN;
  const double ms = command.value(threads) - reading.value(threads);
  return ms > 0 ? ms : kNaN;
}

// A figure right-aligned in `width` with two decimals ("-" for none), then
// its mark or a space.
std::string Cell(double v, int width, bool mark = false) {
  char text[32];
  if (std::isfinite(v)) std::snprintf(text, sizeof text, "%.2f", v);
  else std::snprintf(text, sizeof text, "-");
  std::string cell(text);
  if (int(cell.size()) < width - 1) cell.insert(0, std::size_t(width - 1) - cell.size(), ' ');
  return cell + (mark ? "!" : " ");
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const bool smoke = bench::Smoke();
  if (smoke) gW = 192, gH = 108;
  const int rounds = bench::Rounds();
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
      if (only.isEmpty() || only.contains(p.Name))
        std::printf("%s %.3f\n", qPrintable(p.Name), MeanMs(p.Run, TimesFor(MeanMs(p.Run, 1), false)));
    return 0;
  }

  // Before the pool starts, so it has a thread for each of these CPUs; the
  // ImageMagick processes get the same CPUs.
  HoldToCpus(4);
  const int cpus = Cpus();

  QTemporaryDir dir;
  const QString raw = dir.filePath(QStringLiteral("picture.rgba")), rawTarget = dir.filePath(QStringLiteral("target.rgba"));
  WriteRaw(picture, raw);
  WriteRaw(target, rawTarget);
  TMagick magick({raw, rawTarget});
  const QMap<QString, TMagickOp> magickOps = MagickOps();
  int failures = 0;
  // ImageMagick's cost of reading one picture and of reading two, by thread
  // count: the median of a few runs.
  QMap<int, QMap<int, double>> reading;
  if (magick.Present())
    for (int inputs : {1, 2}) {
      QMap<int, std::vector<double>> runs;
      for (int i = 0; i < (smoke ? 1 : 3); ++i) {
        const QMap<int, double> ms = magick.Bench(inputs, {}, smoke ? 2 : 5);
        failures += ms.isEmpty();
        for (auto it = ms.begin(); it != ms.end(); ++it) runs[it.key()].push_back(it.value());
      }
      for (auto it = runs.begin(); it != runs.end(); ++it) reading[inputs][it.key()] = Median(it.value());
    }

  TTimes copy([&] { CopyPicture(picture); }, smoke);
  std::printf("effects and transitions over %dx%d: ms per pass, the median of %d rounds (ratios: of the rounds' "
              "ratios); %d cpus, %d threads in the pool%s\n",
              gW, gH, rounds, cpus, pix::PoolThreads(),
              magick.Present() ? "" : "; no ImageMagick");
  std::printf("x copy: a colour filter against a copy on the same threads; im: ImageMagick's operation alone at "
              "the same threads (- where it has none, or it is lost in reading the picture)\n");
  std::printf("%-16s%9s%9s%9s%9s%9s%9s%9s%9s%9s\n", "effect", "cpus", "1 thread", "x 1thr", "x copy", "x copy1",
              "im", "x im", "im 1thr", "x im1");
  int missed = 0;
  bool transitions = false;
  for (const TPass& p : passes) {
    if (p.Transition && !transitions) {
      transitions = true;
      std::printf("%-16s\n", "transitions");
    }
    TTimes ours(p.Run, smoke);
    const bool colour = !p.Transition && Colour(p.Name);
    const auto op = magickOps.constFind(p.Name);
    const bool withMagick = magick.Present() && op != magickOps.cend();
    std::vector<double> magickPool, magickOne;
    copy.Pool.clear();
    copy.One.clear();
    int iterations = 2;
    for (int r = 0; r < rounds; ++r) {
      ours.Round();
      if (colour) copy.Round();
      if (!withMagick) continue;
      const QMap<int, double> ms = magick.Bench(op->Inputs, op->Operation, iterations);
      failures += ms.isEmpty();
      magickPool.push_back(Alone(ms, reading.value(op->Inputs), cpus));
      magickOne.push_back(Alone(ms, reading.value(op->Inputs), 1));
      // Later rounds run enough iterations for about 100 ms at one thread.
      iterations = std::clamp(int(100 / std::max(ms.value(1, 100.0), 1.0)), 2, 10);
    }
    const double ms = Median(ours.Pool), xCopy = PairedRatio(ours.Pool, copy.Pool);
    const double xMagick = PairedRatio(ours.Pool, magickPool);
    const bool late = !smoke && FrameBound(p.Name, p.Transition) && ms > kFrameMs;
    const bool heavy = !smoke && colour && xCopy > 2;
    const bool slowRadial = !smoke && p.Name == QLatin1String("radblur") && !(xMagick <= 0.2);
    missed += late || heavy || slowRadial;
    std::printf("%-16s%s%s%s%s%s%s%s%s%s\n", qPrintable(p.Name), Cell(ms, 9, late).c_str(),
                Cell(Median(ours.One), 9).c_str(), Cell(PairedRatio(ours.One, ours.Pool), 9).c_str(),
                Cell(colour ? xCopy : kNaN, 9, heavy).c_str(),
                Cell(colour ? PairedRatio(ours.One, copy.One) : kNaN, 9).c_str(),
                Cell(Median(magickPool), 9).c_str(), Cell(xMagick, 9, slowRadial).c_str(),
                Cell(Median(magickOne), 9).c_str(), Cell(PairedRatio(ours.One, magickOne), 9).c_str());
    std::fflush(stdout);
  }
  if (smoke) std::printf("a smoke run: nothing judged\n");
  else std::printf("%d of %zu miss their goal\n", missed, passes.size());
  if (failures) std::fprintf(stderr, "effects-bench: %s\n", qPrintable(magick.Failure()));
  return smoke && failures ? 1 : 0;
}
