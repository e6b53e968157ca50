// The path model: SVG path text read and written back, the building
// operations, transforms, bounds and flattening, and bounded work on any
// text.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <random>

#include "lib/gui/frame/pathdata.h"

namespace {

std::string Text(const TPathData& d) { return d.ToText().toStdString(); }

TPathData Read(const char* text) {
  TPathData d;
  QString error;
  EXPECT_TRUE(d.SetText(QString::fromUtf8(text), &error)) << text << ": " << error.toStdString();
  return d;
}

TEST(PathText, ReadAndWrittenBack) {
  struct TCase {
    const char* In;
    const char* Out;
    int Count;
  };
  const TCase cases[] = {
      {"M 0 0 L 100 0 L 100 100 Z", "M0,0 L100,0 L100,100 Z ", 4},
      {"m 10 10 h 20 v 5", "M10,10 L30,10 L30,15 ", 3},
      {"M10,20L30,40", "M10,20 L30,40 ", 2},
      // Pairs after a move are lines, relative ones relative to the last.
      {"M1 2 3 4 5 6", "M1,2 L3,4 L5,6 ", 3},
      {"m1 2 3 4", "M1,2 L4,6 ", 2},
      {"M0,0 C1,2 3,4 5,6", "M0,0 C1,2 3,4 5,6 ", 4},
      // S mirrors the previous curve's second control point.
      {"M0 0 c1 2 3 4 5 6 s 5 6 7 8", "M0,0 C1,2 3,4 5,6 C7,8 10,12 12,14 ", 7},
      {"M0 0 S 4 4 8 0", "M0,0 C0,0 4,4 8,0 ", 4},
      // Quadratic curves become the cubic curves that draw them.
      {"M0 0 Q 3 3 6 0", "M0,0 C2,2 4,2 6,0 ", 4},
      {"M0 0 Q3 3 6 0 T 12 0", "M0,0 C2,2 4,2 6,0 C8,-2 10,-2 12,0 ", 7},
      // Number forms: a second point starts a number, signs split numbers,
      // exponents with and without sign.
      {"M.5.5-1-1", "M0.5,0.5 L-1,-1 ", 2},
      {"M1e1 2E-1", "M10,0.2 ", 1},
      {"M 1.5e+2,-3", "M150,-3 ", 1},
      {"M 5. 0.1", "M5,0.1 ", 1},
      // After a close the figure's start is the current point.
      {"M 0 0 Z L 10 0", "M0,0 Z L10,0 ", 3},
      {"M 5 5 l 5 0 z l 1 1", "M5,5 L10,5 Z L6,6 ", 4},
      // Skipped: anything before a command, letters that are no command
      // with their numbers, a command without numbers.
      {"123 ,; -", "", 0},
      {"x 1 2 M 3 4", "M3,4 ", 1},
      {"M L 1 1", "L1,1 ", 1},
      // Arcs: a zero radius draws a line, equal ends nothing.
      {"M0 0 A 0 5 0 0 1 10 0", "M0,0 L10,0 ", 2},
      {"M0 0 A 5 5 0 0 1 0 0", "M0,0 ", 1},
      {"\tM\n1\r\n2\f", "M1,2 ", 1},
  };
  for (const TCase& c : cases) {
    const TPathData d = Read(c.In);
    EXPECT_EQ(Text(d), c.Out) << c.In;
    EXPECT_EQ(d.Count(), c.Count) << c.In;
  }
}

TEST(PathText, ArcsBecomeCurves) {
  // A half circle of radius 10, sweeping clockwise on screen: from the left
  // end over the top, in two quarter curves ending exactly where the text
  // says.
  TPathData d = Read("M0 0 A 10 10 0 0 1 20 0");
  ASSERT_EQ(d.Count(), 7);
  EXPECT_EQ(d.LastPoint(), QPointF(20, 0));
  EXPECT_NEAR(d.Points()[3].X, 10, 1e-4);
  EXPECT_NEAR(d.Points()[3].Y, -10, 1e-4);
  EXPECT_NEAR(d.Bounds().Top, -10, 1e-3);
  EXPECT_NEAR(d.Bounds().Bottom, 0, 1e-4);
  // The other sweep goes under; the large-arc flag takes the long way.
  d = Read("M0 0 a 10 10 0 0 0 20 0");
  EXPECT_NEAR(d.Points()[3].Y, 10, 1e-4);
  d = Read("M0 0 A 20 20 0 1 1 20 0");
  EXPECT_NEAR(d.Bounds().Top, -37.3205, 1e-3);
  d = Read("M0 0 A 20 20 0 0 1 20 0");
  EXPECT_NEAR(d.Bounds().Top, -2.6795, 1e-3);
  // Radii too small to reach are scaled up: still a half circle.
  d = Read("M0 0 A 1 1 0 0 1 20 0");
  EXPECT_NEAR(d.Bounds().Top, -10, 1e-3);
  // Turned radii: 20 along Y, 10 along X.
  d = Read("M0 0 A 20 10 90 0 1 0 40");
  EXPECT_NEAR(d.Bounds().Right, 10, 1e-3);
  EXPECT_NEAR(d.Bounds().Left, 0, 1e-4);
}

TEST(PathText, RejectedTextKeepsWhatWasRead) {
  struct TCase {
    const char* In;
    const char* Error;
    int CountAfter;
  };
  const TCase cases[] = {
      {"M 10 -", "Invalid number at character 6", 0},
      {"M 1 2 L 1e", "Invalid number at character 9", 1},
      {"M 1 2 L 3", "Missing numbers for command L at character 7", 1},
      {"M 1e99 0", "Number out of range at character 3", 0},
      {"M . 1", "Invalid number at character 3", 0},
      {"M 1 2 L 3 4 x 1e+", "Invalid number at character 15", 2},
      {"M0 0 A 1 1 0 0 1 5", "Missing numbers for command A at character 6", 1},
      // Numbers within range whose sum is not.
      {"m 3e38 0 3e38 0", "Number out of range at character 1", 1},
  };
  for (const TCase& c : cases) {
    TPathData d = Read("M 9 9 L 8 8");
    QString error;
    EXPECT_FALSE(d.SetText(QString::fromUtf8(c.In), &error)) << c.In;
    EXPECT_EQ(error.toStdString(), c.Error) << c.In;
    EXPECT_EQ(d.Count(), c.CountAfter) << c.In;
  }
}

TEST(PathText, AnyTextEndsInBoundedWork) {
  // Long runs of what each state skips or takes, and more points than a
  // path may hold.
  TPathData d;
  EXPECT_TRUE(d.SetText(QString(1 << 20, QLatin1Char(','))));
  EXPECT_TRUE(d.SetText(QString(1 << 20, QLatin1Char('x'))));
  EXPECT_TRUE(d.SetText(QString(QStringLiteral("M 1 2") + QString(1 << 20, QLatin1Char(' ')))));
  EXPECT_FALSE(d.SetText(QString(QStringLiteral("M") + QString(1 << 20, QLatin1Char('-')))));
  QString error;
  EXPECT_FALSE(d.SetText(QString(int(TPathData::kMaxPoints) + 1, QLatin1Char('z')), &error));
  EXPECT_EQ(error, QStringLiteral("Path data too large"));
  EXPECT_EQ(std::size_t(d.Count()), TPathData::kMaxPoints);
  EXPECT_THROW(d.LineTo({1, 1}), std::exception);
  // A thousand-digit number is one number.
  EXPECT_TRUE(d.SetText(QString(QStringLiteral("M0.") + QString(1000, QLatin1Char('5')) + QStringLiteral(" 1"))));
  EXPECT_EQ(Text(d), "M0.5555556,1 ");
}

TEST(PathText, WrittenTextReadsBackTheSamePoints) {
  TPathData d;
  d.AddEllipse(0.1f, 0.2f, 33.3f, 17.7f);
  d.AddArc({5, 5}, 3, 4, 10, 250);
  d.ApplyMatrix(TPathMatrix::Rotation(0.3f));
  TPathData back;
  ASSERT_TRUE(back.SetText(d.ToText()));
  EXPECT_EQ(back.Points(), d.Points());
  // Numbers that text cannot hold: NaN writes as 0, infinity as the
  // largest single value.
  TPathData odd;
  odd.MoveTo({std::nan(""), -INFINITY});
  EXPECT_EQ(Text(odd), "M0,-3.4028235e+38 ");
}

TEST(PathBuild, OperationsAndTheirPoints) {
  TPathData d;
  d.HLineTo(5);  // from (0, 0) on an empty path
  EXPECT_EQ(Text(d), "L5,0 ");
  d.Clear();
  d.MoveTo({1, 2});
  d.VLineTo(7);
  d.QuadCurveTo({4, 7}, {7, 7});
  d.ClosePath();
  EXPECT_EQ(Text(d), "M1,2 L1,7 C3,7 5,7 7,7 Z ");
  EXPECT_EQ(d.LastPoint(), QPointF(1, 2));  // a close holds its figure's start

  // Rectangles: square corners, rounded ones (radii limited to half a side),
  // sides given either way round.
  d.Clear();
  d.AddRectangle(0, 0, 10, 5, 0, 3);
  EXPECT_EQ(Text(d), "M0,0 L10,0 L10,5 L0,5 Z ");
  d.Clear();
  d.AddRectangle(0, 0, 10, 6, 2, 100);
  EXPECT_EQ(d.Count(), 18);
  EXPECT_EQ(d.Points()[0], (TPathPoint{TPathPointKind::MoveTo, 2, 0}));
  EXPECT_EQ(d.Points()[4], (TPathPoint{TPathPointKind::CurveTo, 10, 3}));
  d.Clear();
  d.AddRectangle(10, 6, 0, 0, 2, 2);
  const TPathBounds rb = d.Bounds();
  EXPECT_EQ((std::array<float, 4>{rb.Left, rb.Top, rb.Right, rb.Bottom}), (std::array<float, 4>{0, 0, 10, 6}));

  // Ellipses: a move, four quarter curves, a close; the bounds are the box.
  d.Clear();
  d.AddEllipse(10, 20, 50, 40);
  EXPECT_EQ(d.Count(), 14);
  EXPECT_EQ(d.Points()[0], (TPathPoint{TPathPointKind::MoveTo, 50, 30}));
  const TPathBounds eb = d.Bounds();
  EXPECT_NEAR(eb.Left, 10, 1e-4);
  EXPECT_NEAR(eb.Top, 20, 1e-4);
  EXPECT_NEAR(eb.Width(), 40, 1e-4);
  EXPECT_NEAR(eb.Height(), 20, 1e-4);

  // Arcs start a figure, or join the open one with a line; at most one turn.
  d.Clear();
  d.AddArc({0, 0}, 10, 10, 0, 90);
  ASSERT_EQ(d.Count(), 4);
  EXPECT_EQ(d.Points()[0], (TPathPoint{TPathPointKind::MoveTo, 10, 0}));
  EXPECT_NEAR(d.LastPoint().x(), 0, 1e-5);
  EXPECT_NEAR(d.LastPoint().y(), 10, 1e-5);
  d.Clear();
  d.MoveTo({0, 0});
  d.AddArc({0, 0}, 10, 10, 180, 720);
  EXPECT_EQ(d.Count(), 1 + 1 + 12);
  EXPECT_EQ(d.Points()[1].Kind, TPathPointKind::LineTo);
  d.AddArc({0, 0}, 10, 10, 0, std::nanf(""));
  EXPECT_EQ(d.Count(), 15);
}

TEST(PathBuild, Transforms) {
  TPathData d;
  d.MoveTo({1, 2});
  d.ApplyMatrix(TPathMatrix::Scaling(3, 4));
  EXPECT_EQ(d.LastPoint(), QPointF(3, 8));
  d.ApplyMatrix(TPathMatrix::Translation(-3, 2));
  EXPECT_EQ(d.LastPoint(), QPointF(0, 10));
  // A quarter turn clockwise on screen, in single precision: cos of the
  // single angle is not quite 0.
  d.Clear();
  d.MoveTo({10, 0});
  d.ApplyMatrix(TPathMatrix::Rotation(float(90 * 0.017453292519943295)));
  EXPECT_NEAR(d.LastPoint().x(), -4.371139e-7, 1e-12);
  EXPECT_NE(d.LastPoint().x(), 0);
  EXPECT_EQ(d.LastPoint().y(), 10);
}

TEST(PathBuild, BoundsOfLinesAndCurves) {
  TPathData d;
  EXPECT_EQ(d.Bounds().Width(), 0);
  d.MoveTo({10, 20});
  d.LineTo({40, 60});
  TPathBounds b = d.Bounds();
  EXPECT_EQ((std::array<float, 4>{b.Left, b.Top, b.Width(), b.Height()}), (std::array<float, 4>{10, 20, 30, 40}));
  // A curve's bounds are its own, not its control points'.
  d = Read("M0,0 C0,10 10,10 10,0");
  b = d.Bounds();
  EXPECT_FLOAT_EQ(b.Bottom, 7.5f);
  EXPECT_FLOAT_EQ(b.Right, 10);
  // Points that are not numbers take no part.
  d.MoveTo({std::nanf(""), 100});
  EXPECT_FLOAT_EQ(d.Bounds().Bottom, 7.5f);
}

// One building step of a random figure, the same on every path given it.
struct TStep {
  int Op;
  float V[6];
};

void Apply(TPathData& d, const TStep& s) {
  const float* v = s.V;
  switch (s.Op) {
    case 0: d.MoveTo({v[0], v[1]}); break;
    case 1: d.HLineTo(v[0]); break;
    case 2: d.VLineTo(v[1]); break;
    case 3: d.CurveTo({v[0], v[1]}, {v[2], v[3]}, {v[4], v[5]}); break;
    case 4: d.QuadCurveTo({v[0], v[1]}, {v[2], v[3]}); break;
    case 5: d.ClosePath(); break;
    case 6: d.AddRectangle(v[0], v[1], v[2], v[3], v[4] / 8, v[5] / 8); break;
    case 7: d.AddEllipse(v[0], v[1], v[2], v[3]); break;
    case 8: d.AddArc({v[0], v[1]}, v[2], v[3], v[4] * 3, v[5] * 3); break;
    case 9: d.ApplyMatrix(TPathMatrix::Translation(v[0], v[1])); break;
    case 10: d.ApplyMatrix(TPathMatrix::Rotation(v[2] / 50)); break;
    case 11: d.ApplyMatrix(TPathMatrix::Scaling(v[0] / 50, v[1] / 50)); break;
    case 12: d.Clear(); break;
    case 13:
      d.SetText(QStringLiteral("M %1 %2 A 20 30 15 1 0 %3 %4 t 5 -5 s 1 2 3 4").arg(v[0]).arg(v[1]).arg(v[2]).arg(v[3]));
      break;
    default: d.LineTo({v[0], v[1]}); break;
  }
}

std::vector<TStep> RandomSteps(unsigned seed, int n) {
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> op(0, 40), pick(0, 99);
  std::uniform_real_distribution<float> coord(-100, 100);
  std::vector<TStep> steps;
  for (int k = 0; k < n; ++k) {
    TStep s{op(rng), {}};
    // Lines most of all; clearing and new text now and then.
    if ((s.Op == 12 || s.Op == 13) && pick(rng) < 80) s.Op = 14;
    for (float& v : s.V) {
      const int p = pick(rng);
      v = p == 0 ? std::nanf("") : p == 1 ? 3e30f : std::round(coord(rng) * 4) / 4;
    }
    steps.push_back(s);
  }
  return steps;
}

std::array<float, 4> Four(const TPathBounds& b) { return {b.Left, b.Top, b.Right, b.Bottom}; }

// The points as bits, so that NaN equals NaN.
std::vector<std::array<std::uint32_t, 3>> Bits(const TPathData& d) {
  std::vector<std::array<std::uint32_t, 3>> out;
  for (const TPathPoint& p : d.Points())
    out.push_back({std::uint32_t(p.Kind), std::bit_cast<std::uint32_t>(p.X), std::bit_cast<std::uint32_t>(p.Y)});
  return out;
}

TEST(PathBuild, BoundsReadAfterEveryStepAreThoseOfTheWholeFigure) {
  // Read after each step they are kept up as the points come; read once
  // they are worked out over the whole figure. Both agree to the bit.
  for (unsigned seed = 1; seed <= 6; ++seed) {
    const std::vector<TStep> steps = RandomSteps(seed, 150);
    TPathData kept;
    for (std::size_t k = 0; k < steps.size(); ++k) {
      Apply(kept, steps[k]);
      TPathData whole;
      for (std::size_t j = 0; j <= k; ++j) Apply(whole, steps[j]);
      ASSERT_EQ(Bits(kept), Bits(whole));
      ASSERT_EQ(Four(kept.Bounds()), Four(whole.Bounds())) << "seed " << seed << ", step " << k;
    }
  }
}

TEST(PathBuild, BoundsWalkEachAddedPointOnce) {
  // A plot of 100,000 points with its bounds read after each point.
  TPathData d;
  d.MoveTo({0, 0});
  for (int i = 1; i <= 100000; ++i) {
    d.LineTo({float(i), float(i % 7)});
    EXPECT_EQ(d.Bounds().Right, float(i));
  }
  EXPECT_EQ(d.BoundsWork(), std::size_t(d.Count()));
  // Every other kind of piece.
  d.CurveTo({1, -50}, {2, 60}, {3, 0});
  d.Bounds();
  d.QuadCurveTo({5, 5}, {6, 6});
  d.AddArc({0, 0}, 5, 5, 0, 270);
  d.Bounds();
  d.ClosePath();
  d.AddRectangle(0, 0, 5, 5, 1, 1);
  d.AddEllipse(0, 0, 5, 5);
  d.Bounds();
  EXPECT_EQ(d.BoundsWork(), std::size_t(d.Count()));
  // A transform moves every point: the next read walks them all once more.
  const std::size_t before = d.BoundsWork();
  d.ApplyMatrix(TPathMatrix::Scaling(2, 2));
  EXPECT_EQ(d.Bounds().Right, 200000);
  d.Bounds();
  EXPECT_EQ(d.BoundsWork(), before + std::size_t(d.Count()));
}

TEST(PathFlatten, PolylinesWithinTheTolerance) {
  TPathData d = Read("M0 0 L10 0 L10 10 Z M 20 0 A 10 10 0 0 1 40 0");
  const std::vector<TPathPolyline> lines = d.Flatten(0.25);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_TRUE(lines[0].Closed);
  EXPECT_EQ(lines[0].Points, (std::vector<QPointF>{{0, 0}, {10, 0}, {10, 10}, {0, 0}}));
  // The half circle: every piece's middle lies within the tolerance of the
  // circle about (30, 0), and it takes more than a few pieces.
  const std::vector<QPointF>& arc = lines[1].Points;
  EXPECT_FALSE(lines[1].Closed);
  EXPECT_GT(arc.size(), 8u);
  EXPECT_EQ(arc.front(), QPointF(20, 0));
  EXPECT_EQ(arc.back(), QPointF(40, 0));
  for (std::size_t i = 1; i < arc.size(); ++i) {
    const QPointF m = (arc[i - 1] + arc[i]) / 2 - QPointF(30, 0);
    EXPECT_LT(10 - std::hypot(m.x(), m.y()), 0.25 + 0.01);
  }
  EXPECT_GT(d.Flatten(0.01).back().Points.size(), arc.size());
  // A vast curve is cut into a bounded number of pieces.
  d = Read("M0 0 C 1e30 1e30 -1e30 1e30 0 1");
  EXPECT_LE(d.Flatten(0.25).front().Points.size(), 1025u);
}

}  // namespace
