/*
 * Common base of the controls with an on/off state, shown as a native check box or radio button.
 * The control's own FChecked leads and the widget follows it. A user's click arrives through
 * nextCheckState and is passed to the control's UserClicked, while programs go through SetChecked,
 * which changes the state and then announces it. The remaining functions supply the settings,
 * keys, table rows and the IsChecked property for such controls, and HexNumber reads hexadecimal
 * digits.
 */
#include "lib/gui/buttons/checkable.h"

#include <QCheckBox>
#include <QRadioButton>
#include <algorithm>
#include <string_view>

#include "core/errors.h"
#include "lib/gui/frame/properties.h"

namespace {

// The native widget with its click routed to the control that owns it.
template <class Base>
class TCheckWidget : public Base {
public:
  explicit TCheckWidget(QWidget* parent) : Base(parent) {}

protected:
  // The whole control takes the click, not only the indicator and caption.
  bool hitButton(const QPoint& pos) const override { return this->rect().contains(pos); }
  // Qt would toggle the button itself here. The owner is looked up by
  // widget: once it has been freed, a late click changes nothing.
  void nextCheckState() override {
    // The widget is not toggled here, so its mark moves only when ChangeState calls setChecked.
    // The cast gives nullptr when no control owns the widget, and the click is then dropped.
    try {
      if (auto* c = dynamic_cast<TCheckableControl*>(TGuiObject::OfWidget(this))) c->UserClicked();
    } catch (...) {
      // nothing escapes into Qt's event loop
    }
  }
};

}  // namespace

TCheckableControl::TCheckableControl(TControlUnit& unit, const TControlPlace& at, TWidgetKind widget)
    : TCaptionControl(unit, at) {
  QAbstractButton* b = nullptr;
  if (widget == TWidgetKind::CheckBox) {
    b = new TCheckWidget<QCheckBox>(HostWidget());
  } else {
    auto* radio = new TCheckWidget<QRadioButton>(HostWidget());
    // Left on, Qt would uncheck the other radio buttons of the same parent by itself, and their
    // FChecked would no longer match what is shown.
    radio->setAutoExclusive(false);  // groups follow our own rule
    b = radio;
  }
  // The widget has to be in place first, as ShowText writes to Widget().
  SetWidget(b, false);
  ApplyTextSettings();
}

void TCheckableControl::ShowText(const QString& text) {
  if (auto* b = static_cast<QAbstractButton*>(Widget())) b->setText(text);
}

// Returns whether the state really changed, so callers can skip the announcement for a value that
// was already set. It runs no event function of the program itself; that is left to
// AnnounceChange.
bool TCheckableControl::ChangeState(bool checked) {
  if (checked == FChecked) return false;
  FChecked = checked;
  if (auto* b = static_cast<QAbstractButton*>(Widget())) b->setChecked(checked);
  return true;
}

// Tells watchers of IsChecked first, then runs the change function. Either may free the control;
// false means it is gone and the caller must not touch it again.
bool TCheckableControl::AnnounceChange() {
  // Copied beforehand, because reading it from the object after StateChanged could touch freed
  // memory.
  const THandle self = Handle();
  StateChanged(*this, u"IsChecked");
  // Not `this`: a watcher's event function may have freed it.
  if (self && !THandleTable::ResolveAny(self)) return false;
  return Fire(ControlUnit().Family.EventIndex("change")).Alive;
}

// True means that the control still exists, not that something changed. Setting the present value
// again returns true at once and fires nothing.
bool TCheckableControl::SetChecked(bool checked) { return !ChangeState(checked) || AnnounceChange(); }

// Settings shared by the checkable controls. No Make function is set here, so the unit built from
// them has to add its own.
TControlPoints CheckablePoints(const char* prefix, const THandleKind& kind) {
  TControlPoints p = TControlPoints::ValueStyle(prefix, kind);
  p.Int = TIntRule::HalfEven;
  p.CodeRule = TCodeRule::HalfEven;
  p.DragModeAsFlag = false;
  p.DefaultText = "";
  p.DefaultWidth = 120;
  p.DefaultHeight = 22;
  // AnnounceChange looks up "change" by name, so that entry must stay.
  p.Events = {"change",     "click",      "dblclick", "enter",     "exit",     "keydown",
              "keyup",      "mousedown",  "mouseup",  "mousemove", "mouseenter", "mouseleave",
              "resize",     "dragenter",  "dragover", "dragdrop",  "dragleave"};
  p.ClickFromWidget = true;
  return p;
}

// Returns the keys in registration order, with the two group name keys added on request. The
// pointers refer to string literals and stay valid for the whole run.
std::vector<const char*> CheckableKeys(bool groupName) {
  std::vector<const char*> keys = {
    "_error@", "_errormsg$@", "_strerror$@n", "_clearerror@", "#@#", "#@#$", "#@#nnnn", "#@#$nnnn", "_free@#",
    "_ischecked@#", "_ischecked#@#n", "_text$@#", "_text#@#$", "_fontfamily$@#", "_fontfamily#@#$", "_fontsize@#",
    "_fontsize#@#n", "_fontcolor$@#", "_fontcolor#@#$", "_bold@#", "_bold#@#n", "_italic@#", "_italic#@#n",
    "_underline@#", "_underline#@#n", "_strikeout@#", "_strikeout#@#n", "_x@#", "_x#@#n", "_y@#", "_y#@#n",
    "_width@#", "_width#@#n", "_height@#", "_height#@#n", "_bounds#@#nnnn", "_move#@#nn", "_size#@#nn", "_align@#",
    "_align#@#n", "_marginleft@#", "_marginleft#@#n", "_margintop@#", "_margintop#@#n", "_marginright@#",
    "_marginright#@#n", "_marginbottom@#", "_marginbottom#@#n", "_margins#@#nnnn", "_margin#@#n", "_visible@#",
    "_visible#@#n", "_enabled@#", "_enabled#@#n", "_opacity@#", "_opacity#@#n", "_isfocused@#", "_setfocus#@#",
    "_resetfocus#@#", "_taborder@#", "_taborder#@#n", "_canfocus@#", "_canfocus#@#n", "_tag@#", "_tag#@#n",
    "_hittest@#", "_hittest#@#n", "_dragmode@#", "_dragmode#@#n", "_parent#@#", "_parent#@##", "_bringtofront#@#",
    "_sendtoback#@#", "_onchange#@#$", "_onchange$@#", "_onclick#@#$", "_onclick$@#", "_ondblclick#@#$",
    "_ondblclick$@#", "_onenter#@#$", "_onenter$@#", "_onexit#@#$", "_onexit$@#", "_onkeydown#@#$", "_onkeydown$@#",
    "_onkeyup#@#$", "_onkeyup$@#", "_onmousedown#@#$", "_onmousedown$@#", "_onmouseup#@#$", "_onmouseup$@#",
    "_onmousemove#@#$", "_onmousemove$@#", "_onmouseenter#@#$", "_onmouseenter$@#", "_onmouseleave#@#$",
    "_onmouseleave$@#", "_onresize#@#$", "_onresize$@#", "_ondragenter#@#$", "_ondragenter$@#", "_ondragover#@#$",
    "_ondragover$@#", "_ondragdrop#@#$", "_ondragdrop$@#", "_ondragleave#@#$", "_ondragleave$@#",
    "_clearcallbacks#@#",
  };
  if (groupName) {
    // Comparing with a string_view compares the characters, not the pointers. The searched key
    // must stay in the list: otherwise find returns the end, and adding 1 would step past it.
    const auto at = std::find(keys.begin(), keys.end(), std::string_view("_ischecked#@#n")) + 1;
    keys.insert(at, {"_groupname$@#", "_groupname#@#$"});
  }
  return keys;
}

// Both rows work on the base class, so they fit any control derived from it. Argument 1 is the new
// value, after the handle.
TOwnRows CheckedRows() {
  return {
      {"_ischecked@#",
       [](TGuiRegistrar& r, const QString& s) {
         r.Get<TCheckableControl>(s, [](TCheckableControl& c) { return c.IsChecked(); });
       }},
      {"_ischecked#@#n",
       [](TGuiRegistrar& r, const QString& s) {
         r.Set<TCheckableControl>(s, [](TCheckableControl& c, TGuiCall& call) { c.SetChecked(call.Flag(1)); });
       }},
  };
}

// Writing the property goes through SetChecked and so announces the change like the BASIC function
// does. The name must match the one AnnounceChange passes to StateChanged.
void RegisterIsChecked(const THandleKind& kind) {
  RegisterProperty(kind, QStringLiteral("IsChecked"),
                   TGuiProp<TCheckableControl, bool>{[](TCheckableControl& c) { return c.IsChecked(); },
                                                     [](TCheckableControl& c, bool v) { c.SetChecked(v); }});
}

// Reads hexadecimal digits of either case, without the leading $, and throws EBasicError for empty
// text, a foreign character or a value beyond 64 bits. "1F" gives 1, then 1 * 16 + 15 = 31.
std::uint64_t HexNumber(const QString& digits) {
  std::uint64_t v = 0;
  bool ok = !digits.isEmpty();
  for (QChar ch : digits) {
    const char16_t u = ch.unicode();
    int d = -1;
    if (u >= u'0' && u <= u'9') d = u - u'0';
    else if (u >= u'a' && u <= u'f') d = u - u'a' + 10;
    else if (u >= u'A' && u <= u'F') d = u - u'A' + 10;
    // If one of the top four bits is in use, the next shift would push it out. Leading zeros keep
    // v at 0 and may be of any number; sixteen F digits still fit.
    if (d < 0 || v >> 60) {  // not a digit, or a seventeenth significant one
      ok = false;
      break;
    }
    v = v << 4 | std::uint64_t(d);
  }
  if (!ok) throw EBasicError(QStringLiteral("'$%1' is not a valid integer value").arg(digits));
  return v;
}
