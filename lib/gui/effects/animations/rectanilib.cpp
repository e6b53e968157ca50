#include "lib/gui/effects/animations/rectanilib.h"

#include <array>

#include "lib/gui/effects/animations/anirows.h"

// A plain component, not one of the UI library's animations: no effect or
// transition may be put on it.
const THandleKind kRectAnimationKind{"rectani", &kGuiObjectKind};

namespace {

// The four animations a rectangle animation drives: children of the target,
// of a kind no built-in accepts.
const THandleKind kRectPartKind{"rectanipart", &kAnimationKind};

TGuiFamily& RectFamily() {
  return ani::UnitFamily<kRectAnimationKind>(ani::TStyle::Lenient, "RectAnimation", [](TGuiFamily& f) {
    // Every failed check is "nil"; a failure stays until a command, a bounds
    // setter, free, a creator or _clearerror succeeds.
    f.HandleTexts = {QStringLiteral(": Animation is nil"), QStringLiteral(": Animation is nil"),
                     QStringLiteral(": Animation is nil"), 1, 1, 1};
    f.Clear = TClearRule::Never;
  });
}

TGuiFamily& PartFamily() {
  static TGuiFamily f("rectanipart", kRectPartKind);
  if (f.Events.isEmpty()) f.Events = {{"finish"}, {"process"}};
  return f;
}

class TBasRectAnimation;

// One of the four: its events reach BASIC only as the X animation's, through
// the rectangle animation that made it, while that lives.
class TRectPart final : public TFloatAnimation {
public:
  explicit TRectPart(const QString& property) : TFloatAnimation(PartFamily()) { PropertyName = property; }
  QString ClassName() const override { return QStringLiteral("TFloatAnimation"); }
  TBasRectAnimation* Reporter = nullptr;

protected:
  void DoProcess() override;
  void DoFinish() override;
};

// A plain component in spirit: its own timeline only holds the settings
// (duration, delay, type, interpolation, loop, auto-reverse, inverse) and
// never runs; the parts run.
class TBasRectAnimation final : public TAnimation {
public:
  TBasRectAnimation() : TAnimation(RectFamily()) { Timeline.Duration = 0.4f; }
  ~TBasRectAnimation() override {
    // The parts stay with the target and finish a run without calling back.
    if (TRectPart* x = Part(0)) x->Reporter = nullptr;
  }
  QString ClassName() const override { return QStringLiteral("TBasRectAnimation"); }

  std::array<float, 4> StartRect{0, 0, 100, 100}, StopRect{0, 0, 100, 100};  // x, y, width, height
  // Written by its setter only; a start hands it to the parts, then runs
  // them whatever it says.
  bool EnabledSetting = true;

  // The four animations, made once, as children of `target`.
  void MakeParts(TGuiObject* target) {
    static const char* const kProperties[] = {"Position.X", "Position.Y", "Width", "Height"};
    for (int i = 0; i < 4; ++i) {
      auto* part = new TRectPart(QLatin1String(kProperties[i]));
      FParts[i] = THandleTable::Add(part, kRectPartKind);
      part->SetParent(target);
    }
    Part(0)->Reporter = this;
  }

  // A part that still lives; nullptr once it went with the target.
  TRectPart* Part(int i) const { return static_cast<TRectPart*>(THandleTable::Resolve(FParts[i], kRectPartKind)); }

  // Hands the settings to the parts, then starts each; a run in progress
  // starts again. Enabled reaches each part as its own setter takes it: 0
  // stops a part that runs, with its stop events, before the start. (A
  // change to 1 would start the part here and again below; the start alone
  // runs it once.) The X animation starts last, on the clock too, so each
  // of its events sees the other three at the same step. Its events may run
  // functions that free this animation, the target or the parts.
  void StartParts() {
    if (!Part(0)) return;
    TEventScope keep(this);
    for (int i = 0; i < 4; ++i) {
      TRectPart* p = Part(i);
      if (!p || Gone()) continue;
      p->StartValue = StartRect[i];
      p->StopValue = StopRect[i];
      p->Timeline.Duration = Timeline.Duration;
      p->Timeline.Delay = Timeline.Delay;
      p->Timeline.Loop = Timeline.Loop;
      p->Timeline.AutoReverse = Timeline.AutoReverse;
      p->Timeline.Inverse = Timeline.Inverse;
      if (!EnabledSetting) p->SetEnabled(false);
      if (!(p = Part(i)) || Gone()) continue;  // a stop event may have freed it
      p->Timeline.Type = Timeline.Type;
      p->Timeline.Interpolation = Timeline.Interpolation;
    }
    for (int i : kXLast)
      if (TRectPart* p = Part(i); p && !Gone()) p->Start();
  }
  void StopParts(bool atCurrent) {
    if (!Part(0)) return;
    TEventScope keep(this);
    for (int i : kXLast)
      if (TRectPart* p = Part(i); p && !Gone()) atCurrent ? p->StopAtCurrent() : p->Stop();
  }
  bool PartsRunning() const {
    const TRectPart* x = Part(0);
    return x && x->Running();
  }
  float PartsNormalizedTime() const {
    const TRectPart* x = Part(0);
    return x ? x->NormalizedTime() : 0.0f;
  }

  void ReportProcess() { DoProcess(); }
  void ReportFinish() { DoFinish(); }

protected:
  // Its own timeline never runs.
  bool Prepare() override { return false; }

private:
  static constexpr int kXLast[] = {1, 2, 3, 0};
  std::array<THandle, 4> FParts{};
};

void TRectPart::DoProcess() {
  if (Reporter) Reporter->ReportProcess();
}

void TRectPart::DoFinish() {
  if (Reporter) Reporter->ReportFinish();
}

using R = TBasRectAnimation;

// A command that, on success, clears the error state.
void Command(ani::TRows& rows, const char* suffix, void (*body)(R&)) {
  TGuiFamily* fam = &rows.R.Fam;
  rows.R.Act<R>(QLatin1String(suffix), [fam, body](R& a, TGuiCall& c) {
    if (!RunUnderFailRule(c, [&] { body(a); }, 3) || c.Failed) return TAsmData();
    fam->ClearError();
    return TAsmData::Number(1);
  });
}

// "_<name>bounds#@#nnnn" and its four getters; a success clears the error.
void Bounds(ani::TRows& rows, const QString& name, std::array<float, 4> R::*rect) {
  TGuiFamily* fam = &rows.R.Fam;
  rows.R.Set<R>(QStringLiteral("_") + name + QStringLiteral("bounds#@#nnnn"), [fam, rect](R& a, TGuiCall& c) {
    for (int i = 0; i < 4; ++i) (a.*rect)[i] = c.Single(1 + i);
    fam->ClearError();
  });
  static const char* const kSides[] = {"x", "y", "width", "height"};
  for (int i = 0; i < 4; ++i)
    rows.R.Get<R>(QStringLiteral("_") + name + QLatin1String(kSides[i]) + QStringLiteral("@#"),
                  [rect, i](R& a) { return (a.*rect)[i]; });
}

}  // namespace

void RegisterRectAnimationLib(TFunctionTable& table, TBasicEngine* engine, TLineList* console) {
  TGuiRegistrar r(table, RectFamily(), {engine, console});
  ani::TRows rows(r, ani::TStyle::Lenient, [](TGuiObject* parent) {
    auto* a = new R;
    if (parent) a->MakeParts(parent);
    return a;
  });
  rows.Add({"_error@", "_errormsg$@", "_strerror$@n", "_clearerror@", "#@#", "#@#$", "_free@#"});
  Command(rows, "_start@#", [](R& a) { a.StartParts(); });
  Command(rows, "_stop@#", [](R& a) { a.StopParts(false); });
  Command(rows, "_stopatcurrent@#", [](R& a) { a.StopParts(true); });
  Bounds(rows, QStringLiteral("start"), &R::StartRect);
  Bounds(rows, QStringLiteral("stop"), &R::StopRect);
  // The settings are only stored: the parts receive them at the next start.
  rows.Add({"_duration#@#n", "_duration@#", "_delay#@#n", "_delay@#", "_animationtype#@#$", "_animationtype$@#",
            "_interpolation#@#$", "_interpolation$@#", "_loop#@#n", "_loop@#", "_autoreverse#@#n",
            "_autoreverse@#", "_inverse#@#n", "_inverse@#"});
  const TGuiProp<R, bool> enabled{[](R& a) { return a.EnabledSetting; }, [](R& a, bool v) { a.EnabledSetting = v; }};
  r.SetterOf(QStringLiteral("_enabled"), enabled);
  r.GetterOf(QStringLiteral("_enabled"), enabled);
  r.Get<R>(QStringLiteral("_running@#"), [](R& a) { return a.PartsRunning(); });
  r.Get<R>(QStringLiteral("_normalizedtime@#"), [](R& a) { return a.PartsNormalizedTime(); });
  rows.Add({"_name$@#", "_onfinish#@#$", "_onfinish$@#", "_onprocess#@#$", "_onprocess$@#", "_clearcallbacks#@#"});
}
