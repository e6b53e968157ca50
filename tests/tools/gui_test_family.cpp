/*
 * Sets up three families of window and control, with their error texts, rules and events, and
 * registers the builtins that create and drive their objects. RegisterGuiTestFamilies runs one
 * register function per family; each wraps the table, the family and the event target in a
 * TGuiRegistrar and adds builtins as a name suffix plus a lambda. The object constructors fetch
 * the same family object as the registrar, so a builtin and the object it acts on share one set of
 * rules. Those family objects are function statics, filled in on first use.
 */
#include "tests/tools/gui_test_family.h"

#include <QPainter>
#include <QPushButton>

#include "core/errors.h"
#include "core/utils.h"
#include "lib/gui/frame/controlrows.h"
#include "lib/gui/frame/family.h"
#include "lib/gui/frame/guiobject.h"

namespace {

// tst and tstn are kinds of their own that both point to kControlKind, while tstwin points to
// kWindowKind.
const THandleKind kTestWindowKind{"tstwin", &kWindowKind};
const THandleKind kTestControlKind{"tst", &kControlKind};
const THandleKind kTestNativeKind{"tstn", &kControlKind};

// The input events every test control carries.
QVector<TEventDef> InputEvents(const char* mouse, const char* move, TEventResult wheel) {
  // The third entry is the event's Cells string. The parameters exist because the two callers
  // order the same letters differently: mousedown gets "bxys" in one family and "bsxy" in the
  // other.
  return {
      {"click", TEventId::Click},
      {"dblclick", TEventId::DblClick},
      {"mousedown", TEventId::MouseDown, mouse},
      {"mouseup", TEventId::MouseUp, mouse},
      {"mousemove", TEventId::MouseMove, move},
      {"mouseenter", TEventId::MouseEnter},
      {"mouseleave", TEventId::MouseLeave},
      {"mousewheel", TEventId::MouseWheel, "ws", wheel},
      {"resize", TEventId::Resize, "WH"},
      {"paint", TEventId::Paint, "P"},
      {"keydown", TEventId::KeyDown, "kcs"},
      {"keyup", TEventId::KeyUp, "kcs"},
      {"enter", TEventId::Enter},
      {"exit", TEventId::Exit},
      {"dragenter", TEventId::DragEnter, "xy"},
      {"dragover", TEventId::DragOver, "xy", TEventResult::DragMove},
      {"dragdrop", TEventId::DragDrop, "xy"},
      {"dragleave", TEventId::DragLeave},
      {"dropped", TEventId::Other, "vV", TEventResult::Value},
  };
}

// The initialiser of ready runs once, on the first call, and fills in f; later calls return the
// same object. f must be declared before ready, because the lambda writes to it.
TGuiFamily& WindowFamily() {
  static TGuiFamily f("tstwin", kTestWindowKind);
  static bool ready = [] {
    f.HandleTexts = {QStringLiteral(": Nil tstwin pointer"), QStringLiteral(": Invalid tstwin object"),
                     QStringLiteral(": Tstwin not in managed list")};
    f.SetErrorTexts({{0, "No error"}, {1, "Invalid or nil tstwin"}, {4, "Tstwin creation failed"}});
    f.UnknownWithCode = true;
    f.FreeResult = 1;
    f.Events = {{"resize", TEventId::Resize, "WH"}, {"keydown", TEventId::KeyDown, "kcs"}};
    f.Input.ShiftLetters = "SCAM";
    f.ReportWord = QStringLiteral("Tstwin");
    f.ReportThreeLines = true;
    return true;
  }();
  (void)ready;
  return f;
}

// Filled in once, in the same way as WindowFamily, but with texts for a bad parent as well, since
// these objects are created inside another one.
TGuiFamily& ControlFamily() {
  static TGuiFamily f("tst", kTestControlKind);
  static bool ready = [] {
    f.HandleTexts = {QStringLiteral(": Nil tst pointer"), QStringLiteral(": Invalid tst object"),
                     QStringLiteral(": Invalid tst pointer")};
    f.ParentTexts = {QStringLiteral(": Nil parent pointer"), QStringLiteral(": Invalid parent object"),
                     QStringLiteral(": Invalid parent pointer"), 2, 2, 2};
    f.SetErrorTexts({{0, "No error"}, {1, "Invalid or nil tst"}, {2, "Invalid parent control"},
                     {3, "Invalid value"}, {4, "Tst creation failed"}});
    f.UnknownWithCode = true;
    f.Events = InputEvents("bxys", "xys", TEventResult::Handled);
    f.Input.ShiftLetters = "SCAMLRX";
    f.ReportWord = QStringLiteral("Tst");
    f.ReportThreeLines = true;
    return true;
  }();
  (void)ready;
  return f;
}

TGuiFamily& NativeFamily() {
  static TGuiFamily f("tstn", kTestNativeKind);
  static bool ready = [] {
    f.SetErrorTexts({{0, "No error"}, {1, "Invalid tstn"}, {2, "Invalid parent"}, {3, "Invalid value"},
                     {4, "Create failed"}});
    // From here to AlignMap the family sets rules that the two families above leave at the frame's
    // defaults, so the same builtin can behave differently for tstn than for tst.
    f.Clear = TClearRule::OnSuccess;
    f.SetterResult = TSetterResult::Nil;
    f.Int = TIntRule::HalfEven;
    f.Flag = TFlagRule::RoundNonZero;
    f.CodeRule = TCodeRule::HalfEven;
    f.Fail = TFailRule::Record;
    // Code 3 is "Invalid value" in the error table set above.
    f.FailCode = 3;
    f.AlignMap = TAlignMap::Subset;
    f.Events = InputEvents("bsxy", "sxy", TEventResult::HandledAlways);
    // Has to follow the assignment of Events, which would put "WH" back. Looking the event up by
    // name keeps this right when the order in InputEvents changes.
    f.Events[f.EventIndex("resize")].Cells = "";
    f.Input.ShiftLetters = "SACM";
    f.Input.Buttons[0] = 1;
    f.Input.Buttons[1] = 2;
    f.Input.Buttons[2] = 3;
    f.ReportWord = QStringLiteral("Tstn");
    f.ResultReportWord = QStringLiteral("Tstn Event");
    return true;
  }();
  (void)ready;
  return f;
}

class TTestWindow : public TGuiWindow {
public:
  TTestWindow() : TGuiWindow(WindowFamily()) {}
  QString ClassName() const override { return QStringLiteral("TTestWindow"); }
};

// A painted control: a filled rectangle in its colour.
class TTestControl : public TGuiControl {
public:
  TTestControl() : TGuiControl(ControlFamily()) { SetWidget(new TPaintedWidget, true); }
  QString ClassName() const override { return QStringLiteral("TTestControl"); }
  bool PaintsItself() const override { return true; }
  // The rectangle starts at 0, 0 because painting is in the control's own coordinates; the size is
  // read at each paint, so a resize needs no extra state here.
  void PaintContent(QPainter& p) override { p.fillRect(QRectF(0, 0, Width(), Height()), QColor::fromRgba(Color)); }
  // Alpha comes first, then red, green and blue: FF is opaque, with red 30, green 60 and blue C0,
  // a mid blue.
  TAlphaColor Color = 0xFF3060C0;
};

class TTestNative : public TGuiControl {
public:
  TTestNative() : TGuiControl(NativeFamily()) { SetWidget(new QPushButton(QStringLiteral("tstn")), false); }
  QString ClassName() const override { return QStringLiteral("TTestNative"); }
};

// Shared by the creators of both control types. T needs a constructor without arguments, and the
// new object is handed back as a raw pointer for the registrar to take on.
template <class T>
TGuiObject* Make(TGuiObject* parent, float x, float y, float w, float h) {
  auto* o = new T;
  o->SetParent(parent);
  o->SetBounds(x, y, w, h);
  return o;
}

// In a suffix the mark before "@" is the result and the letters after it are the arguments:
// "_size#@#nn" returns a handle and takes a handle and two numbers. The handle is argument 0, so
// the numbers are c.Int(1) and c.Int(2).
void RegisterWindows(TFunctionTable& table, TEventTarget target) {
  TGuiRegistrar r(table, WindowFamily(), target);
  r.ErrorBuiltins();
  r.TopCreator(QStringLiteral("#@nn"), [](TGuiCall& c) -> TGuiObject* {
    auto* w = new TTestWindow;
    // A top-level creator has no parent argument, so its numbers start at index 0.
    w->Widget()->resize(c.Int(0), c.Int(1));
    return w;
  });
  r.Free();
  // An Act lambda supplies the builtin's result itself, here 1, whereas a Set lambda returns
  // nothing and leaves the result to the frame.
  r.Act<TGuiWindow>(QStringLiteral("_show@#"), [](TGuiWindow& w, TGuiCall&) {
    w.Widget()->show();
    return TAsmData::Number(1);
  });
  r.Get<TGuiWindow>(QStringLiteral("_clientwidth@#"), [](TGuiWindow& w) { return int(w.ClientSize().width()); });
  r.Set<TGuiWindow>(QStringLiteral("_size#@#nn"), [](TGuiWindow& w, TGuiCall& c) {
    w.Widget()->resize(c.Int(1), c.Int(2));
  });
  gui::Padding(r, QStringLiteral("_padding#@#n"));
  gui::ChildCount(r);
  gui::Child(r);
  r.Events();
  r.ClearCallbacks();
}

void RegisterControls(TFunctionTable& table, TEventTarget target) {
  TGuiRegistrar r(table, ControlFamily(), target);
  r.ErrorBuiltins();
  r.Creator(QStringLiteral("#@#"), [](TGuiCall&, TGuiObject* p) { return Make<TTestControl>(p, 0, 0, 100, 100); });
  // Same name as the creator above, told apart by its four extra numbers. Index 0 is the parent,
  // already resolved to p, so x, y, width and height are arguments 1 to 4.
  r.Creator(QStringLiteral("#@#nnnn"), [](TGuiCall& c, TGuiObject* p) {
    return Make<TTestControl>(p, c.Single(1), c.Single(2), c.Single(3), c.Single(4));
  });
  r.Free();
  gui::ParentGet(r);
  gui::ParentSet(r);
  gui::ChildCount(r);
  gui::Child(r);
  gui::BringToFront(r);
  gui::SendToBack(r);
  r.Prop(QStringLiteral("_x"), gui::X);
  r.Prop(QStringLiteral("_y"), gui::Y);
  r.Prop(QStringLiteral("_width"), gui::Width);
  r.Prop(QStringLiteral("_height"), gui::Height);
  gui::Bounds(r, QStringLiteral("_bounds#@#nnnn"), true);
  gui::Size(r, QStringLiteral("_size#@#nn"));
  gui::Move(r, QStringLiteral("_move#@#nn"));
  gui::AlignProp(r, QStringLiteral("_align"));
  r.Prop(QStringLiteral("_marginleft"), gui::MarginLeft);
  r.Prop(QStringLiteral("_margintop"), gui::MarginTop);
  gui::Margin(r, QStringLiteral("_margin#@#n"));
  r.Prop(QStringLiteral("_paddingleft"), gui::PaddingLeft);
  gui::Paddings(r, QStringLiteral("_paddings#@#nnnn"));
  r.Prop(QStringLiteral("_visible"), gui::Visible);
  r.Prop(QStringLiteral("_hittest"), gui::HitTest);
  r.Prop(QStringLiteral("_opacity"), gui::Opacity);
  r.Prop(QStringLiteral("_rotation"), gui::RotationAngle);
  r.Prop(QStringLiteral("_tag"), gui::Tag);
  gui::DragModeProp(r, QStringLiteral("_dragmode"), true);
  r.Get<TTestControl>(QStringLiteral("_color$@#"), [](TTestControl& t) { return TUtils::AlphaColorToStr(t.Color); });
  r.Set<TTestControl>(QStringLiteral("_color#@#$"), [](TTestControl& t, TGuiCall& c) {
    t.Color = TUtils::ColorToAlphaColor(c.Text(1));
    // Color is a plain field, so without this the old colour would stay on screen until something
    // else caused a repaint.
    t.Invalidate();
  });
  // Fails on purpose, to drive the frame's handling of an exception from a setter. tstn has the
  // same builtin with the same text, so a different outcome comes from the family's rules.
  r.Set<TTestControl>(QStringLiteral("_fail#@#"), [](TTestControl&, TGuiCall&) {
    throw EBasicError(QStringLiteral("platform refused"));
  });
  // Lets a program fire "dropped" without a real drop. The number and the text go into Values in
  // that order, to match the event's "vV" cells, and the value from Fire becomes the builtin's
  // result.
  r.Act<TTestControl>(QStringLiteral("_raise@#n$"), [](TTestControl& t, TGuiCall& c) {
    TInputInfo in;
    in.Values = {c.Args[1], c.Args[2]};
    return t.Fire(t.Family().EventIndex("dropped"), in).Value;
  });
  gui::Invalidate(r);
  r.Events();
  r.ClearCallbacks();
}

void RegisterNatives(TFunctionTable& table, TEventTarget target) {
  TGuiRegistrar r(table, NativeFamily(), target);
  r.ErrorBuiltins();
  r.Creator(QStringLiteral("#@#"), [](TGuiCall&, TGuiObject* p) { return Make<TTestNative>(p, 0, 0, 80, 22); });
  r.Free();
  r.Prop(QStringLiteral("_x"), gui::X);
  r.Prop(QStringLiteral("_width"), gui::Width);
  gui::AlignProp(r, QStringLiteral("_align"));
  r.Prop(QStringLiteral("_visible"), gui::Visible);
  r.Prop(QStringLiteral("_tag"), gui::Tag);
  r.Set<TTestNative>(QStringLiteral("_fail#@#"), [](TTestNative&, TGuiCall&) {
    throw EBasicError(QStringLiteral("platform refused"));
  });
  // Reports a failure through the call instead of throwing: -1 fails with code 3, 0 passes and
  // changes nothing.
  r.Set<TTestNative>(QStringLiteral("_range#@#n"), [](TTestNative&, TGuiCall& c) {
    if (c.Int(1) < 0) c.Fail(3, QStringLiteral("Invalid value"));
  });
  r.Events();
  r.ClearCallbacks();
}

}  // namespace

// The engine and console are kept as pointers in the target given to all three registrars, so both
// must outlive any event that may still fire.
void RegisterGuiTestFamilies(TFunctionTable& table, TBasicEngine* engine, TLineList* console) {
  const TEventTarget target{engine, console};
  RegisterWindows(table, target);
  RegisterControls(table, target);
  RegisterNatives(table, target);
}
