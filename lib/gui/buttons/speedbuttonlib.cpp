/*
 * Offers native tool buttons to BASIC programs and keeps their pressed state in the model, in
 * FDown. User input arrives through three Qt signals, which Track filters before ChangeDown stores
 * the state and tells the watchers. A program's change takes the same ChangeDown and then calls
 * Show to bring the widget in line. Watchers may free the button, so nothing touches its members
 * after ChangeDown until the result says it still lives.
 */
#include "lib/gui/buttons/speedbuttonlib.h"

#include <QToolButton>

#include "lib/gui/buttons/controlcommon.h"
#include "lib/gui/frame/properties.h"

const THandleKind kSpeedButtonKind{"speedbutton", &kControlKind};

namespace {

// The constructor needs the unit and the unit's Make function needs the class, hence the
// declaration ahead of both.
TControlUnit& SpeedButtonUnit();

class TBasSpeedButton : public TCaptionControl {
public:
  explicit TBasSpeedButton(const TControlPlace& at) : TCaptionControl(SpeedButtonUnit(), at) {
    auto* b = new QToolButton(HostWidget());
    b->setFocusPolicy(Qt::NoFocus);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // The pressed state follows the user: held down while pressed, or
    // toggled by a click while the button stays pressed.
    QObject::connect(b, &QAbstractButton::pressed, b, [this] { Track(true, false); });
    // With a button that stays pressed, one click sends pressed, toggled and released. Track drops
    // the first and the last and takes the state from toggled alone; otherwise pressed and
    // released set and clear it.
    QObject::connect(b, &QAbstractButton::released, b, [this] { Track(false, false); });
    QObject::connect(b, &QAbstractButton::toggled, b, [this](bool on) { Track(on, true); });
    SetWidget(b, false);
    ApplyTextSettings();
  }
  // The widget may outlive the button by a little (deleted by the event loop).
  ~TBasSpeedButton() override {
    // The lambdas hold this button's address with the widget as their context, so a late signal
    // would call into a destroyed object if they stayed connected.
    if (QWidget* w = Widget()) QObject::disconnect(w, nullptr, w, nullptr);
  }
  QString ClassName() const override { return QStringLiteral("TBasSpeedButton"); }

  std::int32_t GroupIndex() const { return FGroupIndex; }
  // Stored only: buttons of one group index are not grouped by it.
  void SetGroupIndex(std::int32_t v) { FGroupIndex = v; }

  bool StaysPressed() const { return FStaysPressed; }
  void SetStaysPressed(bool v) {
    // Set before Show, which picks the checked or the held-down form by this flag. FDown is kept,
    // so a pressed button stays pressed across the change of mode.
    FStaysPressed = v;
    if (QToolButton* b = Button()) {
      b->setCheckable(v);
      Show();
    }
  }
  bool Down() const { return FDown; }
  void SetDown(bool v) {
    // False means either no change or a button freed by a watcher; in both cases the members must
    // be left alone.
    if (!ChangeDown(v)) return;
    // Show reads FDown after the watchers ran, so if one of them set another state, the widget
    // gets the latest.
    if (Button()) Show();
  }

protected:
  void ShowText(const QString& text) override {
    if (QToolButton* b = Button()) b->setText(text);
  }

private:
  QToolButton* Button() const { return static_cast<QToolButton*>(Widget()); }
  // The widget shows the model: checked while it stays pressed, else down.
  void Show() {
    QToolButton* b = Button();
    // Keeps setChecked from sending toggled back into Track while the model is being copied to the
    // widget.
    const QSignalBlocker quiet(b);
    if (FStaysPressed) {
      // The checked look alone carries the state in this mode, so a leftover held-down look is
      // cleared first.
      b->setDown(false);
      b->setChecked(FDown);
    } else {
      b->setDown(FDown);
    }
  }
  void Track(bool down, bool fromToggle) {
    // Lets through only the signal source that fits the mode: toggles while the button stays
    // pressed, presses and releases otherwise.
    if (fromToggle != FStaysPressed) return;
    try {
      ChangeDown(down);
    } catch (...) {
      // nothing escapes into Qt's event loop
    }
  }
  // True when the state changed (and, after the watchers ran, the button lives).
  bool ChangeDown(bool v) {
    if (FDown == v) return false;
    // Stored before the watchers run, so they read the new state, and a watcher setting the same
    // state again ends at the test above.
    FDown = v;
    // The handle is copied first because StateChanged may free this object, after which only the
    // handle table can tell whether it lives.
    const THandle self = Handle();
    StateChanged(*this, u"IsPressed");
    // A button without a handle cannot be looked up and counts as living.
    return !self || THandleTable::ResolveAny(self) != nullptr;
  }

  std::int32_t FGroupIndex = 0;
  bool FStaysPressed = false, FDown = false;
};

// The unit's keys in registration order.
const std::initializer_list<const char*> kKeys = {
    "_error@", "_errormsg$@", "_strerror$@n", "_clearerror@", "#@#", "#@#$", "#@#nnnn", "#@#$nnnn", "_free@#",
    "_text$@#", "_text#@#$", "_fontfamily$@#", "_fontfamily#@#$", "_fontsize@#", "_fontsize#@#n",
    "_fontcolor$@#", "_fontcolor#@#$", "_bold@#", "_bold#@#n", "_italic@#", "_italic#@#n", "_underline@#",
    "_underline#@#n", "_strikeout@#", "_strikeout#@#n", "_groupindex@#", "_groupindex#@#n", "_stayspressed@#",
    "_stayspressed#@#n", "_down@#", "_down#@#n", "_x@#", "_x#@#n", "_y@#", "_y#@#n", "_width@#", "_width#@#n",
    "_height@#", "_height#@#n", "_bounds#@#nnnn", "_move#@#nn", "_size#@#nn", "_align@#", "_align#@#n",
    "_marginleft@#", "_marginleft#@#n", "_margintop@#", "_margintop#@#n", "_marginright@#", "_marginright#@#n",
    "_marginbottom@#", "_marginbottom#@#n", "_margins#@#nnnn", "_margin#@#n", "_visible@#", "_visible#@#n",
    "_enabled@#", "_enabled#@#n", "_opacity@#", "_opacity#@#n", "_tag@#", "_tag#@#n", "_hittest@#",
    "_hittest#@#n", "_dragmode@#", "_dragmode#@#n", "_parent#@#", "_parent#@##", "_bringtofront#@#",
    "_sendtoback#@#", "_onclick#@#$", "_onclick$@#", "_onmousedown#@#$", "_onmousedown$@#", "_onmouseup#@#$",
    "_onmouseup$@#", "_onmousemove#@#$", "_onmousemove$@#", "_onmouseenter#@#$", "_onmouseenter$@#",
    "_onmouseleave#@#$", "_onmouseleave$@#", "_onresize#@#$", "_onresize$@#", "_ondragenter#@#$",
    "_ondragenter$@#", "_ondragover#@#$", "_ondragover$@#", "_ondragdrop#@#$", "_ondragdrop$@#",
    "_ondragleave#@#$", "_ondragleave$@#", "_clearcallbacks#@#",
};

TControlUnit& SpeedButtonUnit() {
  static TControlUnit unit([] {
    TControlPoints p = TControlPoints::ButtonStyle("speedbutton", kSpeedButtonKind);
    p.ErrorTexts = {{0, "No error"}, {1, "Invalid speed button"}, {2, "Invalid parent"}, {3, "Invalid value"},
                    {4, "Create failed"}};
    p.ReportWord = "SpeedButton";
    p.ResultReportWord = "SpeedButton Event";
    // A flag is the number truncated toward zero, so 0.5 is false.
    p.Flag = TFlagRule::TruncNonZero;
    p.BoundsOneCall = false;
    p.DefaultText = "SpeedButton";
    p.Events = {"click",  "mousedown", "mouseup",  "mousemove", "mouseenter", "mouseleave",
                "resize", "dragenter", "dragover", "dragdrop",  "dragleave"};
    p.ClickFromWidget = true;
    p.Make = [](const TControlPlace& at) { return new TBasSpeedButton(at); };
    return p;
  }());
  return unit;
}

using B = TBasSpeedButton;
// Shared by the "IsPressed" property and the "_down" getter, so both read the same state.
const TGuiProp<B, bool> DownProp{[](B& b) { return b.Down(); }, [](B& b, bool v) { b.SetDown(v); }};

}  // namespace

void RegisterSpeedButtonLib(TFunctionTable& table, TBasicEngine* engine, TLineList* console) {
  // The name is the one ChangeDown passes to StateChanged; keep the two spellings equal.
  RegisterProperty(kSpeedButtonKind, QStringLiteral("IsPressed"), DownProp);
  RegisterControlUnit(table, SpeedButtonUnit(), {engine, console}, kKeys,
                      {
                          {"_groupindex@#", OwnGetter<B>([](B& b) { return b.GroupIndex(); })},
                          {"_groupindex#@#n", OwnSetter<B>([](B& b, TGuiCall& c) { b.SetGroupIndex(c.Int(1)); })},
                          {"_stayspressed@#", OwnGetter<B>([](B& b) { return b.StaysPressed(); })},
                          {"_stayspressed#@#n",
                           OwnSetter<B>([](B& b, TGuiCall& c) { b.SetStaysPressed(c.Flag(1)); })},
                          {"_down@#", OwnGetter<B>(DownProp.Get)},
                          {"_down#@#n", OwnSetter<B>([](B& b, TGuiCall& c) { b.SetDown(c.Flag(1)); })},
                      });
}
