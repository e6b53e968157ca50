/*
 * Runs the program's top-level windows. TBasForm keeps position, outer size, state and border as a
 * model and applies it to a QWidget whose size is only the client area, with FAppliedDecorations
 * as the frame size between the two. FApplying is above 0 while the model is applied, so Qt's
 * answering events are not taken for the user's; FilterEvent and WindowResized carry outside
 * changes back into the model. One filter on the application gives keys to the window's functions
 * first and drops input to windows behind a modal one. RegisterFormLib binds all this to BASIC
 * keys.
 */
#include "lib/gui/windows/formlib.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QWindow>
#include <algorithm>

#include "core/engine.h"
#include "core/interrupt.h"
#include "core/ui.h"
#include "core/utils.h"
#include "lib/gui/frame/bridge.h"
#include "lib/gui/frame/controlrows.h"
#include "lib/gui/frame/family.h"
#include "lib/gui/frame/properties.h"
#include "lib/gui/frame/showntext.h"

const THandleKind kFormKind{"form", &kWindowKind};

namespace {

// Event indexes, in the order of the family's table.
enum TFormEvent {
  // Fire takes these numbers as indexes, so an event added here needs its table row at the same
  // place.
  evShow, evHide, evClose, evCloseQuery, evActivate, evDeactivate, evResize, evPaint, evKeyDown, evKeyUp,
  evFocusChanged,
};

constexpr int kMaxSide = kMaxWindowSide;
// Window positions as the X protocol carries them.
constexpr int kMaxCoord = 32767;

TGuiFamily& FormFamily() {
  static TGuiFamily f("form", kFormKind);
  // Runs once, at the first call and after f is constructed, so every caller gets a filled family.
  static bool ready = [] {
    f.HandleTexts = {QStringLiteral(": Nil form pointer"), QStringLiteral(": Invalid form object"),
                     QStringLiteral(": Form not in managed list")};
    f.SetErrorTexts({{0, "No error"}, {1, "Invalid or nil form"}, {2, "Invalid property"}, {3, "Invalid value"},
                     {4, "Form creation failed"}, {5, "Invalid callback function"}});
    f.UnknownWithCode = true;
    f.FreeResult = 1;
    // The key events come from TFormKeyFilter and the resize event from the
    // window's model, so no frame path raises them (TEventId::Other).
    f.Events = {
        {"show"},
        {"hide"},
        {"close", TEventId::Other, "v", TEventResult::Value},
        {"closequery", TEventId::Other, "", TEventResult::Value},
        {"activate"},
        {"deactivate"},
        {"resize", TEventId::Other, "WH"},
        {"paint", TEventId::Paint, "P"},
        {"keydown", TEventId::Other, "kcs"},
        {"keyup", TEventId::Other, "kcs"},
        {"focuschanged"},
    };
    f.Input.ShiftLetters = "SCAM";
    f.ReportWord = QStringLiteral("Form");
    f.ReportThreeLines = true;
    return true;
  }();
  (void)ready;
  return f;
}

// A depth and not a flag, because the scopes nest: ApplyFlags calls ApplyGeometry, which calls
// ApplySizeLimits. The outermost one ends the quiet time.
struct TApplyingScope {
  int& n;
  explicit TApplyingScope(int& depth) : n(depth) { ++n; }
  ~TApplyingScope() { --n; }
};

TBasForm* FormOfWidget(const QWidget* w) {
  TGuiObject* o = TGuiObject::OfWidget(w);
  return o && o->Kind() && o->Kind()->IsA(kFormKind) ? static_cast<TBasForm*>(o) : nullptr;
}

QSize ScreenSize() {
  const QScreen* s = QGuiApplication::primaryScreen();
  return s ? s->size() : QSize();
}

}  // namespace

namespace {

// Windows shown modally, innermost last.
QList<THandle>& ModalStack() {
  static auto* stack = new QList<THandle>;
  return *stack;
}

bool IsUserInput(const QEvent* e) {
  switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Close:
      // Spontaneous events come from the window system. A close() called by the program is not
      // one, so a program can still close a window that a modal one blocks.
      return e->spontaneous() || e == WaitedInput();
    default:
      return false;
  }
}

// While a window is modal, the user's input to the program's other windows
// is dropped. The environment's own windows stay usable, so the stop key
// and closing the main window still end a program that waits.
bool BlockedByModal(QWidget* target) {
  if (ModalStack().isEmpty()) return false;
  const TGuiObject* window = TGuiObject::OfWidget(target->window());
  if (!window || !window->Kind() || !window->Kind()->IsA(kWindowKind)) return false;
  // Only the innermost modal window takes input: if A shows B and B shows C, input to A and B is
  // dropped. Once C is freed its handle resolves to null and blocks nothing.
  const THandleObject* modal = THandleTable::ResolveAny(ModalStack().last());
  return modal && modal != window;
}

}  // namespace

// Input of the program's windows that the application sees first: input to
// windows a modal window blocks, and key events, which reach the window's
// key functions before the focused control sees them.
class TFormInputFilter : public QObject {
public:
  using QObject::QObject;

  static void Install() {
    static bool installed = false;
    // Each form calls this, but one filter serves them all. Without an application `installed`
    // stays false, so a later form tries again.
    if (installed || !QCoreApplication::instance()) return;
    installed = true;
    QCoreApplication::instance()->installEventFilter(new TFormInputFilter(QCoreApplication::instance()));
  }

protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (!watched->isWidgetType() || !IsUserInput(e)) return false;
    try {
      auto* w = static_cast<QWidget*>(watched);
      if (BlockedByModal(w)) {
        // A close event starts out accepted; if it were only swallowed, Qt would still hide the
        // window.
        if (e->type() == QEvent::Close) e->ignore();
        return true;
      }
      if (e->type() != QEvent::KeyPress && e->type() != QEvent::KeyRelease) return false;
      QWidget* top = w->window();
      TBasForm* form = FormOfWidget(top);
      if (!form) return false;
      // Unhandled keys travel from the focused widget up to the window:
      // only the first delivery counts.
      QWidget* first = QApplication::focusWidget();
      // With the focus nowhere or in another window, the window itself counts as the first
      // receiver.
      if (!first || first->window() != top) first = top;
      if (w != first) return false;
      // True, which drops the key, only when the key function freed the window and there is nobody
      // left to receive it.
      return form->KeyEvent(e);
    } catch (...) {
      return false;
    }
  }
};

// ------------------------------------------------------------------ TBasForm

TBasForm::TBasForm(const QString& caption, int width, int height) : TGuiWindow(FormFamily()) {
  TFormInputFilter::Install();
  QWidget* w = Widget();
  // Closing a program's window never ends the application.
  w->setAttribute(Qt::WA_QuitOnClose, false);
  SetCaption(caption);
  ApplyFlags();
  FWidth = ClampSide(width, 0, 0);
  FHeight = ClampSide(height, 0, 0);
  // No move, so the first show can still leave the place to the window manager.
  ApplyGeometry(false);
  if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) {
    // With w as context the connection ends with the widget. The form is looked up at each change
    // instead of captured, so a form that is gone is not called.
    QObject::connect(app, &QApplication::focusChanged, w, [w](QWidget* old, QWidget* now) {
      if (!(old && old->window() == w) && !(now && now->window() == w)) return;
      try {
        if (TBasForm* form = FormOfWidget(w)) form->Fire(evFocusChanged);
      } catch (...) {
      }
    });
  }
}

// FCaption keeps the program's text, so reading the caption gives back what was set, whatever
// ShownText makes of it for the title.
void TBasForm::SetCaption(const QString& text) {
  FCaption = text;
  W().setWindowTitle(ShownText(text));
}
bool TBasForm::Visible() const { return W().isVisible(); }
bool TBasForm::Active() const { return W().isActiveWindow(); }

// A max of 0 or less is no limit. The maximum is applied after the minimum and so wins: with min
// 500 and max 300, every width becomes 300.
int TBasForm::ClampSide(int v, int min, int max) const {
  v = std::max(v, min);
  if (max > 0) v = std::min(v, max);
  return std::clamp(v, 0, kMaxSide);
}

// While the window is hidden or has no native window, the last known frame stands in. Margins of 4
// on left, right and bottom and 30 on top give 8 by 34.
QSize TBasForm::Decorations() const {
  const QWindow* h = W().windowHandle();
  if (!h || !W().isVisible()) return FAppliedDecorations;
  const QMargins m = h->frameMargins();
  return {std::max(0, m.left() + m.right()), std::max(0, m.top() + m.bottom())};
}

// An outer size of 640 by 480 with a frame of 8 by 34 leaves 632 by 446; a frame larger than the
// window leaves 0.
QSizeF TBasForm::ClientSize() const {
  return QSizeF(std::max(0, FWidth - FAppliedDecorations.width()),
                std::max(0, FHeight - FAppliedDecorations.height()));
}

void TBasForm::ApplySizeLimits() {
  TApplyingScope applying(FApplying);
  const QSize d = FAppliedDecorations;
  const QSize client = ClientSize().toSize();
  // A limit of the whole window less the frame, in 64 bits: a limit may be
  // any 32-bit number.
  const auto inner = [](int limit, int frame) {
    return int(std::clamp<std::int64_t>(std::int64_t(limit) - frame, 0, kMaxSide));
  };
  int minW = inner(FConstraints[cMinWidth], d.width());
  int minH = inner(FConstraints[cMinHeight], d.height());
  // A maximum that is not set must not pass through inner, which would turn 0 into a limit of 0.
  int maxW = FConstraints[cMaxWidth] > 0 ? inner(FConstraints[cMaxWidth], d.width()) : kMaxSide;
  int maxH = FConstraints[cMaxHeight] > 0 ? inner(FConstraints[cMaxHeight], d.height()) : kMaxSide;
  if (FBorderStyle == bsSingle || FBorderStyle == bsToolWindow) {
    // A fixed border: the user cannot resize, the program still can.
    minW = maxW = client.width();
    minH = maxH = client.height();
  }
  W().setMinimumSize(std::min(minW, maxW), std::min(minH, maxH));
  W().setMaximumSize(maxW, maxH);
}

void TBasForm::ApplyGeometry(bool move) {
  TApplyingScope applying(FApplying);
  QWidget& w = W();
  // The limits come first: Qt cuts a resize to the current ones, and a fixed border has minimum
  // and maximum at the old size.
  ApplySizeLimits();
  // An unasked move would take the placing from the window manager. The model keeps the full
  // number, only the call is clamped.
  if (move) w.move(std::clamp(FLeft, -kMaxCoord, kMaxCoord), std::clamp(FTop, -kMaxCoord, kMaxCoord));
  w.resize(ClientSize().toSize());
}

void TBasForm::SetBounds(int left, int top, int width, int height) {
  // Tells Show that the program chose the place, so FPosition does not override it.
  FPlaced = true;
  SetGeometry(left, top, width, height);
}

void TBasForm::SetGeometry(int left, int top, int width, int height) {
  width = ClampSide(width, FConstraints[cMinWidth], FConstraints[cMaxWidth]);
  height = ClampSide(height, FConstraints[cMinHeight], FConstraints[cMaxHeight]);
  const bool moved = left != FLeft || top != FTop;
  const bool sized = width != FWidth || height != FHeight;
  const QSizeF oldClient = ClientSize();
  FLeft = left;
  FTop = top;
  FWidth = width;
  FHeight = height;
  ApplyGeometry(moved);
  // Last, because the resize function may free the window. A pure move raises no resize.
  if (sized) SizeChanged(oldClient);
}

// Children are realigned from the old client size before the event, so the resize function finds
// them in place. The event carries the outer size; keep holds the object until both are done.
void TBasForm::SizeChanged(QSizeF oldClient) {
  TEventScope keep(this);
  Realign(float(oldClient.width()), float(oldClient.height()));
  TInputInfo in;
  in.Width = FWidth;
  in.Height = FHeight;
  Fire(evResize, in);
}

// A 640 by 480 window on a 1920 by 1080 area goes to 640, 300. A window larger than the area
// starts left of it or above it.
void TBasForm::CenterOn(const QRect& area) {
  const int left = area.x() + (area.width() - FWidth) / 2;
  const int top = area.y() + (area.height() - FHeight) / 2;
  FLeft = left;
  FTop = top;
  ApplyGeometry(true);
}

void TBasForm::Center() {
  const QSize s = ScreenSize();
  FPlaced = true;
  CenterOn(QRect(QPoint(0, 0), s));
}

void TBasForm::Place() {
  QRect area;
  switch (FPosition) {
    case poDesigned:
    case poDefaultSizeOnly:
      ApplyGeometry(true);
      return;
    case poDefault:
    case poDefaultPosOnly:
      return;  // the window manager places it
    case poDesktopCenter:
      // The virtual geometry spans all the screens of the desktop, not just the primary one.
      if (const QScreen* s = QGuiApplication::primaryScreen()) area = s->virtualGeometry();
      break;
    case poMainFormCenter:
    case poOwnerFormCenter:
      // Over the environment's own window when there is one.
      for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible() && !TGuiObject::OfWidget(top) && top->windowType() == Qt::Window) {
          area = top->frameGeometry();
          break;
        }
      break;
    default:
      break;
  }
  // Reached with an empty area by the positions without a case of their own, and when no desktop
  // or environment window was found: the primary screen then counts.
  if (area.isEmpty()) area = QRect(QPoint(0, 0), ScreenSize());
  CenterOn(area);
}

// If the width is 300 and the new minimum 400, SetGeometry makes it 400 and raises resize; a size
// that already fits raises nothing.
void TBasForm::SetConstraint(TConstraint c, int v) {
  FConstraints[c] = v;
  ApplySizeLimits();
  SetGeometry(FLeft, FTop, FWidth, FHeight);  // the size obeys the new limits at once
}

void TBasForm::SetPosition(int v) {
  FPosition = v;
  // A visible window moves at once; a hidden one at its first show.
  if (FShown && W().isVisible() && v != poDefault && v != poDefaultPosOnly) Place();
}

// Full screen is kept beside the window state, so a maximised window that leaves full screen is
// maximised again.
void TBasForm::ApplyState() {
  Qt::WindowStates s;
  if (FWindowState == wsMinimized) s |= Qt::WindowMinimized;
  if (FWindowState == wsMaximized) s |= Qt::WindowMaximized;
  if (FFullScreen) s |= Qt::WindowFullScreen;
  if (W().windowState() != s) W().setWindowState(s);
}

void TBasForm::SetWindowState(int v) {
  FWindowState = v;
  ApplyState();
}

void TBasForm::SetFullScreen(bool v) {
  FFullScreen = v;
  ApplyState();
}

void TBasForm::ApplyFlags() {
  QWidget& w = W();
  const bool tool = FBorderStyle == bsToolWindow || FBorderStyle == bsSizeToolWin || FFormStyle == fsPopup;
  Qt::WindowFlags f = tool ? Qt::Tool : Qt::Window;
  // A transparent window shows no frame, as a popup and a border of none.
  if (FBorderStyle == bsNone || FFormStyle == fsPopup || FTransparency) f |= Qt::FramelessWindowHint;
  if (FFormStyle == fsStayOnTop) f |= Qt::WindowStaysOnTopHint;
  // Setting flags hides the window and makes a new native one, so equal flags must leave it alone.
  if (f == w.windowFlags() && w.testAttribute(Qt::WA_TranslucentBackground) == FTransparency) return;
  TApplyingScope applying(FApplying);
  const bool visible = w.isVisible();
  w.setAttribute(Qt::WA_TranslucentBackground, FTransparency);
  // Qt turns this attribute on together with the translucent background but does not turn it off
  // with it.
  if (!FTransparency) w.setAttribute(Qt::WA_NoSystemBackground, false);
  // New flags make a new native window, hidden: it gets the model's
  // geometry and state again.
  w.setWindowFlags(f);
  ApplyGeometry(FShown || FPlaced);
  if (visible) {
    ApplyState();
    w.show();
  }
}

void TBasForm::SetBorderStyle(int v) {
  FBorderStyle = v;
  ApplyFlags();
  // ApplyFlags returns early when only the sizing differs: bsToolWindow and bsSizeToolWin give the
  // same Qt flags, yet one is fixed and the other is not.
  ApplySizeLimits();
}

void TBasForm::SetFormStyle(int v) {
  FFormStyle = v;
  ApplyFlags();
}

void TBasForm::SetTransparency(bool v) {
  FTransparency = v;
  ApplyFlags();
  W().update();
}

void TBasForm::SetFill(TAlphaColor c) {
  FFill = c;
  FFillSet = true;
  W().update();
}

void TBasForm::Show() {
  // Placing happens at the first show only; later shows keep where the user left the window.
  if (!FShown) {
    FShown = true;
    // A window the program placed stays where it was put.
    if (FPlaced) ApplyGeometry(true);
    else Place();
  }
  ApplyState();
  W().show();
  Reframe();  // where the platform frames the window as it shows it
}

void TBasForm::Hide() { W().hide(); }

void TBasForm::Activate() {
  W().raise();
  W().activateWindow();
}

int TBasForm::ShowModal() {
  TEventScope keep(this);  // freed meanwhile, it goes when this returns
  // The handle, unlike a pointer, tells in the loop below whether the window has been freed.
  const THandle self = Handle();
  TBasicEngine* caller = FormFamily().Target.Engine;
  auto stopped = [caller] { return StopRequested() || (caller && caller->Machine().Ended()); };
  // A result left from an earlier run would end the loop at once.
  SetModalResult(0);
  ModalStack().append(self);
  // Takes the window off the stack on an exception too, and by its handle, so it need not be the
  // last one.
  struct TPop {
    THandle h;
    ~TPop() { ModalStack().removeOne(h); }
  } pop{self};
  Show();
  ++FModalDepth;
  // Counted after Show and compared in the loop, so a close ends it even when the window is
  // minimised instead of hidden.
  const int closes = FCloseCount;
  const TUserWait waiting;  // the program's keys stay its own meanwhile
  // Ends when the window closes, hides or goes, when a modal result is
  // set, or when the program is asked to stop.
  while (THandleTable::ResolveAny(self) && W().isVisible() && ModalResult() == 0 && FCloseCount == closes && !stopped())
    BasicUI().HandleMessage();
  --FModalDepth;
  // A result set by the program or a stop request leaves the window showing, so it is hidden here.
  if (THandleTable::ResolveAny(self) && (ModalResult() != 0 || stopped())) Hide();
  return ModalResult();
}

// A modal window closed without a result returns mrCancel; a result the close function set stays.
void TBasForm::NoteClosed() {
  ++FCloseCount;
  if (FModalDepth > 0 && ModalResult() == 0) SetModalResult(mrCancel);
}

// Answers true when Qt shall go on and hide the window, false when the close is refused or already
// dealt with here.
bool TBasForm::CloseRequested() {
  TEventScope keep(this);  // a function that frees the window: it goes when this returns
  if (!EventName(evCloseQuery).isEmpty()) {
    // AllowClose is the answer only when a function is named but did not run.
    bool canClose = AllowClose;
    const TFireResult r = Fire(evCloseQuery);
    if (!r.Alive) return false;
    if (r.Ran) canClose = r.Value.n != 0;
    if (!canClose) return false;
  }
  // Without a close function the window hides.
  int action = caHide;
  if (!EventName(evClose).isEmpty()) {
    action = CloseAction;
    TInputInfo in;
    in.Values = {TAsmData::Number(action)};
    const TFireResult r = Fire(evClose, in);
    if (!r.Alive) return false;
    // The fraction is cut and the rest wraps at 4: 2.9 gives 2 and 6 gives 2. A negative value
    // keeps CloseAction.
    if (r.Ran && r.Value.n >= 0) action = int(gui::ToInt64(r.Value.n, TIntRule::Trunc) % 4);
  }
  switch (action) {
    case caHide:
      NoteClosed();
      return true;  // Qt hides it
    case caFree:
      NoteClosed();
      FreeGuiObject(this);
      return false;
    case caMinimize:
      NoteClosed();
      SetWindowState(wsMinimized);
      return false;
    // Any other action leaves the window open and counts as no close.
    default:
      return false;
  }
}

bool TBasForm::KeyEvent(QEvent* e) {
  const TInputInfo in = TGuiBridge::KeyInput(static_cast<QKeyEvent*>(e));
  return !Fire(e->type() == QEvent::KeyPress ? evKeyDown : evKeyUp, in).Alive;
}

// A 640 by 480 window shown without a known frame gets one of 8 by 34: the outer size stays and
// the client shrinks to 632 by 446, with no resize event.
bool TBasForm::Reframe() {
  const QSize d = Decorations();
  if (d == FAppliedDecorations) return false;
  const QSizeF oldClient = ClientSize();
  // Tells a new frame from a resize: the widget still has the client size worked out with the old
  // frame. It must be asked before FAppliedDecorations changes.
  const bool framed = W().size() == oldClient.toSize();
  FAppliedDecorations = d;
  if (!framed) return false;
  // The window manager framed the window: the outer size stays, the client
  // area gives way.
  ApplyGeometry(false);
  TEventScope keep(this);
  Realign(float(oldClient.width()), float(oldClient.height()));
  return true;
}

void TBasForm::WindowResized(QSize) {
  if (FApplying) return;
  const QSizeF oldClient = ClientSize();
  if (Reframe()) return;
  // Resized by the user or the window system (maximised, restored).
  const QSize s = W().size(), d = FAppliedDecorations;
  // The widget measures the client, the model the outer size: 792 by 566 with a frame of 8 by 34
  // is recorded as 800 by 600.
  const int width = s.width() + d.width(), height = s.height() + d.height();
  if (width == FWidth && height == FHeight) return;
  FWidth = width;
  FHeight = height;
  SizeChanged(oldClient);
}

bool TBasForm::FilterEvent(QEvent* e) {
  switch (e->type()) {
    case QEvent::Show:
    case QEvent::Hide:
      // Spontaneous ones come with minimising and restoring; new window
      // flags hide and show the window while the model is applied.
      if (!e->spontaneous() && !FApplying) Fire(e->type() == QEvent::Show ? evShow : evHide);
      return false;
    case QEvent::WindowActivate:
      Fire(evActivate);
      return false;
    case QEvent::WindowDeactivate:
      Fire(evDeactivate);
      return false;
    case QEvent::Move:
      if (!FApplying && e->spontaneous() && W().isVisible()) {
        // x() and y() include the frame, as move() does, so the model can apply them again
        // unchanged.
        FLeft = W().x();
        FTop = W().y();
        Reframe();
      }
      return false;
    case QEvent::WindowStateChange: {
      const Qt::WindowStates s = W().windowState();
      FFullScreen = s.testFlag(Qt::WindowFullScreen);
      // Minimised is asked first because a minimised window can be maximised as well.
      FWindowState = s.testFlag(Qt::WindowMinimized)   ? wsMinimized
                     : s.testFlag(Qt::WindowMaximized) ? wsMaximized
                                                       : wsNormal;
      return false;
    }
    case QEvent::Paint:
      if (FFillSet) {
        // The fill is drawn before the paint function and the children.
        QColor c = QColor::fromRgba(FFill);
        // Local to this block, so it has ended before the paint function draws; Qt allows one
        // painter on a widget at a time.
        QPainter p(&W());
        if (FTransparency) {
          // Replaces the pixels instead of blending with them, so the fill's own alpha reaches the
          // window.
          p.setCompositionMode(QPainter::CompositionMode_Source);
        } else if (c.alpha() < 255) {
          // An opaque window shows the fill over its usual background.
          p.fillRect(static_cast<QPaintEvent*>(e)->rect(), W().palette().color(QPalette::Window));
        }
        p.fillRect(static_cast<QPaintEvent*>(e)->rect(), c);
      }
      return false;
    default:
      return false;
  }
}

// -------------------------------------------------------------- built-ins

namespace {

using F = TBasForm;

template <class V>
using TFormProp = TGuiProp<F, V>;

// "<name>@#" and "<name>#@#n" over an ordinal; values outside 0..max are
// ignored without an error.
void OrdinalProp(TGuiRegistrar& r, const QString& name, int (*get)(F&), void (*set)(F&, int), int max) {
  r.Get<F>(name + QStringLiteral("@#"), get);
  r.Set<F>(name + QStringLiteral("#@#n"), [set, max](F& f, TGuiCall& c) {
    const int v = c.Int(1);
    if (v >= 0 && v <= max) set(f, v);
  });
}

// The initial value is the answer when there is no screen or the query throws, so the scale falls
// back to 1 and the sizes to 0.
TAsmData ScreenQuery(double initial, double (*query)(const QScreen&)) {
  double result = initial;
  try {
    if (const QScreen* s = QGuiApplication::primaryScreen()) result = query(*s);
  } catch (...) {
  }
  return TAsmData::Number(result);
}

double OrientationNumber(const QScreen& s) {
  switch (s.orientation()) {
    case Qt::LandscapeOrientation: return 1;
    case Qt::InvertedPortraitOrientation: return 2;
    case Qt::InvertedLandscapeOrientation: return 3;
    default: return 0;
  }
}

void Creators(TGuiRegistrar& r) {
  const QString caption = QStringLiteral("TovikBasic Form");
  r.TopCreator(QStringLiteral("#@"), [caption](TGuiCall&) { return new F(caption, 640, 480); });
  r.TopCreator(QStringLiteral("#@$"), [](TGuiCall& c) { return new F(c.Text(0), 640, 480); });
  r.TopCreator(QStringLiteral("#@$nn"), [](TGuiCall& c) { return new F(c.Text(0), c.Int(1), c.Int(2)); });
}

void ShowingAndClosing(TGuiRegistrar& r) {
  r.Act<F>(QStringLiteral("_close@#"), [](F& f, TGuiCall&) {
    f.Widget()->close();  // the close box's path: close query, close function, action
    // 1 also when the close query refused: it says the request was made.
    return TAsmData::Number(1);
  });
  r.Act<F>(QStringLiteral("_show@#"), [](F& f, TGuiCall&) {
    f.Show();
    return TAsmData::Number(1);
  });
  r.Act<F>(QStringLiteral("_showmodal@#"), [](F& f, TGuiCall& c) {
    int result = 0;
    RunRecorded(c, 1, [&] { result = f.ShowModal(); });
    return TAsmData::Number(result);
  });
  r.Set<F>(QStringLiteral("_showex#@#$"), [](F& f, TGuiCall& c) {
    if (RunRecorded(c, 1, [&] {
          // Set before the show, so a window closed at once already has its close function.
          f.SetEventName(evClose, c.Text(1));
          f.Show();
        }))
      c.Fam.ClearError();
  });
  r.Act<F>(QStringLiteral("_hide@#"), [](F& f, TGuiCall&) {
    f.Hide();
    return TAsmData::Number(1);
  });
}

// Shared by the keys in Geometry and the animation properties in RegisterFormLib, so both move the
// window through the same setters.
const TFormProp<int> kLeft{[](F& f) { return f.Left(); }, [](F& f, int v) { f.SetLeft(v); }};
const TFormProp<int> kTop{[](F& f) { return f.Top(); }, [](F& f, int v) { f.SetTop(v); }};
const TFormProp<int> kWidth{[](F& f) { return f.Width(); }, [](F& f, int v) { f.SetWidth(v); }};
const TFormProp<int> kHeight{[](F& f) { return f.Height(); }, [](F& f, int v) { f.SetHeight(v); }};

void Geometry(TGuiRegistrar& r) {
  r.Prop(QStringLiteral("_left"), kLeft);
  r.Prop(QStringLiteral("_top"), kTop);
  r.Prop(QStringLiteral("_width"), kWidth);
  r.Prop(QStringLiteral("_height"), kHeight);
  r.Set<F>(QStringLiteral("_bounds#@#nnnn"),
           [](F& f, TGuiCall& c) { f.SetBounds(c.Int(1), c.Int(2), c.Int(3), c.Int(4)); });
  r.Set<F>(QStringLiteral("_size#@#nn"), [](F& f, TGuiCall& c) {
    f.SetWidth(c.Int(1));
    f.SetHeight(c.Int(2));
  });
  r.Set<F>(QStringLiteral("_move#@#nn"), [](F& f, TGuiCall& c) {
    f.SetLeft(c.Int(1));
    f.SetTop(c.Int(2));
  });
  r.Set<F>(QStringLiteral("_center#@#"), [](F& f, TGuiCall&) { f.Center(); });
}

void Constraints(TGuiRegistrar& r) {
  const std::pair<const char*, F::TConstraint> rows[] = {
      {"_minwidth", F::cMinWidth}, {"_minheight", F::cMinHeight},
      {"_maxwidth", F::cMaxWidth}, {"_maxheight", F::cMaxHeight}};
  for (const auto& [name, which] : rows) {
    // A lambda cannot capture a structured binding in C++17, hence the copy.
    const F::TConstraint k = which;
    r.Get<F>(QLatin1String(name) + QStringLiteral("@#"), [k](F& f) { return f.Constraint(k); });
    r.Set<F>(QLatin1String(name) + QStringLiteral("#@#n"), [k](F& f, TGuiCall& c) { f.SetConstraint(k, c.Int(1)); });
  }
  r.Set<F>(QStringLiteral("_constraints#@#nnnn"), [](F& f, TGuiCall& c) {
    // Argument i + 1 goes to constraint i, and each one takes effect before the next is read.
    for (int i = 0; i < 4; ++i) f.SetConstraint(F::TConstraint(i), c.Int(std::size_t(i) + 1));
  });
}

void Looks(TGuiRegistrar& r) {
  OrdinalProp(r, QStringLiteral("_position"), [](F& f) { return f.Position(); },
              [](F& f, int v) { f.SetPosition(v); }, 7);
  OrdinalProp(r, QStringLiteral("_windowstate"), [](F& f) { return f.WindowState(); },
              [](F& f, int v) { f.SetWindowState(v); }, 2);
  r.Set<F>(QStringLiteral("_maximize#@#"), [](F& f, TGuiCall&) { f.SetWindowState(F::wsMaximized); });
  r.Set<F>(QStringLiteral("_minimize#@#"), [](F& f, TGuiCall&) { f.SetWindowState(F::wsMinimized); });
  r.Set<F>(QStringLiteral("_restore#@#"), [](F& f, TGuiCall&) { f.SetWindowState(F::wsNormal); });
  OrdinalProp(r, QStringLiteral("_borderstyle"), [](F& f) { return f.BorderStyle(); },
              [](F& f, int v) { f.SetBorderStyle(v); }, 4);
  r.Prop(QStringLiteral("_fullscreen"),
         TFormProp<bool>{[](F& f) { return f.FullScreen(); }, [](F& f, bool v) { f.SetFullScreen(v); }});
  r.Prop(QStringLiteral("_stayontop"), TFormProp<bool>{[](F& f) { return f.FormStyle() == F::fsStayOnTop; },
                                                        [](F& f, bool v) {
                                                          // This shares FFormStyle with _formstyle, so
                                                          // switching it off also ends a popup style.
                                                          f.SetFormStyle(v ? F::fsStayOnTop : F::fsNormal);
                                                        }});
  r.Prop(QStringLiteral("_showfullscreenicon"), TFormProp<bool>{[](F& f) { return f.ShowFullScreenIcon(); },
                                                                 [](F& f, bool v) { f.SetShowFullScreenIcon(v); }});
  r.Get<F>(QStringLiteral("_fill$@#"), [](F& f) { return TUtils::AlphaColorToStr(f.Fill()); });
  r.Set<F>(QStringLiteral("_fill#@#$"), [](F& f, TGuiCall& c) { f.SetFill(TUtils::ColorToAlphaColor(c.Text(1))); });
  r.Prop(QStringLiteral("_transparency"),
         TFormProp<bool>{[](F& f) { return f.Transparency(); }, [](F& f, bool v) { f.SetTransparency(v); }});
}

void Actions(TGuiRegistrar& r) {
  r.Get<F>(QStringLiteral("_active@#"), [](F& f) { return f.Active(); });
  r.Set<F>(QStringLiteral("_bringtofront#@#"), [](F& f, TGuiCall&) { f.Widget()->raise(); });
  r.Set<F>(QStringLiteral("_sendtoback#@#"), [](F& f, TGuiCall&) { f.Widget()->lower(); });
  r.Set<F>(QStringLiteral("_setfocus#@#"), [](F& f, TGuiCall&) { f.Activate(); });
  OrdinalProp(r, QStringLiteral("_closeaction"), [](F& f) { return f.CloseAction; },
              [](F& f, int v) { f.CloseAction = v; }, 3);
  r.Prop(QStringLiteral("_allowclose"),
         TFormProp<bool>{[](F& f) { return f.AllowClose; }, [](F& f, bool v) { f.AllowClose = v; }});
  r.Prop(QStringLiteral("_modalresult"),
         TFormProp<int>{[](F& f) { return f.ModalResult(); }, [](F& f, int v) { f.SetModalResult(v); }});
  r.Get<F>(QStringLiteral("_clientwidth@#"), [](F& f) { return int(f.ClientSize().width()); });
  r.Get<F>(QStringLiteral("_clientheight@#"), [](F& f) { return int(f.ClientSize().height()); });
  gui::Invalidate(r);
  r.Get<F>(QStringLiteral("_handle@#"), [](F&) { return 0; });
}

void Screens(TGuiRegistrar& r) {
  r.Raw(QStringLiteral("_screenwidth@"),
        [](TGuiCall&) { return ScreenQuery(0, [](const QScreen& s) { return double(s.size().width()); }); });
  r.Raw(QStringLiteral("_screenheight@"),
        [](TGuiCall&) { return ScreenQuery(0, [](const QScreen& s) { return double(s.size().height()); }); });
  // Screen sizes are in device-independent pixels: 1920 at a scale of 2 is 3840 physical ones.
  r.Raw(QStringLiteral("_screenscale@"),
        [](TGuiCall&) { return ScreenQuery(1, [](const QScreen& s) { return s.devicePixelRatio(); }); });
  r.Raw(QStringLiteral("_screenorientation@"), [](TGuiCall&) { return ScreenQuery(0, OrientationNumber); });
}

}  // namespace

void RegisterFormLib(TFunctionTable& table, TBasicEngine* engine, TLineList* console) {
  TGuiRegistrar r(table, FormFamily(), {engine, console});
  RegisterProperty(kFormKind, QStringLiteral("Fill.Color"),
                   TGuiProp<F, TAlphaColor>{[](F& f) { return f.Fill(); }, [](F& f, TAlphaColor c) { f.SetFill(c); }});
  // Integer animations move and size windows by these names.
  RegisterProperty(kFormKind, QStringLiteral("Left"), kLeft);
  RegisterProperty(kFormKind, QStringLiteral("Top"), kTop);
  RegisterProperty(kFormKind, QStringLiteral("Width"), kWidth);
  RegisterProperty(kFormKind, QStringLiteral("Height"), kHeight);
  r.ErrorBuiltins();
  Creators(r);
  r.Free();
  ShowingAndClosing(r);
  r.Prop(QStringLiteral("_visible"), TFormProp<bool>{[](F& f) { return f.Visible(); },
                                                      [](F& f, bool v) { v ? f.Show() : f.Hide(); }});
  r.Prop(QStringLiteral("_caption"),
         TFormProp<QString>{[](F& f) { return f.Caption(); }, [](F& f, QString v) { f.SetCaption(v); }});
  Geometry(r);
  Constraints(r);
  Looks(r);
  Actions(r);
  r.Events();
  r.ClearCallbacks();
  // Reads the left side only, so it does not tell when the four sides differ.
  r.Get<TGuiObject>(QStringLiteral("_padding@#"), [](TGuiObject& o) { return o.Padding().Left; });
  gui::Padding(r, QStringLiteral("_padding#@#n"));
  gui::Paddings(r, QStringLiteral("_paddings#@#nnnn"));
  r.Prop(QStringLiteral("_tag"), TFormProp<std::int64_t>{[](F& f) { return f.Tag; },
                                                          [](F& f, std::int64_t v) { f.Tag = v; }});
  OrdinalProp(r, QStringLiteral("_formstyle"), [](F& f) { return f.FormStyle(); },
              [](F& f, int v) { f.SetFormStyle(v); }, 2);
  Screens(r);
}
