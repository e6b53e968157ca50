/*
 * Builds the button control and the BASIC functions that drive it. RegisterButtonLib binds the
 * keys; the six for modal result, default and cancel have their code here, the others are left to
 * the shared control unit, which makes each button through the Make function in ButtonUnit. A
 * click on the native widget ends in Clicked, which runs the program's function and then hands the
 * modal result to the nearest window. Enter and Escape take a detour: WatchWindowKeys puts an
 * event filter on the window, which looks for a button that answers and clicks it.
 */
#include "lib/gui/buttons/buttonlib.h"

#include <QKeyEvent>
#include <QPushButton>

#include "lib/gui/buttons/controlcommon.h"

// The address of this object identifies the kind: the key filter compares it before it casts an
// object to TBasButton.
const THandleKind kButtonKind{"button", &kControlKind};

namespace {

// Declared early because the class needs its unit, while the unit's Make function needs the
// complete class.
TControlUnit& ButtonUnit();

// Modal results pass as 1 (OK) to 14 (Yes To All); any other number is 0.
int ModalResultOf(int n) { return n >= 1 && n <= 14 ? n : 0; }

// One button of a program. The object holds the modal result and the roles itself and checks for a
// native widget before touching it, as Button() may return nullptr.
class TBasButton : public TCaptionControl {
public:
  explicit TBasButton(const TControlPlace& at) : TCaptionControl(ButtonUnit(), at) {
    auto* b = new QPushButton(HostWidget());
    // Enter clicks a focused button only when it is the default one (Qt's
    // automatic default holds in dialogs).
    if (b->autoDefault()) b->setAutoDefault(false);
    // The widget must be set before the text settings are applied, as ShowText reaches it through
    // Button().
    SetWidget(b, false);
    ApplyTextSettings();
  }
  QString ClassName() const override { return QStringLiteral("TBasButton"); }

  int ModalResult() const { return FModalResult; }
  // Numbers outside 1 to 14 are stored as 0, so 3 stays 3 and 15 clears the result. A nonzero
  // result also asks for clicks, since it is Clicked that passes it on.
  void SetModalResult(int r) {
    FModalResult = ModalResultOf(r);
    if (FModalResult) NeedClicks();
  }
  bool Default() const { return FDefault; }
  // The flag is stored before WatchWindowKeys runs, which does nothing while both roles are off.
  // Taking a role away leaves the window's filter in place; Answers then turns the button down.
  void SetDefault(bool v) {
    FDefault = v;
    if (QPushButton* b = Button()) b->setDefault(v);
    WatchWindowKeys();
  }
  bool Cancel() const { return FCancel; }
  void SetCancel(bool v) {
    FCancel = v;
    WatchWindowKeys();
  }
  // Clicks the button as the user would (nothing while it is disabled).
  void Click() {
    if (QPushButton* b = Button()) b->click();
  }
  // Whether the button answers Enter or Escape in `window` now.
  bool Answers(const QWidget* window, bool enter) const {
    // The window has to be compared because the filter goes through the objects of all windows.
    const QWidget* w = Widget();
    return (enter ? FDefault : FCancel) && w && w->window() == window && w->isVisible() && w->isEnabled();
  }

protected:
  void ShowText(const QString& text) override {
    if (QPushButton* b = Button()) b->setText(text);
  }
  // The click function runs first; then the modal result, if any, goes to
  // the button's window (unless the function freed the button).
  void Clicked() override {
    // Alive has to be tested first: if the click function freed this button, reading FModalResult
    // would touch freed memory.
    if (!Fire(ButtonUnit().Family.EventIndex("click")).Alive || FModalResult == 0) return;
    // Climbs to the nearest ancestor that is a window, past panels and other containers. The kind
    // check is what makes the static_cast valid.
    for (TGuiObject* p = Parent(); p; p = p->Parent()) {
      if (p->Kind() && p->Kind()->IsA(kWindowKind)) {
        static_cast<TGuiWindow*>(p)->SetModalResult(FModalResult);
        return;
      }
    }
  }
  // A button moved to another window needs the key filter there, and one made without a parent
  // gets its first chance here.
  void WidgetReparented() override {
    TCaptionControl::WidgetReparented();
    WatchWindowKeys();
  }

private:
  QPushButton* Button() const { return static_cast<QPushButton*>(Widget()); }
  void WatchWindowKeys();

  int FModalResult = 0;
  bool FDefault = false, FCancel = false;
};

// Enter and Escape that reach a window (no focused widget took them) click
// its default and its cancel button: the first such button made, visible
// and enabled.
class TDialogKeys : public QObject {
public:
  using QObject::QObject;

protected:
  // Returning true consumes the key, false lets Qt deliver it as usual.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) return false;
    try {
      auto* ke = static_cast<QKeyEvent*>(event);
      const bool enter = ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter;
      // The Enter key of the number pad carries KeypadModifier, so that one is let through. With
      // Shift, Ctrl or Alt held the key is not taken.
      if ((!enter && ke->key() != Qt::Key_Escape) || (ke->modifiers() & ~Qt::KeypadModifier)) return false;
      const auto* window = static_cast<QWidget*>(watched);
      for (TGuiObject* o : TGuiObject::AllObjects()) {
        if (o->Kind() != &kButtonKind || o->Silenced()) continue;
        auto* b = static_cast<TBasButton*>(o);
        if (!b->Answers(window, enter)) continue;
        // The loop ends right after the click, because the click function may free this button or
        // change the list being walked.
        b->Click();
        return true;
      }
    } catch (...) {
      // nothing escapes into Qt's event loop
    }
    return false;
  }
};

// Makes sure that the button's window has a key filter, once the button has a role and sits inside
// another widget. Without a parent there is no surrounding window to watch yet.
void TBasButton::WatchWindowKeys() {
  QWidget* w = Widget();
  if (!(FDefault || FCancel) || !w || !w->parentWidget()) return;
  QWidget* window = w->window();
  // One filter per window, found by name (the class has no meta-object of its own).
  const QString name = QStringLiteral("TDialogKeys");
  if (window->findChild<QObject*>(name, Qt::FindDirectChildrenOnly)) return;
  // The window is the parent of the filter and deletes it with itself. The name set next is what
  // the search above finds on later calls, keeping it to one filter per window.
  auto* keys = new TDialogKeys(window);
  keys->setObjectName(name);
  window->installEventFilter(keys);
}

// The unit's keys in registration order.
const std::initializer_list<const char*> kKeys = {
    "_error@", "_errormsg$@", "_strerror$@n", "_clearerror@", "#@#", "#@#$", "#@#nnnn", "#@#$nnnn", "_free@#",
    "_text$@#", "_text#@#$", "_fontfamily$@#", "_fontfamily#@#$", "_fontsize@#", "_fontsize#@#n",
    "_fontcolor$@#", "_fontcolor#@#$", "_bold@#", "_bold#@#n", "_italic@#", "_italic#@#n", "_underline@#",
    "_underline#@#n", "_strikeout@#", "_strikeout#@#n", "_modalresult@#", "_modalresult#@#n", "_default@#",
    "_default#@#n", "_cancel@#", "_cancel#@#n", "_x@#", "_x#@#n", "_y@#", "_y#@#n", "_width@#", "_width#@#n",
    "_height@#", "_height#@#n", "_bounds#@#nnnn", "_move#@#nn", "_size#@#nn", "_align@#", "_align#@#n",
    "_marginleft@#", "_marginleft#@#n", "_margintop@#", "_margintop#@#n", "_marginright@#", "_marginright#@#n",
    "_marginbottom@#", "_marginbottom#@#n", "_margins#@#nnnn", "_margin#@#n", "_visible@#", "_visible#@#n",
    "_enabled@#", "_enabled#@#n", "_opacity@#", "_opacity#@#n", "_isfocused@#", "_setfocus#@#",
    "_resetfocus#@#", "_taborder@#", "_taborder#@#n", "_canfocus@#", "_canfocus#@#n", "_tag@#", "_tag#@#n",
    "_hittest@#", "_hittest#@#n", "_dragmode@#", "_dragmode#@#n", "_parent#@#", "_parent#@##",
    "_bringtofront#@#", "_sendtoback#@#", "_onclick#@#$", "_onclick$@#", "_onenter#@#$", "_onenter$@#",
    "_onexit#@#$", "_onexit$@#", "_onkeydown#@#$", "_onkeydown$@#", "_onkeyup#@#$", "_onkeyup$@#",
    "_onmousedown#@#$", "_onmousedown$@#", "_onmouseup#@#$", "_onmouseup$@#", "_onmousemove#@#$",
    "_onmousemove$@#", "_onmouseenter#@#$", "_onmouseenter$@#", "_onmouseleave#@#$", "_onmouseleave$@#",
    "_onresize#@#$", "_onresize$@#", "_ondragenter#@#$", "_ondragenter$@#", "_ondragover#@#$", "_ondragover$@#",
    "_ondragdrop#@#$", "_ondragdrop$@#", "_ondragleave#@#$", "_ondragleave$@#", "_clearcallbacks#@#",
};

// Built on first use, so it does not depend on the order in which static objects of different
// files are initialised.
TControlUnit& ButtonUnit() {
  static TControlUnit unit([] {
    TControlPoints p = TControlPoints::ButtonStyle("button", kButtonKind);
    p.ErrorTexts = {{0, "No error"}, {1, "Invalid button"}, {2, "Invalid parent"}, {3, "Invalid value"},
                    {4, "Create failed"}};
    p.ReportWord = "Button";
    p.ResultReportWord = "Button Event";
    p.DefaultText = "Button";
    // Clicked finds its event by the name "click", and each name here has its pair of _on keys in
    // kKeys, so the two lists must change together.
    p.Events = {"click",      "enter",      "exit",   "keydown",   "keyup",    "mousedown", "mouseup",  "mousemove",
                "mouseenter", "mouseleave", "resize", "dragenter", "dragover", "dragdrop",  "dragleave"};
    p.ClickFromWidget = true;
    p.Make = [](const TControlPlace& at) { return new TBasButton(at); };
    return p;
  }());
  return unit;
}

// Wraps a function on TBasButton as a table row; the key is supplied later, when the registrar
// adds the row.
template <class F>
TRowAdder Getter(F get) {
  return [get](TGuiRegistrar& r, const QString& s) { r.Get<TBasButton>(s, get); };
}

template <class F>
TRowAdder Setter(F set) {
  return [set](TGuiRegistrar& r, const QString& s) { r.Set<TBasButton>(s, set); };
}

}  // namespace

void RegisterButtonLib(TFunctionTable& table, TBasicEngine* engine, TLineList* console) {
  // The keys given here also stand in kKeys, which sets the order. In the setters argument 0 is
  // the button's handle and argument 1 the new value.
  RegisterControlUnit(
      table, ButtonUnit(), {engine, console}, kKeys,
      {
          {"_modalresult@#", Getter([](TBasButton& b) { return b.ModalResult(); })},
          {"_modalresult#@#n", Setter([](TBasButton& b, TGuiCall& c) { b.SetModalResult(c.Int(1)); })},
          {"_default@#", Getter([](TBasButton& b) { return b.Default(); })},
          {"_default#@#n", Setter([](TBasButton& b, TGuiCall& c) { b.SetDefault(c.Flag(1)); })},
          {"_cancel@#", Getter([](TBasButton& b) { return b.Cancel(); })},
          {"_cancel#@#n", Setter([](TBasButton& b, TGuiCall& c) { b.SetCancel(c.Flag(1)); })},
      });
}
