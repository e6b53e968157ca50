#include "lib/gui/frame/guiobject.h"

#include <QCloseEvent>
#include <QHash>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QTransform>
#include <algorithm>
#include <climits>
#include <cmath>

#include "core/errors.h"
#include "core/mainstack.h"
#include "core/names.h"
#include "core/registry.h"
#include "lib/gui/frame/bridge.h"
#include "lib/gui/frame/effectstack.h"
#include "lib/gui/frame/family.h"
#include "lib/gui/frame/kinds.h"
#include "lib/gui/frame/properties.h"

namespace {

// The objects of the main widgets, and of the inner widgets that carry an
// object's input (a scroll area's viewport).
QHash<const QWidget*, TGuiObject*>& WidgetOwners() {
  static auto* owners = new QHash<const QWidget*, TGuiObject*>;
  return *owners;
}

QHash<const QWidget*, TGuiObject*>& InputWidgets() {
  static auto* owners = new QHash<const QWidget*, TGuiObject*>;
  return *owners;
}

int gDispatchDepth = 0;
int gPaintDepth = 0;

struct TDepth {
  int& d;
  explicit TDepth(int& depth) : d(depth) { ++d; }
  ~TDepth() { --d; }
};

// Controls whose widget geometry waits for the next turn of the event loop
// (or the end of a paint).
QList<THandle>& PendingGeometry() {
  static auto* list = new QList<THandle>;
  return *list;
}

bool IsControl(const TGuiObject* o) { return o->Kind() && o->Kind()->IsA(kControlKind); }

// How far children's widgets may reach past what of their parent shows: a
// native control cut there draws its edge out of sight.
constexpr int kChildAreaMargin = 64;

// The child area of an object with nothing around it to bound it: as big as
// a window can be.
QRect LargestArea() {
  return QRect(-kChildAreaMargin, -kChildAreaMargin, kMaxWindowSide + 2 * kChildAreaMargin,
               kMaxWindowSide + 2 * kChildAreaMargin);
}

}  // namespace

bool GuiDispatchActive() { return gDispatchDepth > 0; }

TFireResult FireInPaint(TGuiObject* obj, int index, const TInputInfo& in) {
  TDepth depth(gPaintDepth);
  return obj->Fire(index, in);
}
bool GuiPaintActive() { return gPaintDepth > 0; }

// ---------------------------------------------------------------- TGuiObject

// Every live object in creation order.
TGuiObject::TEveryone& TGuiObject::Everyone() {
  static auto* all = new TEveryone;
  return *all;
}

// Objects outside any window, in the order they left one (or were made).
TGuiObject::TDetached& TGuiObject::Detached() {
  static auto* list = new TDetached;
  return *list;
}

TGuiObject::TGuiObject(TGuiFamily& family) : FFamily(&family) { Everyone().Add(this); }

TGuiObject::~TGuiObject() {
  FDying = true;
  FSilenced = true;
  // The tree freed while this object's event ran: last first, as freed.
  if (FHeld) {
    while (!FHeld->empty()) FHeld->pop_front();
    FHeld.reset();
  }
  FreeChildren();
  DetachFromParent();
  Detached().Remove(this);
  Everyone().Remove(this);
  DisposeWidget();
}

void TGuiObject::FreeDeferred() {
  // As if freed from any other event, but for the deletion of this object
  // and of the objects inside it, and of their widgets, which all wait for
  // the event to return: Qt may be inside a handler of this object's
  // widget, the children's widgets go with it, and code on the stack may
  // still hold the children.
  FSilenced = true;
  try {
    FreeChildren(true);
    DetachFromParent();
  } catch (...) {
  }
}

void TGuiObject::FreeWithThis(TGuiObject* obj) {
  if (!obj) return;
  try {
    if (!FHeld) FHeld = std::make_unique<std::deque<TEventScope>>();
    FHeld->emplace_back(obj);
  } catch (...) {
    // Not held: freed now.
  }
  obj->Silence();
  FreeHandleObject(obj);
}

void TGuiObject::FreeChildren(bool withThis) {
  const QWidget* mine = FWidget.data();
  FAlignedChildren = 0;
  while (!FChildren.isEmpty()) {
    TGuiObject* child = FChildren.takeLast();
    child->FParent = nullptr;
    // Qt deletes the child's widget with this one's, in one pass.
    const QWidget* theirs = child->FWidget.data();
    child->FWidgetGoesWithParent = mine && theirs && mine->isAncestorOf(theirs);
    try {
      if (withThis) FreeWithThis(child);
      else FreeHandleObject(child);  // waits when the child's own event runs
    } catch (...) {
    }
  }
}

const QList<TGuiObject*>& TGuiObject::AllObjects() { return Everyone().Items(); }

qsizetype TGuiObject::WidgetCount() { return WidgetOwners().size(); }

namespace {

#if defined(__SANITIZE_ADDRESS__)
#define TOVIK_STACK_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TOVIK_STACK_SANITIZED 1
#endif
#endif

// What the stack must hold, measured as the high-water mark of the main
// thread's stack (VmStk) under the offscreen and the xcb platform alike.
// Qt's frame per painted sibling is 288 bytes in every build: Qt is not
// rebuilt. A level of nesting costs most for scroll boxes with an effect
// each (Qt's recursions through the effect and our effect stack's frames):
// 4.7 KB optimised, 5.9 KB unoptimised, 8.4 KB with the sanitizers. The
// rest of a run (start-up, the engine, Qt's event dispatch, painting a
// window with a few controls of any kind) fits 96 KB, 112 KB with the
// sanitizers. Each figure here has a margin.
struct TStackCosts {
  std::size_t Reserve, PerSibling, PerLevel;
};
#ifdef TOVIK_STACK_SANITIZED
constexpr TStackCosts kStackCosts{std::size_t(256) << 10, 320, std::size_t(10) << 10};
#elif !defined(__OPTIMIZE__)
constexpr TStackCosts kStackCosts{std::size_t(192) << 10, 320, std::size_t(7) << 10};
#else
constexpr TStackCosts kStackCosts{std::size_t(192) << 10, 320, std::size_t(6) << 10};
#endif
// Siblings, which real windows have many more of, take the stack but the
// share kept for nesting, with the reserve, up to what kEnoughSiblings
// need; nesting takes the rest. So a small stack holds as many controls as
// it can, and a large one nests deeply too.
constexpr std::size_t kNestingShare = 8;
constexpr std::size_t kEnoughSiblings = 200000;

std::size_t SiblingRoom(std::size_t room) {
  return std::min(room - room / kNestingShare,
                  kStackCosts.Reserve + kEnoughSiblings * kStackCosts.PerSibling);
}

}  // namespace

qsizetype TGuiObject::MaxWidgetCount() {
  const std::size_t forSiblings = SiblingRoom(MainStackRoom());
  return forSiblings > kStackCosts.Reserve
             ? qsizetype((forSiblings - kStackCosts.Reserve) / kStackCosts.PerSibling)
             : 0;
}

int TGuiObject::MaxNesting() {
  const std::size_t room = MainStackRoom();
  return int(std::min<std::size_t>((room - SiblingRoom(room)) / kStackCosts.PerLevel, INT_MAX));
}

void TGuiObject::CheckStackRoom(qsizetype count, int depth, int height) {
  if (count > 0 && WidgetCount() + count > MaxWidgetCount())
    throw EStackRoom(
        QStringLiteral("Too many controls: the stack can paint at most %1 at once").arg(MaxWidgetCount()));
  if (depth + height > MaxNesting())
    throw EStackRoom(
        QStringLiteral("Nested too deeply: the stack can paint at most %1 levels").arg(MaxNesting()));
}

int TGuiObject::Depth() const {
  int depth = 0;
  for (const TGuiObject* p = Holder(); p; p = p->Holder()) ++depth;
  return depth;
}

bool TGuiObject::TakesLevel() const { return Kind() && HasWidget(*Kind()); }

int TGuiObject::Height() const {
  int height = 0;
  // An image's bitmap or a control's effects lie inside it but paint in its
  // own level.
  for (const TGuiObject* c : FChildren)
    if (c->TakesLevel()) height = std::max(height, 1 + c->Height());
  return height;
}

TGuiObject* TGuiObject::OfWidget(const QWidget* w) { return WidgetOwners().value(w, nullptr); }

TGuiObject* TGuiObject::OfInputWidget(const QWidget* w) {
  if (TGuiObject* o = OfWidget(w)) return o;
  const QHash<const QWidget*, TGuiObject*>& inner = InputWidgets();
  return inner.isEmpty() ? nullptr : inner.value(w, nullptr);
}

const QString& TGuiObject::EventName(int index) const {
  static const QString empty;
  return index >= 0 && index < FEventNames.size() ? FEventNames[index] : empty;
}

void TGuiObject::SetEventName(int index, const QString& name) {
  if (index < 0 || index >= FFamily->Events.size()) return;
  // Made on the first name: most objects of a big window never get one.
  if (FEventNames.isEmpty()) FEventNames.resize(FFamily->Events.size());
  const bool was = !FEventNames[index].isEmpty();
  FEventNames[index] = name;
  if (was != !name.isEmpty()) EventHooked(index, !name.isEmpty());
}

bool TGuiObject::SetState(bool& state, bool value, QStringView name) {
  if (state == value) return true;
  state = value;
  const THandle self = Handle();
  StateChanged(*this, name);
  // Not `this`: a watcher's event function may have deleted it.
  return !self || THandleTable::ResolveAny(self) != nullptr;
}

void TGuiObject::ClearEventNames() {
  for (int i = 0; i < FEventNames.size(); ++i) SetEventName(i, QString());
}

bool TGuiObject::IsHooked(TEventId id) const {
  const int i = FFamily->EventIndex(id);
  return i >= 0 && i < FEventNames.size() && !FEventNames[i].isEmpty();
}

void TGuiObject::EventHooked(int index, bool hooked) {
  // Mouse moves reach a widget without a pressed button only with tracking.
  const TEventId id = FFamily->Events[index].Id;
  if ((id == TEventId::MouseMove || id == TEventId::MouseEnter) && FWidget && hooked)
    FWidget->setMouseTracking(true);
}

TFireResult TGuiObject::Fire(TEventId id, const TInputInfo& in) {
  if (FEventNames.isEmpty()) return {};  // no event named yet
  return Fire(FFamily->EventIndex(id), in);
}

TFireResult TGuiObject::Fire(int index, const TInputInfo& in) {
  TFireResult r;
  if (index < 0 || index >= FEventNames.size() || FSilenced) return r;
  const QString name = FEventNames[index];
  if (name.isEmpty()) return r;
  const TGuiFamily& fam = *FFamily;
  if (fam.HandlerNeedsEngine && !Target.Engine) return r;
  const TEventDef& def = fam.Events[index];
  const THandle self = Handle();
  const QVector<TAsmData> cells = EventCells(self, def.Cells, in, fam.Input);
  const QString key = EventKey(name, EventLetters(def.Cells));
  bool ran = false;
  {
    TDepth depth(gDispatchDepth);
    r.Value = FireGuardedEvent(Target, this, key, std::span<const TAsmData>(cells.constData(), cells.size()),
                               EventReport(def.Result != TEventResult::Ignored), &ran);
  }
  r.Ran = ran;
  r.Alive = THandleTable::ResolveAny(self) != nullptr;
  return r;
}

TEventReport TGuiObject::EventReport(bool withResult) const { return FFamily->Report(withResult); }

bool TGuiObject::IsAncestorOf(const TGuiObject* other) const {
  for (const TGuiObject* p = other ? other->Holder() : nullptr; p; p = p->Holder())
    if (p == this) return true;
  return false;
}

void TGuiObject::DetachFromParent() {
  TGuiObject* old = FParent;
  if (!old) return;
  FParent = nullptr;
  old->FChildren.removeOne(this);
  if (FAligned) --old->FAlignedChildren;
  if (old->FDying) return;
  TEventScope keep(old);  // an event raised by the realign may free it
  if (IsControl(this)) old->Realign();
  if (!old->FreePending()) old->ChildrenChanged();
}

void TGuiObject::SetParent(TGuiObject* parent) {
  if (parent == FParent || parent == this) return;
  if (parent && IsAncestorOf(parent))
    throw EBasicError(QStringLiteral("Cannot create a circular dependency between components"));
  if (parent) CheckStackRoom(0, parent->Depth() + TakesLevel(), Height());
  TEventScope keep(this);
  DetachFromParent();
  FParent = parent;
  if (parent) {
    parent->FChildren.append(this);
    if (FAligned) ++parent->FAlignedChildren;
    Detached().Remove(this);
  } else if (!Kind() || !Kind()->IsA(kWindowKind)) {
    KeepDetached(this);
  }
  PlaceWidget();
  WidgetReparented();
  if (!parent) return;
  TEventScope keepParent(parent);
  if (IsControl(this)) parent->Realign();
  if (!parent->FreePending()) parent->ChildrenChanged();
}

void TGuiObject::PlaceWidget() {
  if (!FWidget || (Kind() && Kind()->IsA(kWindowKind))) return;
  QWidget* host = HostWidget();
  if (FWidget->parentWidget() == host) return;
  if (FWidget->isVisible()) FWidget->hide();
  FWidget->setParent(host);  // hidden afterwards; the family shows it again
  // Qt stacks a new child widget on top, where the last child belongs; any
  // other place needs the whole stack redone.
  if (FParent && FParent->FChildren.last() != this) FParent->RestackChildren();
}

void TGuiObject::RestackChildren() {
  QWidget* host = ContentWidget();
  if (!host) return;
  for (TGuiObject* c : std::as_const(FChildren))
    if (c->FWidget && c->FWidget->parentWidget() == host) c->FWidget->raise();
}

void TGuiObject::BringToFront() {
  if (!FParent) return;
  FParent->FChildren.removeOne(this);
  FParent->FChildren.append(this);
  FParent->RestackChildren();
  if (IsControl(this)) FParent->Realign();
}

void TGuiObject::SendToBack() {
  if (!FParent) return;
  FParent->FChildren.removeOne(this);
  FParent->FChildren.prepend(this);
  FParent->RestackChildren();
  if (IsControl(this)) FParent->Realign();
}

void TGuiObject::SetPadding(const TBoundsF& padding) {
  if (padding == FPadding) return;
  FPadding = padding;
  Realign();
}

void TGuiObject::Realign() {
  const QSizeF s = ClientSize();
  Realign(float(s.width()), float(s.height()));
}

void TGuiObject::Realign(float oldW, float oldH) {
  if (FAlignedChildren == 0) return;
  // Snapshot of the aligned children: an event raised while one of them
  // resizes may free any object, this one included.
  struct TEntry {
    THandle handle;
    TAlignItem item;
  };
  QVector<TEntry> entries;
  for (TGuiObject* c : std::as_const(FChildren)) {
    if (!IsControl(c)) continue;
    auto* ctl = static_cast<TGuiControl*>(c);
    if (ctl->Align() == TAlignLayout::None) continue;
    entries.append({c->Handle(), {ctl->Align(), {ctl->X(), ctl->Y(), ctl->Width(), ctl->Height()},
                                  ctl->Margins(), ctl->Visible()}});
  }
  if (entries.isEmpty()) return;
  QVector<TAlignItem> items;
  for (const TEntry& e : entries) items.append(e.item);
  const QSizeF s = ClientSize();
  AlignChildren(float(s.width()), float(s.height()), FPadding, items, oldW, oldH);
  TEventScope keep(this);
  const unsigned pass = ++FAlignPass;
  for (int i = 0; i < entries.size(); ++i) {
    // A child that changed its own size when placed (a wrapped label) or a
    // resize function began a newer pass, which placed the docked and
    // filling children from the sizes they have now; only the scaling
    // of this pass is still to be done.
    if (FAlignPass != pass && items[i].Align != TAlignLayout::Scale) continue;
    auto* ctl = static_cast<TGuiControl*>(ResolveHandle<TGuiObject>(entries[i].handle, kControlKind));
    if (!ctl || ctl->Parent() != this) continue;
    const TRectF& r = items[i].Rect;
    ctl->SetBoundsAligned(r.X, r.Y, r.W, r.H);
  }
}

void TGuiObject::SetWidget(QWidget* w, bool ownsInput) {
  FWidget = w;
  FWidgetKey = w;
  WidgetOwners().insert(w, this);
  FOwnsInput = ownsInput;
  w->installEventFilter(&TGuiBridge::Instance());
  PlaceWidget();
  if (FParent) WidgetReparented();
}

void TGuiObject::AddInputWidget(QWidget* inner) {
  if (!FWidgetKey || !inner) return;
  InputWidgets().insert(inner, this);
  FInputWidgets.append(inner);
  inner->installEventFilter(&TGuiBridge::Instance());
}

void TGuiObject::DisposeWidget() {
  if (!FWidgetKey) return;
  // From here on no input reaches this object (the bridge finds it no
  // more), whenever the widget goes. A key Qt deleted and reused for a
  // newer object's widget is that object's.
  const auto release = [this](QHash<const QWidget*, TGuiObject*>& owners, const QWidget* key) {
    const auto it = owners.constFind(key);
    if (it != owners.cend() && it.value() == this) owners.erase(it);
  };
  release(WidgetOwners(), std::exchange(FWidgetKey, nullptr));
  for (const QWidget* inner : std::as_const(FInputWidgets)) release(InputWidgets(), inner);
  FInputWidgets.clear();
  QWidget* w = FWidget.data();  // null when Qt deleted it with a parent widget
  FWidget = nullptr;
  // The widget's graphics effect (the effect widget is the main one)
  // outlives this object when the widget is deleted later, and asks its
  // owner for the effects even as it goes.
  if (w)
    if (auto* stack = dynamic_cast<TEffectStack*>(w->graphicsEffect())) {
      stack->Erase(w);
      stack->Forget();
    }
  // Deleted with the parent's widget, as Qt deletes a tree: in one pass.
  if (FWidgetGoesWithParent || !w) return;
  if (GuiDispatchActive() || GuiPaintActive()) {
    // Qt may still be inside one of this widget's own handlers.
    w->hide();
    w->deleteLater();
  } else {
    delete w;
  }
}

// --------------------------------------------------------------- TGuiControl

TGuiControl::TGuiControl(TGuiFamily& family) : TGuiObject(family) {}

void TGuiControl::SetBounds(float x, float y, float w, float h) {
  TEventScope keep(this);  // a resize event may free this control
  if (SetBoundsAligned(x, y, w, h) && FAlign != TAlignLayout::None) AlignParent();
}

bool TGuiControl::SetBoundsAligned(float x, float y, float w, float h) {
  const bool sized = !(w == FW && h == FH);
  if (!sized && x == FX && y == FY) return false;
  TEventScope keep(this);
  const float ow = FW, oh = FH;
  FX = x;
  FY = y;
  FW = w;
  FH = h;
  ApplyGeometry();
  if (sized) SizeChanged(ow, oh);
  TellParent();
  return true;
}

void TGuiControl::AlignParent() {
  if (TGuiObject* p = Parent()) p->Realign();
}

void TGuiControl::TellParent() {
  // A parent freed by an event meanwhile has let go of this object.
  if (TGuiObject* p = Parent(); p && !p->FreePending()) p->ChildrenChanged();
}

void TGuiControl::SizeChanged(float oldW, float oldH) {
  Realign(oldW, oldH);
  TInputInfo in;
  in.Width = FW;
  in.Height = FH;
  if (Fire(TEventId::Resize, in).Alive) {
    in.Width = FW;
    in.Height = FH;
    Fire(TEventId::Resized, in);
  }
}

void TGuiControl::SetMargins(const TBoundsF& m) {
  if (m == FMargins) return;
  TEventScope keep(this);
  FMargins = m;
  if (FAlign != TAlignLayout::None) AlignParent();
  TellParent();
}

void TGuiControl::SetAlign(TAlignLayout a) {
  if (a == FAlign) return;
  const bool aligned = a != TAlignLayout::None;
  if (TGuiObject* p = Parent()) p->FAlignedChildren += int(aligned) - int(FAligned);
  FAligned = aligned;
  FAlign = a;
  AlignParent();
}

void TGuiControl::SetVisible(bool v) {
  TEventScope keep(this);
  FVisible = v;
  if (QWidget* w = Widget())
    if (w->parentWidget()) w->setVisible(v);
  if (FAlign != TAlignLayout::None) AlignParent();
  TellParent();
}

void TGuiControl::SetEnabled(bool v) {
  FEnabled = v;
  if (QWidget* w = Widget()) w->setEnabled(v);
}

bool TGuiControl::ShownEnabled() const {
  const QWidget* w = Widget();
  return FEnabled && (!w || w->isEnabled());
}

void TGuiControl::SetHitTest(bool v) {
  FHitTest = v;
  // Widgets of their own pass unhit input on in the bridge; a native leaf
  // control must not take it at all.
  if (QWidget* w = Widget())
    if (!OwnsInput()) w->setAttribute(Qt::WA_TransparentForMouseEvents, !v);
}

void TGuiControl::SetOpacity(float v) {
  FOpacity = gui::ClampSingle(v, 0.0f, 1.0f);
  UpdateEffects();
}

void TGuiControl::SetClipChildren(bool v) { FClipChildren = v; }

void TGuiControl::SetRotationAngle(float degrees) {
  FRotation = degrees;
  ApplyGeometry();
}

void TGuiControl::SetRotationCenter(QPointF c) {
  FRotationCenter = c;
  ApplyGeometry();
}

void TGuiControl::SetScale(float sx, float sy) {
  FScaleX = sx;
  FScaleY = sy;
  ApplyGeometry();
}

QTransform TGuiControl::PaintTransform() const {
  QTransform t;
  const qreal cx = FW * FRotationCenter.x(), cy = FH * FRotationCenter.y();
  t.translate(cx, cy);
  t.rotate(FRotation);
  t.scale(FScaleX, FScaleY);
  t.translate(-cx, -cy);
  return t;
}

static bool Finite(float v) { return std::isfinite(v); }

void TGuiControl::ApplyGeometryLater() {
  if (!Handle()) {
    if (!GuiPaintActive()) Place(true);
    return;
  }
  if (FPlacePending) return;
  QList<THandle>& pending = PendingGeometry();
  if (pending.isEmpty())
    QTimer::singleShot(0, [] {
      const QList<THandle> list = std::exchange(PendingGeometry(), {});
      for (THandle h : list)
        if (auto* c = ResolveHandle<TGuiControl>(h, kControlKind)) {
          c->FPlacePending = false;
          c->ApplyGeometry();
        }
    });
  pending.append(Handle());
  FPlacePending = true;
}

void TGuiControl::Place(bool repaint) {
  QWidget* w = Widget();
  if (!w) return;
  if (GuiPaintActive()) {
    // Applied after the paint, so a paint function that resizes its control
    // does not repaint inside the paint.
    ApplyGeometryLater();
    return;
  }
  auto finite = [](double v) { return std::isfinite(v) ? v : 0.0; };
  // The whole control in whole pixels of the parent's model, in double: a
  // model of any size.
  double left, top, right, bottom;
  QPointF offset;  // the widget's top left from the model's origin, rounded down
  const double fx = finite(FX), fy = finite(FY);
  const QRectF local = LocalBounds();
  if (Transformed() || local.left() < 0) {  // turned, scaled, or its stroke reaches out
    const QRectF box = Transformed() ? PaintTransform().mapRect(local) : local;
    const QRectF placed = box.translated(fx, fy);
    left = std::floor(finite(placed.left()));
    top = std::floor(finite(placed.top()));
    right = std::max(left, std::ceil(finite(placed.right())));
    bottom = std::max(top, std::ceil(finite(placed.bottom())));
  } else {
    left = std::round(fx);
    top = std::round(fy);
    right = left + std::max(0.0, std::round(finite(FW)));
    bottom = top + std::max(0.0, std::round(finite(FH)));
  }
  offset = QPointF(left - std::floor(fx), top - std::floor(fy));
  // Into the parent's content widget, cut to what of it can show.
  const QPointF origin = Parent() ? Parent()->ModelOrigin() : QPointF();
  left += origin.x();
  right += origin.x();
  top += origin.y();
  bottom += origin.y();
  const QRect area = Parent() ? Parent()->ChildArea() : LargestArea();
  const double aLeft = area.left(), aTop = area.top(), aRight = aLeft + area.width(), aBottom = aTop + area.height();
  const double cl = std::clamp(left, aLeft, aRight), ct = std::clamp(top, aTop, aBottom);
  const double cr = std::clamp(right, cl, aRight), cb = std::clamp(bottom, ct, aBottom);
  const QRect r(int(cl), int(ct), int(cr - cl), int(cb - ct));
  const QPointF shift(cl - left, ct - top);
  const QPointF oldOffset = FPaintOffset, oldShift = FCutShift;
  FPaintOffset = offset + shift;
  FCutShift = shift;
  FCut = cl != left || ct != top || cr != right || cb != bottom;
  const QRect old = w->geometry();
  const bool moved = old != r;
  if (moved) w->setGeometry(r);
  const bool shifted = FPaintOffset != oldOffset || FCutShift != oldShift;
  if (PaintsItself() && (repaint || moved || shifted)) w->update();
  if (shifted) {
    // The children are placed from the model's origin, which moved in the widget.
    for (TGuiObject* c : Children())
      if (IsControl(c)) static_cast<TGuiControl*>(c)->Place(false);
  } else if (moved) {
    ChildAreaChanged();
  }
}

QRect TGuiObject::ChildArea() const {
  const QWidget* c = ContentWidget();
  if (!c) return LargestArea();
  return c->rect().adjusted(-kChildAreaMargin, -kChildAreaMargin, kChildAreaMargin, kChildAreaMargin);
}

QRect TGuiControl::ChildArea() const {
  const QWidget* w = Widget();
  const QWidget* content = ContentWidget();
  if (!w || !content || (content != w && !w->isAncestorOf(content))) return LargestArea();
  // What of the content shows through the widget (a scrolled content lies
  // partly above it), within what of the widget shows in its parent.
  const QPoint at = content == w ? QPoint() : content->mapTo(w, QPoint());
  QRect area = w->rect().translated(-at).adjusted(-kChildAreaMargin, -kChildAreaMargin, kChildAreaMargin,
                                                  kChildAreaMargin);
  if (const TGuiObject* p = Parent(); p && w->parentWidget() && w->parentWidget() == p->ContentWidget())
    area &= p->ChildArea().translated(-(w->pos() + at));
  return area;
}

void TGuiObject::ChildAreaChanged() {
  const QRect area = ChildArea();
  for (TGuiObject* c : std::as_const(FChildren)) {
    if (!IsControl(c)) continue;
    auto* ctl = static_cast<TGuiControl*>(c);
    const QWidget* w = ctl->Widget();
    if (w && (ctl->FCut || !area.contains(w->geometry()))) ctl->Place(false);
  }
}

bool TGuiControl::Transformed() const {
  return PaintsItself() && (FRotation != 0 || FScaleX != 1 || FScaleY != 1) && Finite(FRotation) &&
         Finite(FScaleX) && Finite(FScaleY);
}

QTransform TGuiControl::LocalToWidget() const {
  if (!PaintsItself()) return QTransform::fromTranslate(-FCutShift.x(), -FCutShift.y());
  // As the paint event sets its painter up.
  return PaintTransform() * QTransform::fromTranslate(FX - std::floor(FX) - FPaintOffset.x(),
                                                      FY - std::floor(FY) - FPaintOffset.y());
}

QRectF TGuiControl::LocalBounds() const {
  const qreal reach = PaintsItself() ? PaintOverflow() : 0.0;
  const qreal overflow = std::isfinite(reach) ? std::max(0.0, reach) : 0.0;
  return {-overflow, -overflow, std::max(0.0f, FW) + 2 * overflow, std::max(0.0f, FH) + 2 * overflow};
}

QPointF TGuiControl::ModelOrigin() const { return PaintsItself() ? -FPaintOffset : -FCutShift; }

QPointF TGuiControl::WidgetToLocal(QPointF p) const {
  if (!PaintsItself()) return p + FCutShift;
  // Widget pixel -> model coordinates: undo the offset of the widget, then
  // the rotation and scale.
  const QPointF inModel = p + FPaintOffset + QPointF(std::floor(FX) - FX, std::floor(FY) - FY);
  if (!Transformed()) return inModel;
  bool ok = false;
  const QTransform inv = PaintTransform().inverted(&ok);
  return ok ? inv.map(inModel) : p;
}

void TGuiControl::WidgetReparented() {
  bool rechain = false;
  if (TGuiObject* p = Parent()) {
    // Put into a parent: the place among its controls, until the program
    // gives a number. Qt puts the widget last in the focus chain, which is
    // right unless a sibling was given a number.
    FTabOrderSet = false;
    if (p->FTabOrdersSet) rechain = true;
  }
  QWidget* w = Widget();
  if (!w) return;
  ApplyGeometry();
  if (QWidget* host = w->parentWidget()) {
    if (!ShowsWithParent() || !FVisible || host->isVisible() || w->testAttribute(Qt::WA_WState_ExplicitShowHide))
      w->setVisible(FVisible);
  }
  if (rechain) ChainTabs(Parent());
}

std::int16_t TGuiControl::TabOrder() const {
  if (FTabOrderSet || !Parent()) return FTabOrder;
  qsizetype before = 0;
  for (TGuiObject* c : Parent()->Children()) {
    if (c == this) break;
    if (IsControl(c)) ++before;
  }
  return std::int16_t(std::min<qsizetype>(before, 32767));
}

bool TGuiControl::CanFocus() const {
  const QWidget* w = Widget();
  return w && w->focusPolicy() != Qt::NoFocus;
}

void TGuiControl::SetCanFocus(bool v) {
  QWidget* w = Widget();
  if (!w) return;
  w->setFocusPolicy(v ? Qt::StrongFocus : Qt::NoFocus);
  if (!v && w->hasFocus()) w->clearFocus();
}

void TGuiControl::SetTabOrder(std::int16_t v) {
  FTabOrder = v;
  FTabOrderSet = true;
  if (TGuiObject* p = Parent()) p->FTabOrdersSet = true;
  ChainTabs(Parent());
}

void TGuiControl::ChainTabs(TGuiObject* parent) {
  if (!parent) return;
  struct TLink {
    std::int16_t order;
    QWidget* widget;
  };
  QVector<TLink> chain;
  qsizetype place = 0;  // a control's place among the controls, its number until it gets one
  for (TGuiObject* c : parent->Children()) {
    if (!IsControl(c)) continue;
    auto* ctl = static_cast<TGuiControl*>(c);
    const auto order = ctl->FTabOrderSet ? ctl->FTabOrder : std::int16_t(std::min<qsizetype>(place, 32767));
    ++place;
    QWidget* w = c->Widget();
    if (w && w->parentWidget() && (w->focusPolicy() & Qt::TabFocus)) chain.append({order, w});
  }
  std::stable_sort(chain.begin(), chain.end(), [](const TLink& a, const TLink& b) { return a.order < b.order; });
  for (int i = 1; i < chain.size(); ++i) QWidget::setTabOrder(chain[i - 1].widget, chain[i].widget);
}

void TGuiControl::Invalidate() {
  if (QWidget* w = Widget()) w->update();
}

void TPaintedWidget::paintEvent(QPaintEvent*) {
  auto* owner = static_cast<TGuiControl*>(TGuiObject::OfWidget(this));
  if (!owner) return;
  TDepth depth(gPaintDepth);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const TGuiControl& o = *owner;
  p.translate(-o.FPaintOffset - QPointF(std::floor(o.FX) - o.FX, std::floor(o.FY) - o.FY));
  p.setTransform(o.PaintTransform(), true);
  owner->PaintContent(p);
}

// ------------------------------------------------------------------- effects

void TGuiObject::UpdateEffects() {
  QWidget* w = EffectWidget();
  if (!w) return;
  if (GuiPaintActive()) {
    // Not while a paint may be inside the stack's own draw.
    if (const THandle h = Handle())
      QTimer::singleShot(0, [h] {
        if (auto* o = ResolveHandle<TGuiObject>(h, kGuiObjectKind)) o->UpdateEffects();
      });
    return;
  }
  auto* stack = dynamic_cast<TEffectStack*>(w->graphicsEffect());
  const bool needed = EffectOpacity() < 1.0f || TEffectStack::HasActiveEffects(this);
  if (!needed) {
    if (stack) {
      stack->Erase(w);
      w->setGraphicsEffect(nullptr);  // deletes it
    }
    return;
  }
  if (!stack) {
    stack = new TEffectStack(this);
    w->setGraphicsEffect(stack);
  }
  stack->Changed();
}

// ---------------------------------------------------------------- TGuiWindow

QList<TGuiWindow*>& WindowList() {
  static auto* list = new QList<TGuiWindow*>;
  return *list;
}

TGuiWindow::TGuiWindow(TGuiFamily& family) : TGuiObject(family) {
  SetWidget(new TWindowWidget, true);
  WindowList().append(this);
}

TGuiWindow::~TGuiWindow() { WindowList().removeOne(this); }

QSizeF TGuiWindow::ClientSize() const {
  const QWidget* w = Widget();
  return w ? QSizeF(w->size()) : QSizeF();
}

void TGuiWindow::WindowResized(QSize oldSize) {
  TEventScope keep(this);
  Realign(float(oldSize.width()), float(oldSize.height()));
  TInputInfo in;
  if (const QWidget* w = Widget()) {
    in.Width = w->width();
    in.Height = w->height();
  }
  Fire(TEventId::Resize, in);
}

TWindowWidget::TWindowWidget() { setAttribute(Qt::WA_DeleteOnClose, false); }

TGuiWindow* TWindowWidget::Owner() const { return static_cast<TGuiWindow*>(TGuiObject::OfWidget(this)); }

void TWindowWidget::closeEvent(QCloseEvent* e) {
  TGuiWindow* owner = Owner();
  if (!owner) return;
  // The window may be freed by what its close runs: this widget is then
  // deleted by the event loop, not inside its own handler.
  TDepth depth(gDispatchDepth);
  try {
    if (owner->CloseRequested()) e->accept();
    else e->ignore();
  } catch (...) {
    e->ignore();
  }
}

void TWindowWidget::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  TGuiWindow* owner = Owner();
  if (!owner) return;
  TDepth depth(gDispatchDepth);
  try {
    owner->WindowResized(e->oldSize().isValid() ? e->oldSize() : e->size());
    if ((owner = Owner())) owner->ChildAreaChanged();
  } catch (...) {
  }
}

// ----------------------------------------------------------------- lifetimes

void KeepDetached(TGuiObject* obj) {
  if (obj) TGuiObject::Detached().Add(obj);
}

void FreeGuiObject(TGuiObject* obj) {
  if (!obj) return;
  obj->Silence();
  FreeHandleObject(obj);
}

void FreeAllForms() {
  QList<TGuiWindow*>& windows = WindowList();
  while (!windows.isEmpty()) {
    TGuiWindow* w = windows.takeLast();
    try {
      w->Silence();
      if (QWidget* widget = w->Widget()) widget->hide();
      FreeHandleObject(w);
    } catch (...) {
    }
  }
  while (TGuiObject* o = TGuiObject::Detached().TakeLast()) {
    try {
      FreeGuiObject(o);
    } catch (...) {
    }
  }
  // Whatever still lives (held elsewhere, or waiting for its event to
  // return) must never call into the engine about to go.
  for (TGuiObject* o : TGuiObject::AllObjects()) o->ForgetEngine();
}

bool AnyWindowVisible() {
  for (TGuiWindow* w : WindowList())
    if (w->Widget() && w->Widget()->isVisible()) return true;
  return false;
}

namespace {

QList<std::function<bool()>>& Probes() {
  static auto* probes = new QList<std::function<bool()>>;
  return *probes;
}

}  // namespace

void AddGuiActivityProbe(std::function<bool()> running) { Probes().append(std::move(running)); }

bool GuiActivityPending() {
  if (AnyWindowVisible()) return true;
  for (const auto& probe : Probes())
    if (probe()) return true;
  return false;
}
