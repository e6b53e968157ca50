#include "lib/gui/effects/animations/pathanilib.h"

#include <cmath>

#include "core/errors.h"
#include "lib/gui/effects/animations/anirows.h"
#include "lib/gui/effects/animations/spline.h"
#include "lib/gui/frame/pathdata.h"

const THandleKind kPathAnimationKind{"pathani", &kAnimationKind};

namespace {

TGuiFamily& PathFamily() {
  return ani::UnitFamily<kPathAnimationKind>(ani::TStyle::Lenient, "PathAnimation", [](TGuiFamily& f) {
    f.ErrorTexts.insert(5, QStringLiteral("Invalid path data"));
  });
}

// How finely curves are cut before the spline is laid through the points.
constexpr double kFlatness = 0.25;

class TBasPathAnimation final : public TAnimation {
public:
  TBasPathAnimation() : TAnimation(PathFamily()) {}
  QString ClassName() const override { return QStringLiteral("TBasPathAnimation"); }

  TPathData Path;  // a change takes effect at the next start
  bool Rotate = false;

protected:
  // Each start takes the path as it is now and the control's position as
  // the origin. Another parent is not moved, but the run goes on.
  bool Prepare() override {
    std::vector<QPointF> points;
    for (const TPathPolyline& figure : Path.Flatten(kFlatness))
      points.insert(points.end(), figure.Points.begin(), figure.Points.end());
    FSpline = TIndexSpline(std::move(points));
    if (const TGuiControl* c = Control()) FOrigin = {c->X(), c->Y()};
    return true;
  }
  void Animate(float t) override {
    TGuiControl* c = Control();
    const int n = FSpline.Count();
    if (!c || n == 0) return;
    const QPointF at = FOrigin + FSpline.At(double(t) * (n - 1));
    const float oldX = c->X(), oldY = c->Y();
    c->SetBounds(float(at.x()), float(at.y()), c->Width(), c->Height());
    if (!Rotate || t == 0 || t == 1 || Gone()) return;
    const double dx = double(c->X()) - oldX, dy = double(c->Y()) - oldY;
    if (dx == 0 || dy == 0) return;
    // The angle from the downward vertical: -45 going right and down.
    double angle = std::atan2(-dx, dy) * 180 / M_PI;
    if (Timeline.Inverse) angle += 180;
    c->SetRotationAngle(float(angle));
  }

private:
  TGuiControl* Control() const {
    TGuiObject* p = Parent();
    return p && p->Kind() && p->Kind()->IsA(kControlKind) ? static_cast<TGuiControl*>(p) : nullptr;
  }
  TIndexSpline FSpline;
  QPointF FOrigin;
};

using P = TBasPathAnimation;

// Text the reader refuses leaves code 5 with its reason; what it read up to
// there stays in the path.
void SetPath(P& a, TGuiCall& c) {
  RunRecorded(c, 5, [&] {
    QString error;
    if (!a.Path.SetText(c.Text(1), &error)) throw EBasicError(error);
  });
}

}  // namespace

void RegisterPathAnimationLib(TFunctionTable& table, TBasicEngine* engine, TLineList* console) {
  TGuiRegistrar r(table, PathFamily(), {engine, console});
  ani::TRows rows(r, ani::TStyle::Lenient, [](TGuiObject*) { return new P; });
  rows.Add({"_error@", "_errormsg$@", "_strerror$@n", "_clearerror@", "#@#", "#@#$", "_free@#", "_start@#",
            "_stop@#", "_stopatcurrent@#"});
  r.Set<P>(QStringLiteral("_path#@#$"), &SetPath);
  r.Get<P>(QStringLiteral("_path$@#"), [](P& a) { return a.Path.ToText(); });
  // Emptying the path counts as reading, not setting: an exception leaves code 2.
  r.Set<P>(QStringLiteral("_clearpath#@#"),
           [](P& a, TGuiCall& c) { RunUnderFailRule(c, [&] { a.Path.Clear(); }, 2); });
  const TGuiProp<P, bool> rotate{[](P& a) { return a.Rotate; }, [](P& a, bool v) { a.Rotate = v; }};
  r.SetterOf(QStringLiteral("_rotate"), rotate);
  r.GetterOf(QStringLiteral("_rotate"), rotate);
  rows.Add({"_duration#@#n", "_duration@#", "_delay#@#n", "_delay@#", "_animationtype#@#$", "_animationtype$@#",
            "_interpolation#@#$", "_interpolation$@#", "_loop#@#n", "_loop@#", "_autoreverse#@#n",
            "_autoreverse@#", "_inverse#@#n", "_inverse@#", "_enabled#@#n", "_enabled@#", "_running@#",
            "_normalizedtime@#", "_name$@#", "_trigger#@#$", "_trigger$@#", "_triggerinverse#@#$",
            "_triggerinverse$@#", "_onfinish#@#$", "_onfinish$@#", "_onprocess#@#$", "_onprocess$@#",
            "_clearcallbacks#@#"});
}
