#include "lib/gui/frame/pathdata.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>

#include "core/errors.h"

namespace {

constexpr double kPi = std::numbers::pi;
// Control-point distance of a cubic quarter ellipse, as a fraction of the
// radius.
constexpr double kKappa = 0.5522847498307936;

bool Finite(QPointF p) { return std::isfinite(p.x()) && std::isfinite(p.y()); }

QPointF At(const TPathPoint& p) { return {p.X, p.Y}; }

// (cos a, sin a), with quarter turns landing on the axes exactly rather
// than a rounding error off them.
QPointF CosSin(double a) {
  double co = std::cos(a), si = std::sin(a);
  if (std::abs(co) < 1e-12) co = 0;
  if (std::abs(si) < 1e-12) si = 0;
  return {co, si};
}

// The cubic Bezier curve point at t.
QPointF Bezier(QPointF p0, QPointF p1, QPointF p2, QPointF p3, double t) {
  const double u = 1 - t;
  return p0 * (u * u * u) + p1 * (3 * u * u * t) + p2 * (3 * u * t * t) + p3 * (t * t * t);
}

// Walks the points piece by piece from `first` (which starts a piece): a
// move, a line from the previous point, a cubic curve (three points) from
// the previous point, or a close. A curve cut short (only possible through
// a bug) walks as lines.
template <class F>
void Walk(const std::vector<TPathPoint>& pts, std::size_t first, F&& f) {
  QPointF from = first > 0 ? At(pts[first - 1]) : QPointF(0, 0);
  const std::size_t n = pts.size();
  for (std::size_t i = first; i < n; ++i) {
    const TPathPoint& p = pts[i];
    if (p.Kind == TPathPointKind::CurveTo && i + 2 < n && pts[i + 1].Kind == TPathPointKind::CurveTo &&
        pts[i + 2].Kind == TPathPointKind::CurveTo) {
      f(TPathPointKind::CurveTo, from, At(p), At(pts[i + 1]), At(pts[i + 2]));
      from = At(pts[i + 2]);
      i += 2;
      continue;
    }
    const TPathPointKind kind = p.Kind == TPathPointKind::CurveTo ? TPathPointKind::LineTo : p.Kind;
    f(kind, from, At(p), QPointF(), QPointF());
    from = At(p);
  }
}

template <class F>
void Walk(const std::vector<TPathPoint>& pts, F&& f) {
  Walk(pts, 0, std::forward<F>(f));
}

}  // namespace

// ------------------------------------------------------------------ matrix

TPathMatrix TPathMatrix::Scaling(float sx, float sy) {
  TPathMatrix m;
  m.M11 = sx;
  m.M22 = sy;
  return m;
}

TPathMatrix TPathMatrix::Translation(float dx, float dy) {
  TPathMatrix m;
  m.M31 = dx;
  m.M32 = dy;
  return m;
}

TPathMatrix TPathMatrix::Rotation(float radians) {
  const float c = float(std::cos(double(radians))), s = float(std::sin(double(radians)));
  TPathMatrix m;
  m.M11 = c;
  m.M12 = s;
  m.M21 = -s;
  m.M22 = c;
  return m;
}

// --------------------------------------------------------------- building

void TPathData::Add(TPathPointKind kind, QPointF p) {
  if (FPoints.size() >= kMaxPoints) throw EBasicError(QStringLiteral("Path data too large"));
  FPoints.push_back({kind, float(p.x()), float(p.y())});
}

void TPathData::Clear() {
  FPoints.clear();
  Changed();
}

void TPathData::Changed() const {
  FSum = {};
  FSummed = 0;
}

QPointF TPathData::LastPoint() const { return FPoints.empty() ? QPointF(0, 0) : At(FPoints.back()); }

void TPathData::MoveTo(QPointF p) { Add(TPathPointKind::MoveTo, p); }

void TPathData::LineTo(QPointF p) { Add(TPathPointKind::LineTo, p); }

void TPathData::HLineTo(float x) { LineTo({x, LastPoint().y()}); }

void TPathData::VLineTo(float y) { LineTo({LastPoint().x(), y}); }

void TPathData::CurveTo(QPointF c1, QPointF c2, QPointF end) {
  if (FPoints.size() + 3 > kMaxPoints) throw EBasicError(QStringLiteral("Path data too large"));
  Add(TPathPointKind::CurveTo, c1);
  Add(TPathPointKind::CurveTo, c2);
  Add(TPathPointKind::CurveTo, end);
}

void TPathData::QuadCurveTo(QPointF control, QPointF end) {
  // The cubic with control points two thirds of the way from each end
  // towards the quadratic's control point draws the same curve.
  const QPointF from = LastPoint();
  CurveTo(from + (control - from) * (2.0 / 3), end + (control - end) * (2.0 / 3), end);
}

void TPathData::ClosePath() {
  // The figure starts at its move, or where the close before it left off.
  QPointF start(0, 0);
  for (auto it = FPoints.rbegin(); it != FPoints.rend(); ++it)
    if (it->Kind == TPathPointKind::MoveTo || it->Kind == TPathPointKind::Close) {
      start = At(*it);
      break;
    }
  Add(TPathPointKind::Close, start);
}

void TPathData::AddRectangle(float left, float top, float right, float bottom, float rx, float ry) {
  const double l = left, t = top, r = right, b = bottom;
  const double w = std::abs(r - l), h = std::abs(b - t);
  if (!(rx > 0 && ry > 0)) {
    MoveTo({l, t});
    LineTo({r, t});
    LineTo({r, b});
    LineTo({l, b});
    ClosePath();
    return;
  }
  // Corner offsets point inwards whichever way round the sides are given.
  const double ox = std::min<double>(rx, w / 2) * (r >= l ? 1 : -1);
  const double oy = std::min<double>(ry, h / 2) * (b >= t ? 1 : -1);
  const double kx = ox * (1 - kKappa), ky = oy * (1 - kKappa);
  MoveTo({l + ox, t});
  LineTo({r - ox, t});
  CurveTo({r - kx, t}, {r, t + ky}, {r, t + oy});
  LineTo({r, b - oy});
  CurveTo({r, b - ky}, {r - kx, b}, {r - ox, b});
  LineTo({l + ox, b});
  CurveTo({l + kx, b}, {l, b - ky}, {l, b - oy});
  LineTo({l, t + oy});
  CurveTo({l, t + ky}, {l + kx, t}, {l + ox, t});
  ClosePath();
}

void TPathData::AddEllipse(float left, float top, float right, float bottom) {
  const double cx = (double(left) + right) / 2, cy = (double(top) + bottom) / 2;
  const double rx = (double(right) - left) / 2, ry = (double(bottom) - top) / 2;
  const double kx = rx * kKappa, ky = ry * kKappa;
  MoveTo({cx + rx, cy});
  CurveTo({cx + rx, cy + ky}, {cx + kx, cy + ry}, {cx, cy + ry});
  CurveTo({cx - kx, cy + ry}, {cx - rx, cy + ky}, {cx - rx, cy});
  CurveTo({cx - rx, cy - ky}, {cx - kx, cy - ry}, {cx, cy - ry});
  CurveTo({cx + kx, cy - ry}, {cx + rx, cy - ky}, {cx + rx, cy});
  ClosePath();
}

void TPathData::Arc(QPointF c, double rx, double ry, double phi, double theta, double dtheta, const QPointF* end) {
  const QPointF rot = CosSin(phi);
  const double cp = rot.x(), sp = rot.y();
  auto point = [&](double a) {
    const QPointF u = CosSin(a);
    const double x = rx * u.x(), y = ry * u.y();
    return QPointF(c.x() + cp * x - sp * y, c.y() + sp * x + cp * y);
  };
  auto tangent = [&](double a) {
    const QPointF u = CosSin(a);
    const double x = -rx * u.y(), y = ry * u.x();
    return QPointF(cp * x - sp * y, sp * x + cp * y);
  };
  // At most a quarter turn per cubic keeps the curve within a hair of the
  // ellipse.
  const int n = std::clamp(int(std::ceil(std::abs(dtheta) / (kPi / 2) - 1e-9)), 1, 4);
  const double step = dtheta / n, k = 4.0 / 3 * std::tan(step / 4);
  for (int i = 0; i < n; ++i) {
    const double a0 = theta + step * i, a1 = a0 + step;
    const QPointF p0 = point(a0), p1 = point(a1);
    CurveTo(p0 + tangent(a0) * k, p1 - tangent(a1) * k, end && i == n - 1 ? *end : p1);
  }
}

void TPathData::AddArc(QPointF centre, float rx, float ry, float startDeg, float sweepDeg) {
  double sweep = sweepDeg;
  if (std::isnan(sweep)) sweep = 0;
  sweep = std::clamp(sweep, -360.0, 360.0);  // also bounds the work
  const double start = double(startDeg) * kPi / 180;
  const QPointF u = CosSin(start);
  const QPointF first(centre.x() + double(rx) * u.x(), centre.y() + double(ry) * u.y());
  const bool figureOpen = !FPoints.empty() && FPoints.back().Kind != TPathPointKind::Close;
  if (figureOpen) LineTo(first);
  else MoveTo(first);
  if (sweep != 0) Arc(centre, rx, ry, 0, start, sweep * kPi / 180);
}

void TPathData::SvgArc(QPointF from, double rx, double ry, double phiDeg, bool large, bool sweep, QPointF to) {
  // Endpoint to centre form, as SVG defines it: radii too small to reach
  // are scaled up; a zero radius draws a line; equal ends draw nothing.
  if (from == to) return;
  rx = std::abs(rx);
  ry = std::abs(ry);
  const double phi = std::fmod(phiDeg, 360.0) * kPi / 180;
  const QPointF rot = CosSin(phi);
  const double cp = rot.x(), sp = rot.y();
  const double dx = (from.x() - to.x()) / 2, dy = (from.y() - to.y()) / 2;
  const double x1 = cp * dx + sp * dy, y1 = -sp * dx + cp * dy;
  if (!(rx > 0 && ry > 0) || !std::isfinite(x1) || !std::isfinite(y1)) {
    LineTo(to);
    return;
  }
  const double lambda = (x1 * x1) / (rx * rx) + (y1 * y1) / (ry * ry);
  if (lambda > 1) {
    rx *= std::sqrt(lambda);
    ry *= std::sqrt(lambda);
  }
  const double rx2 = rx * rx, ry2 = ry * ry;
  const double den = rx2 * y1 * y1 + ry2 * x1 * x1;
  double coef = den > 0 ? std::sqrt(std::max(0.0, (rx2 * ry2 - den) / den)) : 0;
  if (large == sweep) coef = -coef;
  const double cxp = coef * rx * y1 / ry, cyp = -coef * ry * x1 / rx;
  const QPointF centre(cp * cxp - sp * cyp + (from.x() + to.x()) / 2, sp * cxp + cp * cyp + (from.y() + to.y()) / 2);
  const double theta = std::atan2((y1 - cyp) / ry, (x1 - cxp) / rx);
  double dtheta = std::atan2((-y1 - cyp) / ry, (-x1 - cxp) / rx) - theta;
  if (sweep && dtheta < 0) dtheta += 2 * kPi;
  if (!sweep && dtheta > 0) dtheta -= 2 * kPi;
  if (!Finite(centre) || !std::isfinite(rx) || !std::isfinite(ry) || !std::isfinite(dtheta)) {
    LineTo(to);
    return;
  }
  Arc(centre, rx, ry, phi, theta, dtheta, &to);  // ends exactly where the text says
}

void TPathData::ApplyMatrix(const TPathMatrix& m) {
  for (TPathPoint& p : FPoints) {
    const double x = p.X, y = p.Y;
    p.X = float(x * m.M11 + y * m.M21 + m.M31);
    p.Y = float(x * m.M12 + y * m.M22 + m.M32);
  }
  Changed();
}

// ----------------------------------------------------------------- bounds

TPathBounds TPathData::Bounds() const {
  TBoundsSum& s = FSum;
  auto take = [&](QPointF p) {
    if (!Finite(p)) return;
    if (!s.Any) {
      s.L = s.R = p.x();
      s.T = s.B = p.y();
      s.Any = true;
      return;
    }
    s.L = std::min(s.L, p.x());
    s.R = std::max(s.R, p.x());
    s.T = std::min(s.T, p.y());
    s.B = std::max(s.B, p.y());
  };
  // The extremes of a cubic lie at its ends or where its derivative, a
  // quadratic in t, is zero.
  auto extremes = [&](double p0, double p1, double p2, double p3, auto&& at) {
    const double a = -p0 + 3 * p1 - 3 * p2 + p3, bq = 2 * (p0 - 2 * p1 + p2), c = p1 - p0;
    auto tryT = [&](double t) {
      if (t > 0 && t < 1) take(at(t));
    };
    if (std::abs(a) < 1e-12) {
      if (std::abs(bq) > 1e-12) tryT(-c / bq);
      return;
    }
    const double disc = bq * bq - 4 * a * c;
    if (disc < 0) return;
    const double sq = std::sqrt(disc);
    tryT((-bq + sq) / (2 * a));
    tryT((-bq - sq) / (2 * a));
  };
  // Only the pieces added since the last call: min and max take the new
  // points in whatever order, so the sum is the one a walk over the whole
  // figure gives.
  Walk(FPoints, FSummed, [&](TPathPointKind kind, QPointF from, QPointF p, QPointF c2, QPointF end) {
    if (kind != TPathPointKind::CurveTo) {
      take(p);
      s.Started = true;
      return;
    }
    // A curve at the very start runs from (0, 0), which is no point of
    // the path: only its own points count.
    take(end);
    if (!s.Started) {
      take(p);
      take(c2);
      s.Started = true;
      return;
    }
    auto at = [&](double t) { return Bezier(from, p, c2, end, t); };
    extremes(from.x(), p.x(), c2.x(), end.x(), at);
    extremes(from.y(), p.y(), c2.y(), end.y(), at);
  });
  FBoundsWork += FPoints.size() - FSummed;
  FSummed = FPoints.size();
  if (!s.Any) return {};
  return {float(s.L), float(s.T), float(s.R), float(s.B)};
}

// ------------------------------------------------------------ path text

QString PathNumberText(float v) {
  // Text has no form for NaN or infinities: NaN writes as 0, infinities as
  // the largest finite values.
  if (std::isnan(v) || v == 0) return QStringLiteral("0");
  if (std::isinf(v)) v = v > 0 ? std::numeric_limits<float>::max() : -std::numeric_limits<float>::max();
  char buf[32];
  const auto res = std::to_chars(buf, buf + sizeof buf, v);
  return QString::fromLatin1(buf, int(res.ptr - buf));
}

QString TPathData::ToText() const {
  QString out;
  auto point = [&](QPointF p) {
    out += PathNumberText(float(p.x()));
    out += QLatin1Char(',');
    out += PathNumberText(float(p.y()));
  };
  Walk(FPoints, [&](TPathPointKind kind, QPointF, QPointF p, QPointF c2, QPointF end) {
    switch (kind) {
      case TPathPointKind::MoveTo:
        out += QLatin1Char('M');
        point(p);
        break;
      case TPathPointKind::LineTo:
        out += QLatin1Char('L');
        point(p);
        break;
      case TPathPointKind::CurveTo:
        out += QLatin1Char('C');
        point(p);
        out += QLatin1Char(' ');
        point(c2);
        out += QLatin1Char(' ');
        point(end);
        break;
      case TPathPointKind::Close:
        out += QLatin1Char('Z');
        break;
    }
    out += QLatin1Char(' ');
  });
  return out;
}

// The SVG path-data reader. Every step consumes at least one character or
// ends the reading, so any text is read in one pass.
class TPathReader {
public:
  TPathReader(TPathData& d, QStringView text) : D(d), T(text) {}

  bool Read(QString* error) {
    try {
      while (I < T.size()) {
        const char16_t ch = T[I].unicode();
        ++I;
        if (IsLetter(ch)) {
          Command(ch);
          CheckAdded();
        }
        // Anything else before a command is skipped.
      }
      return true;
    } catch (const TFail& f) {
      if (error) *error = f.Message;
      return false;
    } catch (const EBasicError& e) {
      if (error) *error = e.Message();
      return false;
    }
  }

private:
  struct TFail {
    QString Message;
  };

  static bool IsLetter(char16_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
  static bool IsDigit(char16_t c) { return c >= '0' && c <= '9'; }
  static bool IsBlank(char16_t c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; }
  char16_t Peek(qsizetype i) const { return i < T.size() ? T[i].unicode() : 0; }

  [[noreturn]] void Fail(const char* what, qsizetype at) const {
    throw TFail{QString::fromLatin1(what) + QStringLiteral(" at character ") + QString::number(at + 1)};
  }

  // Blanks and at most one comma: where the next number would start.
  qsizetype AfterSeparator(qsizetype i) const {
    while (IsBlank(Peek(i))) ++i;
    if (Peek(i) == ',') {
      ++i;
      while (IsBlank(Peek(i))) ++i;
    }
    return i;
  }

  // Relative steps and arcs can leave the single range with numbers that
  // are in it: the group that did is taken back and refused.
  void CheckAdded() {
    std::vector<TPathPoint>& pts = D.FPoints;
    for (std::size_t i = Checked; i < pts.size(); ++i)
      if (!std::isfinite(pts[i].X) || !std::isfinite(pts[i].Y)) {
        pts.resize(Checked);
        D.Changed();
        Fail("Number out of range", CommandAt);
      }
    Checked = pts.size();
  }

  // Reads the next number when one starts after the separator; false (and
  // nothing consumed) when none does.
  bool Number(float& out) {
    const qsizetype start = AfterSeparator(I);
    qsizetype i = start;
    const char16_t first = Peek(i);
    if (!(first == '+' || first == '-' || first == '.' || IsDigit(first))) return false;
    std::string s;
    if (first == '+' || first == '-') {
      if (first == '-') s += '-';
      ++i;
    }
    int digits = 0;
    while (IsDigit(Peek(i))) {
      s += char(Peek(i++));
      ++digits;
    }
    if (Peek(i) == '.') {
      s += '.';
      ++i;
      while (IsDigit(Peek(i))) {
        s += char(Peek(i++));
        ++digits;
      }
    }
    if (digits == 0) Fail("Invalid number", start);
    if (Peek(i) == 'e' || Peek(i) == 'E') {
      s += 'e';
      ++i;
      if (Peek(i) == '+' || Peek(i) == '-') s += char(Peek(i++));
      if (!IsDigit(Peek(i))) Fail("Invalid number", start);
      while (IsDigit(Peek(i))) s += char(Peek(i++));
    }
    double v = 0;
    const auto res = std::from_chars(s.data(), s.data() + s.size(), v);
    // Beyond single precision there is no value to store (the far tiny end
    // of double is refused alike rather than guessed at).
    if (res.ec != std::errc() || std::isinf(float(v))) Fail("Number out of range", start);
    out = float(v);
    I = i;
    return true;
  }

  // The numbers of one more group of `n` after a command: false when no
  // number follows; a group cut short is an error.
  bool Group(float* v, int n) {
    CheckAdded();
    if (!Number(v[0])) return false;
    for (int k = 1; k < n; ++k)
      if (!Number(v[k]))
        throw TFail{QStringLiteral("Missing numbers for command ") + T[CommandAt] +
                    QStringLiteral(" at character ") + QString::number(CommandAt + 1)};
    return true;
  }

  void Command(char16_t c) {
    CommandAt = I - 1;
    const bool rel = c >= 'a';
    const char16_t up = rel ? char16_t(c - ('a' - 'A')) : c;
    auto point = [&](float x, float y) { return rel ? Current() + QPointF(x, y) : QPointF(x, y); };
    float v[7];
    switch (up) {
      case 'Z':
        D.ClosePath();
        LastControl = {};
        return;
      case 'M':
        // Pairs after the first are lines.
        for (bool first = true; Group(v, 2); first = false) {
          const QPointF p = point(v[0], v[1]);
          if (first) D.MoveTo(p);
          else D.LineTo(p);
          LastControl = {};
        }
        return;
      case 'L':
        while (Group(v, 2)) {
          D.LineTo(point(v[0], v[1]));
          LastControl = {};
        }
        return;
      case 'H':
        while (Group(v, 1)) {
          D.HLineTo(rel ? float(Current().x() + v[0]) : v[0]);
          LastControl = {};
        }
        return;
      case 'V':
        while (Group(v, 1)) {
          D.VLineTo(rel ? float(Current().y() + v[0]) : v[0]);
          LastControl = {};
        }
        return;
      case 'C':
        while (Group(v, 6)) {
          const QPointF c1 = point(v[0], v[1]), c2 = point(v[2], v[3]), end = point(v[4], v[5]);
          D.CurveTo(c1, c2, end);
          LastControl = {Cubic, c2};
        }
        return;
      case 'S':
        while (Group(v, 4)) {
          const QPointF c2 = point(v[0], v[1]), end = point(v[2], v[3]);
          D.CurveTo(Reflected(Cubic), c2, end);
          LastControl = {Cubic, c2};
        }
        return;
      case 'Q':
        while (Group(v, 4)) {
          const QPointF q = point(v[0], v[1]), end = point(v[2], v[3]);
          D.QuadCurveTo(q, end);
          LastControl = {Quad, q};
        }
        return;
      case 'T':
        while (Group(v, 2)) {
          const QPointF q = Reflected(Quad), end = point(v[0], v[1]);
          D.QuadCurveTo(q, end);
          LastControl = {Quad, q};
        }
        return;
      case 'A':
        while (Group(v, 7)) {
          // A flag is set when its number is exactly 1.
          D.SvgArc(Current(), v[0], v[1], v[2], v[3] == 1, v[4] == 1, point(v[5], v[6]));
          LastControl = {};
        }
        return;
      default:
        // A letter that names no command goes with the numbers after it.
        while (Number(v[0])) {
        }
        return;
    }
  }

  QPointF Current() const { return D.LastPoint(); }

  enum TCurve : std::uint8_t { None, Cubic, Quad };
  struct TControl {
    TCurve Kind = None;
    QPointF At;
  };
  // The control point a smooth curve mirrors: the previous curve's, when
  // that curve was of the same kind; else the current point.
  QPointF Reflected(TCurve kind) const {
    const QPointF cur = Current();
    return LastControl.Kind == kind ? cur * 2 - LastControl.At : cur;
  }

  TPathData& D;
  QStringView T;
  qsizetype I = 0;
  qsizetype CommandAt = 0;  // of the command being read
  std::size_t Checked = 0;  // points known to be finite
  TControl LastControl;
};

bool TPathData::SetText(QStringView text, QString* error) {
  Clear();
  return TPathReader(*this, text).Read(error);
}

// -------------------------------------------------------------- drawing

QPainterPath TPathData::ToPainterPath() const {
  QPainterPath path;
  path.setFillRule(Qt::WindingFill);
  Walk(FPoints, [&](TPathPointKind kind, QPointF, QPointF p, QPointF c2, QPointF end) {
    switch (kind) {
      case TPathPointKind::MoveTo:
        if (Finite(p)) path.moveTo(p);
        break;
      case TPathPointKind::LineTo:
        if (Finite(p)) path.lineTo(p);
        break;
      case TPathPointKind::CurveTo:
        if (Finite(p) && Finite(c2) && Finite(end)) path.cubicTo(p, c2, end);
        break;
      case TPathPointKind::Close:
        path.closeSubpath();
        break;
    }
  });
  return path;
}

void TPathData::FlattenInto(double tolerance, std::size_t pieces, TSink& sink) const {
  // Pieces per curve grow with its bend; the budget in all keeps a huge
  // curve or a hostile text from taking unbounded time and memory: once it
  // is spent, curves become their chords.
  constexpr int kMaxPiecesPerCurve = 1024;
  std::size_t budget = pieces;
  if (!(tolerance > 0)) tolerance = 0.25;
  bool open = false;
  auto add = [&](QPointF from, QPointF p) {
    if (!open) sink.Begin(from);
    open = true;
    sink.Add(p);
  };
  Walk(FPoints, [&](TPathPointKind kind, QPointF from, QPointF p, QPointF c2, QPointF end) {
    switch (kind) {
      case TPathPointKind::MoveTo:
        sink.Begin(p);
        open = true;
        break;
      case TPathPointKind::LineTo:
        add(from, p);
        break;
      case TPathPointKind::CurveTo: {
        // A uniform cut into n pieces strays at most 3/4 of the larger
        // second difference over n squared from the curve.
        const QPointF d1 = from - p * 2 + c2, d2 = p - c2 * 2 + end;
        const double dd = std::max(std::hypot(d1.x(), d1.y()), std::hypot(d2.x(), d2.y()));
        double want = std::ceil(std::sqrt(0.75 * dd / tolerance));
        if (!std::isfinite(want) || want < 1) want = 1;
        std::size_t n = std::size_t(std::min<double>(want, kMaxPiecesPerCurve));
        n = std::max<std::size_t>(1, std::min(n, budget));
        budget -= std::min(budget, n);
        for (std::size_t k = 1; k < n; ++k) add(from, Bezier(from, p, c2, end, double(k) / double(n)));
        add(from, end);
        break;
      }
      case TPathPointKind::Close:
        if (open) sink.Close();
        open = false;
        break;
    }
  });
}

std::vector<TPathPolyline> TPathData::Flatten(double tolerance, std::size_t pieces) const {
  // The points of each figure, counted first: a path of millions of
  // points is copied once, not grown step by step.
  struct TCollect final : TSink {
    std::vector<std::size_t> Sizes;
    std::vector<TPathPolyline> Out;
    void Begin(QPointF at) override {
      Out.push_back({});
      Out.back().Points.reserve(Out.size() <= Sizes.size() ? Sizes[Out.size() - 1] + 1 : 2);
      Out.back().Points.push_back(at);
    }
    void Add(QPointF p) override { Out.back().Points.push_back(p); }
    void Close() override {
      TPathPolyline& cur = Out.back();
      if (cur.Points.back() != cur.Points.front()) cur.Points.push_back(cur.Points.front());
      cur.Closed = true;
    }
  } collect;
  for (const TPathPoint& p : FPoints) {
    if (p.Kind == TPathPointKind::MoveTo || collect.Sizes.empty()) collect.Sizes.push_back(0);
    ++collect.Sizes.back();
  }
  collect.Out.reserve(collect.Sizes.size());
  FlattenInto(tolerance, pieces, collect);
  return std::move(collect.Out);
}
