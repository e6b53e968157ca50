#pragma once
// The objects of the GUI families. Every BASIC-visible GUI object is a
// TGuiObject: a handle, its family, the function names of its events, the
// engine it calls back, its parent and its ordered children. Visual objects
// own one QWidget; controls and shapes keep their geometry in a model of
// their own (TGuiControl), read back exactly as stored, and their widget
// follows the model; windows are top-level widgets (TGuiWindow).
//
// Lifetime: an object owns its children and frees them, last first, when it
// goes. Freed while one of its own events runs, it leaves the handle table
// at once and is deleted once that event has returned; its tree goes at
// once all the same (FreeDeferred): it falls silent and leaves its parent,
// and its children (and what a family keeps outside the tree, a list box's
// entries) are freed, so nothing inside it answers, fires or takes new
// children meanwhile. Its widget, when an event dispatch is still on the
// stack, is hidden and deleted by the event loop, so Qt never works on a
// deleted widget. The widgets of the children go with the widget of the
// object freed: Qt deletes a widget tree in one pass, while a child widget
// deleted alone searches its parent's list.

#include <QList>
#include <QPointF>
#include <QPointer>
#include <QSizeF>
#include <QString>
#include <QTransform>
#include <QVector>
#include <QWidget>
#include <deque>
#include <functional>
#include <memory>

#include "core/errors.h"
#include "core/eventbridge.h"
#include "core/handles.h"
#include "lib/gui/frame/align.h"
#include "lib/gui/frame/events.h"
#include "lib/gui/frame/placedlist.h"

class QPainter;
class TGuiFamily;
class TGuiBridge;

struct TFireResult {
  bool Ran = false;    // the function was called and returned
  bool Alive = true;   // the object still lives after the call
  TAsmData Value;      // its result; zero when it did not run
};

enum class TDragMode : std::uint8_t { Manual = 0, Automatic = 1 };

// The main thread's stack cannot paint the objects asked for (see
// TGuiObject::CheckStackRoom).
class EStackRoom : public EBasicError {
public:
  using EBasicError::EBasicError;
};

class TGuiObject : public THandleObject {
public:
  explicit TGuiObject(TGuiFamily& family);
  ~TGuiObject() override;

  TGuiFamily& Family() const { return *FFamily; }
  // The engine and console this object calls back; copied from the family
  // when the object is made.
  TEventTarget Target;

  // ---- events: one function name per event of the family, in its order ----
  const QString& EventName(int index) const;
  void SetEventName(int index, const QString& name);
  // Every event name emptied, in the family's order.
  void ClearEventNames();
  bool IsHooked(TEventId id) const;
  // Calls the event's function when its name is set: the key is the name
  // lowered and the event's letters; the cells come from its recipe.
  TFireResult Fire(int index, const TInputInfo& in = {});
  TFireResult Fire(TEventId id, const TInputInfo& in = {});
  // How a failed event function of this object shows on the console: the
  // family's form, unless a family with two kinds of object words its
  // second kind's reports itself.
  virtual TEventReport EventReport(bool withResult) const;
  // The engine is about to go (RUN, NEW, closing): the object calls it no
  // more. Objects that run by themselves (media players) stop here as well.
  virtual void ForgetEngine() { Target = TEventTarget{}; }
  // From now on no event reaches BASIC (set when the object is being freed).
  void Silence() { FSilenced = true; }
  bool Silenced() const { return FSilenced; }

  // ---- the tree ----
  TGuiObject* Parent() const { return FParent; }
  const QList<TGuiObject*>& Children() const { return FChildren; }
  // Moves the object, with everything inside it, to the end of `parent`'s
  // children (nullptr: no parent). A move into itself or the parent it has
  // changes nothing; a move into one of its descendants throws.
  void SetParent(TGuiObject* parent);
  // Whether `other` lies inside this object, through parents and holders.
  bool IsAncestorOf(const TGuiObject* other) const;
  // The object this one lives in: its parent, or the object that keeps it
  // outside the tree (a list box keeps its entries so).
  virtual TGuiObject* Holder() const { return FParent; }
  void BringToFront();
  void SendToBack();

  // ---- as a container ----
  QWidget* Widget() const { return FWidget; }
  // Where the widgets of children go; nullptr when the object holds none.
  virtual QWidget* ContentWidget() const { return FWidget; }
  // The size children are aligned in.
  virtual QSizeF ClientSize() const { return {}; }
  const TBoundsF& Padding() const { return FPadding; }
  void SetPadding(const TBoundsF& padding);
  // Runs the align engine over the children; `oldW`/`oldH` are this
  // object's client size before a resize (for Scale).
  void Realign(float oldW, float oldH);
  void Realign();
  // A child came or went, or a child control moved, resized, was shown or
  // hidden or got new margins: for content that follows its children.
  virtual void ChildrenChanged() {}
  // Entries the platform keeps before the children (a panel's style object
  // once its style is applied): child counts and indices include them, but
  // they are no BASIC objects, so their handles never resolve.
  virtual int PlatformChildCount() const { return 0; }
  virtual THandle PlatformChild(int index) const {
    (void)index;
    return 0;
  }

  // ---- hooks for families ----
  // Every event the bridge sees on the widget, before the common handling;
  // true consumes it.
  virtual bool FilterEvent(QEvent* event) {
    (void)event;
    return false;
  }
  // Whether mouse input reaches this object now (hit test, enabled).
  virtual bool TakesMouse() const { return true; }
  // States the input adapter keeps; each change is reported through
  // StateChanged (properties.h) as "IsMouseOver" or "IsFocused".
  bool IsMouseOver() const { return FMouseOver; }
  bool IsFocused() const { return FFocused; }
  // Set by the input adapter; a family that decides itself when the mouse
  // is over it (shapes: over their figure) calls SetMouseOver. A change is
  // reported; false when a trigger's event function freed the object.
  bool SetMouseOver(bool over) { return SetState(FMouseOver, over, u"IsMouseOver"); }
  bool SetFocused(bool focused) { return SetState(FFocused, focused, u"IsFocused"); }
  // Whether a point in local coordinates lies on what the object draws
  // (shapes: their figure); a miss passes the input on to the parent.
  virtual bool HitsAt(QPointF local) const {
    (void)local;
    return true;
  }
  virtual TDragMode DragMode() const { return TDragMode::Manual; }
  // Maps a position in the widget to the object's local coordinates.
  virtual QPointF WidgetToLocal(QPointF p) const { return p; }
  // Maps local coordinates to the widget's pixels, as the object draws.
  virtual QTransform LocalToWidget() const { return {}; }
  // What the object draws in local coordinates: its size and the reach of
  // its stroke beyond it.
  virtual QRectF LocalBounds() const { return QRectF(QPointF(), ClientSize()); }
  // Where the object's local origin lies in its content widget (children's
  // widgets are placed from there); whole pixels, of any size.
  virtual QPointF ModelOrigin() const { return {}; }
  // The part of the content widget that children's widgets are kept within,
  // in its coordinates: what of it can show, with a margin. A control of any
  // size so gets a widget no bigger than its window, and what it draws
  // stays bounded; the model keeps what was set.
  virtual QRect ChildArea() const;
  // The child area moved or changed size: children cut by it, or reaching
  // past it now, get their widgets anew.
  void ChildAreaChanged();

  // ---- effects ----
  // The widget whose picture the object's effect children filter; nullptr
  // when the object draws nothing of its own (its effects are then kept but
  // draw nothing).
  virtual QWidget* EffectWidget() const { return nullptr; }
  // Applied after the effects.
  virtual float EffectOpacity() const { return 1; }
  // Installs, refreshes or drops the effect widget's one graphics effect;
  // call after an effect child or the opacity changed.
  void UpdateEffects();

  // Every live GUI object in creation order, for sweeps at an engine rebuild.
  static const QList<TGuiObject*>& AllObjects();
  // How many objects have a widget now, and how many may, and how deep
  // objects may lie inside each other: Qt paints overlapping sibling
  // widgets by recursion, a stack frame per sibling, and paints, shows and
  // deletes nested widgets by recursion, as the frame places and frees
  // nested objects, so the main thread's stack bounds both: siblings take
  // all but an eighth of it, up to what 200,000 of them need, and nesting
  // the rest.
  static qsizetype WidgetCount();
  static qsizetype MaxWidgetCount();
  static int MaxNesting();
  // Throws EStackRoom when `count` more objects with widgets, or a tree of
  // `height` levels put `depth` levels deep, would pass those bounds.
  static void CheckStackRoom(qsizetype count, int depth, int height);
  // Levels above this object (0 for one without a holder) and below it (0
  // for one without children with widgets); whether it takes a level itself.
  int Depth() const;
  int Height() const;
  bool TakesLevel() const;
  // The object whose main widget `w` is; nullptr for any other widget, and
  // once the object is gone.
  static TGuiObject* OfWidget(const QWidget* w);
  // The object whose input `w` carries: its main widget or an inner one.
  static TGuiObject* OfInputWidget(const QWidget* w);

protected:
  // Freed while one of its own events runs: silenced and off its parent,
  // its children freed now (FreeWithThis). A family that keeps objects
  // outside the tree frees them here too, then calls this.
  void FreeDeferred() override;
  // Frees `obj` (silenced, off the handle table, its own tree with it) while
  // this object waits for its event to return: code on the stack may still
  // hold `obj`, which is deleted with this object, or after its own event.
  void FreeWithThis(TGuiObject* obj);
  // Takes ownership of `w` and puts it into the parent's content widget.
  // `ownsInput`: the widget has no input behaviour of its own (containers,
  // painted objects), so handled mouse input stops at it. An object that
  // already has its parent may make `w` inside HostWidget(), which spares
  // Qt a reparenting.
  void SetWidget(QWidget* w, bool ownsInput);
  // Where this object's widget goes: the parent's content widget.
  QWidget* HostWidget() const { return FParent ? FParent->ContentWidget() : nullptr; }
  // Also feeds the input of a widget inside the main one (a viewport).
  void AddInputWidget(QWidget* inner);
  virtual void EventHooked(int index, bool hooked);
  // The widget was put into a new parent widget (or none).
  virtual void WidgetReparented() {}
  void RestackChildren();
  bool OwnsInput() const { return FOwnsInput; }

private:
  friend class TGuiBridge;
  friend class TGuiControl;
  friend void KeepDetached(TGuiObject* obj);
  friend void FreeAllForms();
  void DetachFromParent();
  // Frees the children, last first; `withThis`: as FreeWithThis does.
  void FreeChildren(bool withThis = false);
  bool SetState(bool& state, bool value, QStringView name);
  void PlaceWidget();
  void DisposeWidget();

  TGuiFamily* FFamily;
  qsizetype FPlace = -1;          // in the list of every object
  qsizetype FDetachedPlace = -1;  // in the list of objects outside any window
  using TEveryone = TPlacedList<TGuiObject, &TGuiObject::FPlace>;
  using TDetached = TPlacedList<TGuiObject, &TGuiObject::FDetachedPlace>;
  static TEveryone& Everyone();
  static TDetached& Detached();
  QVector<QString> FEventNames;
  bool FSilenced = false;
  bool FDying = false;
  bool FMouseOver = false, FFocused = false;
  bool FPressed = false;       // a left press began on this object
  bool FTabOrdersSet = false;  // a child was given its tab order
  bool FAligned = false;       // a control the align engine places in its parent
  bool FWidgetGoesWithParent = false;  // freed with its parent, inside whose widget it lies
  bool FOwnsInput = false;
  // How many children are aligned: without one, a child that comes or goes
  // realigns nothing, and controls freed one by one take linear time.
  int FAlignedChildren = 0;
  TGuiObject* FParent = nullptr;
  QList<TGuiObject*> FChildren;
  QPointer<QWidget> FWidget;  // Qt may delete it with a parent widget first
  const QWidget* FWidgetKey = nullptr;
  QList<const QWidget*> FInputWidgets;  // inner widgets whose input is this object's
  // What was freed with this object while its event ran, held until it goes.
  std::unique_ptr<std::deque<TEventScope>> FHeld;
  TBoundsF FPadding;
  unsigned FAlignPass = 0;  // counts the align passes begun over the children
};

// A control or shape: geometry, margins, align, flags and look in a model of
// its own, in single precision; the widget receives rounded geometry.
class TGuiControl : public TGuiObject {
public:
  explicit TGuiControl(TGuiFamily& family);

  float X() const { return FX; }
  float Y() const { return FY; }
  float Width() const { return FW; }
  float Height() const { return FH; }
  void SetX(float x) { SetBounds(x, FY, FW, FH); }
  void SetY(float y) { SetBounds(FX, y, FW, FH); }
  void SetWidth(float w) { SetBounds(FX, FY, w, FH); }
  void SetHeight(float h) { SetBounds(FX, FY, FW, h); }
  // One change of position and size: one resize event at most.
  void SetBounds(float x, float y, float w, float h);

  const TBoundsF& Margins() const { return FMargins; }
  void SetMargins(const TBoundsF& m);
  TAlignLayout Align() const { return FAlign; }
  void SetAlign(TAlignLayout a);

  bool Visible() const { return FVisible; }
  void SetVisible(bool v);
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool v);
  // Enabled itself and inside enabled containers: whether it draws as enabled.
  bool ShownEnabled() const;
  bool HitTest() const { return FHitTest; }
  void SetHitTest(bool v);
  float Opacity() const { return FOpacity; }
  void SetOpacity(float v);  // kept within 0..1
  bool ClipChildren() const { return FClipChildren; }
  void SetClipChildren(bool v);
  bool Locked() const { return FLocked; }
  void SetLocked(bool v) { FLocked = v; }
  std::int64_t Tag() const { return FTag; }
  void SetTag(std::int64_t v) { FTag = v; }
  // Place in the parent's tab chain: Tab moves through the siblings that take
  // focus in the order of these numbers, ties in child order. A control
  // put into a parent counts as the number of controls before it there
  // until the program gives it a number.
  std::int16_t TabOrder() const;
  void SetTabOrder(std::int16_t v);
  TDragMode DragMode() const override { return FDragMode; }
  void SetDragMode(TDragMode m) { FDragMode = m; }
  // Whether the control takes the keyboard focus: its widget's focus policy.
  bool CanFocus() const;
  void SetCanFocus(bool v);

  // Rotation in degrees about a centre given in fractions of the size, and
  // scale. Objects that paint themselves draw with them; native controls
  // only store them.
  float RotationAngle() const { return FRotation; }
  void SetRotationAngle(float degrees);
  QPointF RotationCenter() const { return FRotationCenter; }
  void SetRotationCenter(QPointF c);
  float ScaleX() const { return FScaleX; }
  float ScaleY() const { return FScaleY; }
  void SetScale(float sx, float sy);

  QSizeF ClientSize() const override { return {FW, FH}; }
  bool TakesMouse() const override { return FHitTest && FEnabled; }
  QPointF WidgetToLocal(QPointF p) const override;
  QTransform LocalToWidget() const override;
  QRectF LocalBounds() const override;
  QPointF ModelOrigin() const override;
  QRect ChildArea() const override;
  // Whether the widget shows only part of the control: the rest lies
  // outside what its parent can show.
  bool Cut() const { return FCut; }

  // Painted objects draw the model in local coordinates (0, 0 to width,
  // height); the painter already carries rotation and scale.
  virtual bool PaintsItself() const { return false; }
  // How far a painted object draws outside its bounds (a line's stroke on
  // a zero height): its widget grows by that much on every side.
  virtual qreal PaintOverflow() const { return 0; }
  virtual void PaintContent(QPainter& painter) { (void)painter; }
  // Asks for a repaint.
  void Invalidate();

  // Effects and opacity go through one graphics effect on the widget.
  QWidget* EffectWidget() const override { return Widget(); }
  float EffectOpacity() const override { return FOpacity; }

protected:
  // A widget never hidden on purpose may wait for its hidden parent to show
  // it, instead of being shown, and so polished, at once: for families
  // that do nothing when polished and make many widgets.
  virtual bool ShowsWithParent() const { return false; }
  // Called after the size changed: realigns the children and raises the
  // resize and resized events.
  virtual void SizeChanged(float oldW, float oldH);
  void WidgetReparented() override;
  // The widget follows the model (deferred while a paint runs), and a
  // painted widget repaints.
  void ApplyGeometry() { Place(true); }
  // As ApplyGeometry, at the next turn of the event loop: however often it
  // is asked for before then, the widget is placed and repainted once. A
  // control without a handle, which nothing could find later, is placed now
  // (unless a paint runs).
  void ApplyGeometryLater();

private:
  friend class TPaintedWidget;
  friend class TGuiObject;
  // The align engine's result: no realign of the parent. True when
  // anything changed.
  bool SetBoundsAligned(float x, float y, float w, float h);
  // Gives the widget the model's geometry cut to the parent's child area;
  // without `repaint`, a painted widget repaints only when it moved.
  void Place(bool repaint);
  QTransform PaintTransform() const;
  bool Transformed() const;
  void AlignParent();
  void TellParent();
  // Orders the Qt focus chain of `parent`'s focusable controls by tab order.
  static void ChainTabs(TGuiObject* parent);

  float FX = 0, FY = 0, FW = 0, FH = 0;
  TBoundsF FMargins;
  TAlignLayout FAlign = TAlignLayout::None;
  bool FVisible = true, FEnabled = true, FHitTest = true, FClipChildren = false, FLocked = false;
  float FOpacity = 1;
  std::int64_t FTag = 0;
  std::int16_t FTabOrder = 0;
  bool FTabOrderSet = false;  // else the place among the parent's controls
  TDragMode FDragMode = TDragMode::Manual;
  float FRotation = 0;
  QPointF FRotationCenter{0.5, 0.5};
  float FScaleX = 1, FScaleY = 1;
  // Where the widget's top left lies from the model's origin, rounded down
  // (painted objects), and how far of that is the cut.
  QPointF FPaintOffset, FCutShift;
  bool FCut = false;
  bool FPlacePending = false;  // on the list of controls placed later
};

// The widget of an object that paints itself: it draws the owner's model
// with rotation and scale, and nothing once the owner is gone.
class TPaintedWidget : public QWidget {
protected:
  void paintEvent(QPaintEvent* e) override;
};

// A window side is capped so that a stray value cannot ask the window system
// (or the offscreen backing store) for gigabytes; the widgets of controls
// are kept within their window's.
inline constexpr int kMaxWindowSide = 8192;

// A top-level window. Its client area holds the children; the windows are
// on the window list from creation to destruction.
class TGuiWindow : public TGuiObject {
public:
  explicit TGuiWindow(TGuiFamily& family);
  ~TGuiWindow() override;

  QSizeF ClientSize() const override;

  // A close request from the user or the program: true lets it close.
  virtual bool CloseRequested() { return true; }

  // The modal result: a button with a modal result sets it when clicked;
  // the window family ends a modal show once it is not 0.
  int ModalResult() const { return FModalResult; }
  virtual void SetModalResult(int result) { FModalResult = result; }

protected:
  friend class TWindowWidget;
  // The window's widget was resized (by the user or the program).
  virtual void WindowResized(QSize oldSize);

private:
  int FModalResult = 0;
};

// The widget of a TGuiWindow; it reaches nothing once the window is gone.
class TWindowWidget : public QWidget {
public:
  TWindowWidget();

protected:
  void closeEvent(QCloseEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

private:
  TGuiWindow* Owner() const;
};

// ---- lifetimes ----

// Live windows of BASIC programs, in creation order.
QList<TGuiWindow*>& WindowList();
// Objects that live outside any window (an animation made without a parent,
// a control moved out of its window): freed with the windows.
void KeepDetached(TGuiObject* obj);
// Frees every window, last made first, then every detached object; no close
// function runs. Any object that still lives afterwards forgets its engine
// (ForgetEngine), so nothing calls into an engine about to go. The host calls this at RUN,
// NEW and when the main window closes, before it frees the old engine.
void FreeAllForms();
// Frees one object as the families' free built-ins do: silenced, taken off
// its parent, deleted now or after its running event.
void FreeGuiObject(TGuiObject* obj);
// True while a GUI event function runs on the stack (widgets freed then are
// deleted by the event loop).
bool GuiDispatchActive();
// Raises a paint event: geometry set by its function waits for the paint's end.
TFireResult FireInPaint(TGuiObject* obj, int index, const TInputInfo& in);
// True while a widget of a GUI object paints.
bool GuiPaintActive();
// Something still to come: a visible window.
bool AnyWindowVisible();
// Families whose objects run on their own (animations, media players) tell
// whether one runs now, so a headless run waits for them after the program.
void AddGuiActivityProbe(std::function<bool()> running);
// A visible window, or a probe that reports something running.
bool GuiActivityPending();
