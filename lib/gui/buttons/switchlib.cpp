/*
 * Draws and runs an on/off switch for BASIC programs, with no native control behind it.
 * FilterEvent turns a left click or the space key into ToggleByUser, which goes through SetChecked
 * like a program's own call or the "IsChecked" property. SetChecked stores the state, asks for a
 * repaint, fires the switch event and then tells the watchers. The event function may free the
 * switch, so the code after it relies on the fire result or on a saved handle and not on members.
 */
#include "lib/gui/buttons/switchlib.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "lib/gui/buttons/controlcommon.h"
#include "lib/gui/frame/properties.h"

const THandleKind kSwitchKind{"switch", &kControlKind};

namespace {

TControlUnit& SwitchUnit();

// The look: a rounded track, blue when on, grey when off, and a white thumb
// at the end the state names.
const QColor kTrackOn(0x1E, 0x78, 0xD2), kTrackOff(0xCC, 0xCC, 0xCC);
const QColor kBorderOn(0x15, 0x5A, 0xA0), kBorderOff(0x9A, 0x9A, 0x9A);
const QColor kThumb(0xFF, 0xFF, 0xFF), kThumbBorder(0x80, 0x80, 0x80);

class TBasSwitch : public TCommonControl {
public:
  explicit TBasSwitch(const TControlPlace& at) : TCommonControl(SwitchUnit(), at) {
    auto* w = new TPaintedWidget;
    // Takes the focus by Tab as well as by click, which the space key below depends on.
    w->setFocusPolicy(Qt::StrongFocus);
    SetWidget(w, true);
  }
  QString ClassName() const override { return QStringLiteral("TBasSwitch"); }
  bool PaintsItself() const override { return true; }

  bool IsChecked() const { return FChecked; }
  // A change raises the switch event before it returns (dropped while
  // another event function runs); the same state changes nothing.
  void SetChecked(bool on) {
    if (FChecked == on) return;
    // Stored before the event fires, so the event function already reads the new state.
    FChecked = on;
    Invalidate();
    // The name must match an entry of Events in SwitchUnit.
    const TFireResult r = Fire(SwitchUnit().Family.EventIndex("switch"));
    // The event function may have freed this switch; the watchers are told only if it is still
    // there.
    if (r.Alive) StateChanged(*this, u"IsChecked");
  }

  bool FilterEvent(QEvent* event) override {
    // The common handling goes first, and once it has stopped the event nothing here may act on
    // it.
    if (TCommonControl::FilterEvent(event)) return true;
    switch (event->type()) {
      // A press and a release of the left button on the switch toggle it;
      // the second press of a double click counts as a press.
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick: {
        auto* me = static_cast<QMouseEvent*>(event);
        // Remembers whether the press counted. A double click sends press, release, double-click
        // press and release, so it toggles twice and ends in the state it began with.
        if (me->button() == Qt::LeftButton) FPressed = TakesMouse();
        return false;
      }
      case QEvent::MouseButtonRelease: {
        auto* me = static_cast<QMouseEvent*>(event);
        // The exchange clears the flag at each left release, so a press dragged off the switch
        // cannot pair with a later release.
        if (me->button() != Qt::LeftButton || !std::exchange(FPressed, false)) return false;
        const QWidget* w = Widget();
        // Letting go outside the switch, or after it stopped taking the mouse, cancels the toggle.
        if (!w || !TakesMouse() || !w->rect().contains(me->position().toPoint())) return false;
        return ToggleByUser();
      }
      // Space toggles a focused switch when it comes up.
      case QEvent::KeyPress:
      case QEvent::KeyRelease: {
        auto* ke = static_cast<QKeyEvent*>(event);
        // Repeats from a held key are skipped, so holding space down toggles once, on the real
        // release.
        if (ke->key() != Qt::Key_Space || ke->isAutoRepeat()) return false;
        if (event->type() == QEvent::KeyPress) {
          // Marks that the press came to this switch; a release whose press went to another
          // control then does nothing.
          FSpaceDown = true;
          return false;
        }
        // The exchange stands first so that the mark is cleared even when the switch is disabled
        // and does not toggle.
        return std::exchange(FSpaceDown, false) && Enabled() && ToggleByUser();
      }
      default:
        return false;
    }
  }

  void PaintContent(QPainter& p) override {
    const qreal w = Width(), h = Height();
    if (!(w > 0 && h > 0)) return;
    // Applies to all that is drawn below: track, thumb and focus line fade together.
    if (!ShownEnabled()) p.setOpacity(0.45);
    // The half-pixel inset keeps the one-pixel border inside the widget. At the default 50 by 22
    // the track measures 49 by 21 and the radius r is 10.5, which makes its ends half circles.
    const QRectF track(0.5, 0.5, std::max<qreal>(w - 1, 0), std::max<qreal>(h - 1, 0));
    const qreal r = std::min(track.width(), track.height()) / 2;
    p.setPen(QPen(FChecked ? kBorderOn : kBorderOff, 1));
    p.setBrush(FChecked ? kTrackOn : kTrackOff);
    p.drawRoundedRect(track, r, r);
    // Leaves two pixels around the thumb: at 50 by 22 it is 18 across. Below a height or width of
    // 4 the size stops at 0 and does not turn negative.
    const qreal d = std::max<qreal>(std::min(w, h) - 4, 0);
    // For a width of 50 the thumb starts at 30 when on (50 - 2 - 18) and at 2 when off.
    const qreal x = FChecked ? w - 2 - d : 2;
    p.setPen(QPen(kThumbBorder, 1));
    p.setBrush(kThumb);
    p.drawEllipse(QRectF(x, (h - d) / 2, d, d));
    if (const QWidget* widget = Widget(); widget && widget->hasFocus()) {
      p.setPen(QPen(kBorderOn, 1, Qt::DotLine));
      p.setBrush(Qt::NoBrush);
      // The dotted focus line runs 1.5 inside the border, and its radius shrinks by the same
      // amount to follow the curve.
      p.drawRoundedRect(track.adjusted(1.5, 1.5, -1.5, -1.5), std::max<qreal>(r - 1.5, 0), std::max<qreal>(r - 1.5, 0));
    }
  }

private:
  // Toggles; true when the switch went with it (the event stops there).
  bool ToggleByUser() {
    // Taken before SetChecked, which may free this object; the test after it uses only this copy.
    const THandle self = Handle();
    SetChecked(!FChecked);
    return !THandleTable::ResolveAny(self);
  }

  bool FChecked = false;
  bool FPressed = false, FSpaceDown = false;
};

// The unit's keys in registration order.
const std::initializer_list<const char*> kKeys = {
    "_error@", "_errormsg$@", "_strerror$@n", "_clearerror@", "#@#", "#@#nnnn", "_free@#", "_ischecked@#",
    "_ischecked#@#n", "_toggle#@#", "_x@#", "_x#@#n", "_y@#", "_y#@#n", "_width@#", "_width#@#n", "_height@#",
    "_height#@#n", "_bounds#@#nnnn", "_move#@#nn", "_size#@#nn", "_align@#", "_align#@#n", "_marginleft@#",
    "_marginleft#@#n", "_margintop@#", "_margintop#@#n", "_marginright@#", "_marginright#@#n", "_marginbottom@#",
    "_marginbottom#@#n", "_margins#@#nnnn", "_margin#@#n", "_visible@#", "_visible#@#n", "_enabled@#",
    "_enabled#@#n", "_opacity@#", "_opacity#@#n", "_isfocused@#", "_setfocus#@#", "_resetfocus#@#",
    "_taborder@#", "_taborder#@#n", "_canfocus@#", "_canfocus#@#n", "_tag@#", "_tag#@#n", "_hittest@#",
    "_hittest#@#n", "_dragmode@#", "_dragmode#@#n", "_parent#@#", "_parent#@##", "_bringtofront#@#",
    "_sendtoback#@#", "_onswitch#@#$", "_onswitch$@#", "_onclick#@#$", "_onclick$@#", "_ondblclick#@#$",
    "_ondblclick$@#", "_onenter#@#$", "_onenter$@#", "_onexit#@#$", "_onexit$@#", "_onkeydown#@#$",
    "_onkeydown$@#", "_onkeyup#@#$", "_onkeyup$@#", "_onmousedown#@#$", "_onmousedown$@#", "_onmouseup#@#$",
    "_onmouseup$@#", "_onmousemove#@#$", "_onmousemove$@#", "_onmouseenter#@#$", "_onmouseenter$@#",
    "_onmouseleave#@#$", "_onmouseleave$@#", "_onresize#@#$", "_onresize$@#", "_ondragenter#@#$",
    "_ondragenter$@#", "_ondragover#@#$", "_ondragover$@#", "_ondragdrop#@#$", "_ondragdrop$@#",
    "_ondragleave#@#$", "_ondragleave$@#", "_clearcallbacks#@#",
};

TControlUnit& SwitchUnit() {
  // Made on the first call and kept for the rest of the run, so the constructor, SetChecked and
  // the registration share one unit.
  static TControlUnit unit([] {
    TControlPoints p = TControlPoints::ValueStyle("switch", kSwitchKind);
    p.ErrorTexts = {{0, "No error"},      {1, "Invalid switch pointer"},  {2, "Invalid parent pointer"},
                    {3, "Invalid value"}, {4, "Failed to create switch"}, {5, "Index out of range"}};
    p.ReportWord = "Switch";
    // Integers and flags by rounding, halves to the even one, everywhere.
    p.Int = TIntRule::HalfEven;
    // So 0.5 rounds to 0 and is false, while 0.6 rounds to 1 and is true.
    p.Flag = TFlagRule::RoundNonZero;
    p.CodeRule = TCodeRule::HalfEvenLow32;
    p.DefaultWidth = 50;
    p.DefaultHeight = 22;
    p.Events = {"switch",    "click",      "dblclick",   "enter",  "exit",      "keydown",
                "keyup",     "mousedown",  "mouseup",    "mousemove", "mouseenter", "mouseleave",
                "resize",    "dragenter",  "dragover",   "dragdrop",  "dragleave"};
    p.Make = [](const TControlPlace& at) { return new TBasSwitch(at); };
    return p;
  }());
  return unit;
}

using S = TBasSwitch;
// Setting the property goes through SetChecked, so an animation raises the switch event whenever
// the state changes.
const TGuiProp<S, bool> CheckedProp{[](S& s) { return s.IsChecked(); }, [](S& s, bool v) { s.SetChecked(v); }};

// Emptying the names cannot fail in a way the program could mend: a failure
// gives nil and leaves the error state as it was.
TRowAdder ClearCallbacksRow() {
  return [](TGuiRegistrar& r, const QString& suffix) {
    // The entry keeps a pointer to the family and not to the registrar, so the family must live as
    // long as the function table can call the entry.
    TGuiFamily* fam = &r.Fam;
    // Worked out once at registration and captured by value, ready for each call.
    const QString name = fam->MessageName(fam->Prefix + suffix);
    r.AddEntry(suffix, [fam, name](TArgs a) {
      TGuiObject* o = fam->CheckHandle(a[0].p, name);
      // A handle that CheckHandle turns down gives nil, and the ClearError below is not reached.
      if (!o) return TAsmData();
      try {
        o->ClearEventNames();
      } catch (...) {
        return TAsmData();
      }
      // The error state is cleared only after the names are emptied, and the caller gets back the
      // handle it passed in.
      fam->ClearError();
      return TAsmData::Handle(a[0].p);
    });
  };
}

}  // namespace

void RegisterSwitchLib(TFunctionTable& table, TBasicEngine* engine, TLineList* console) {
  RegisterProperty(kSwitchKind, QStringLiteral("IsChecked"), CheckedProp);
  // The "_toggle" row takes no value and calls SetChecked with the opposite state, so it raises
  // the switch event just as a click does.
  RegisterControlUnit(table, SwitchUnit(), {engine, console}, kKeys,
                      {
                          {"_ischecked@#", OwnGetter<S>(CheckedProp.Get)},
                          {"_ischecked#@#n", OwnSetter<S>([](S& s, TGuiCall& c) { s.SetChecked(c.Flag(1)); })},
                          {"_toggle#@#", OwnSetter<S>([](S& s, TGuiCall&) { s.SetChecked(!s.IsChecked()); })},
                          {"_clearcallbacks#@#", ClearCallbacksRow()},
                      });
}
