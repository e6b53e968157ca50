/*
 * Runs one drag at a time between GUI objects, from a press to a drop. Press records the source
 * and installs a watcher on the whole application; the watcher turns mouse moves into MoveOver and
 * the button's release into Release. MoveOver fires enter, over and leave events and keeps the
 * last answer, which Release uses to choose between a drop and a leave. All of them share one
 * TDragState, which goes back to its defaults when a drag ends.
 */
#include "lib/gui/frame/drag.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>
#include <cmath>

#include "lib/gui/frame/bridge.h"
#include "lib/gui/frame/family.h"
#include "lib/gui/frame/guiobject.h"

namespace {

// Source and target are kept as handles and looked up again with Live, because any handler may
// free an object between two steps.
struct TDragState {
  THandle Source = 0;
  bool Dragging = false;
  QPointF PressAt;
  THandle Target = 0;
  TDragOperation Accepted = TDragOperation::None;
  QPointF DropAt;
  QObject* Watcher = nullptr;
};

TDragState& State() {
  static TDragState s;
  return s;
}

TGuiObject* Live(THandle h) { return ResolveHandle<TGuiObject>(h, kGuiObjectKind); }

TInputInfo At(QPointF local) {
  TInputInfo in;
  in.X = local.x();
  in.Y = local.y();
  return in;
}

// Under DragMove a handler's 0 refuses the drop and 1 accepts it as a move; DragCopyAlways accepts
// whatever the handler returned.
TDragOperation OperationOf(TGuiObject* target, const TFireResult& r, int index) {
  const TEventResult rule = target->Family().Events[index].Result;
  const bool nonZero = r.Value.n != 0;  // NaN counts as not 0
  switch (rule) {
    case TEventResult::DragMove: return nonZero ? TDragOperation::Move : TDragOperation::None;
    case TEventResult::DragCopy: return nonZero ? TDragOperation::Copy : TDragOperation::None;
    case TEventResult::DragCopyAlways: return TDragOperation::Copy;
    default: return TDragOperation::Move;  // an object that carries no rule takes what comes
  }
}

// The GUI object whose widget lies under a global position, and the
// position in its local coordinates.
TGuiObject* ObjectAt(QPointF global, QPointF& local) {
  // Climbs from the innermost widget, passing over widgets without an object and objects that are
  // silenced.
  for (QWidget* w = QApplication::widgetAt(global.toPoint()); w; w = w->parentWidget()) {
    TGuiObject* o = TGuiObject::OfWidget(w);
    if (o && !o->Silenced()) {
      local = o->WidgetToLocal(w->mapFromGlobal(global));
      return o;
    }
  }
  return nullptr;
}

// Follows the mouse for the whole application while a press may become a drag.
class TDragWatcher : public QObject {
protected:
  bool eventFilter(QObject*, QEvent* e) override {
    try {
      if (e->type() == QEvent::MouseMove) {
        const auto* me = static_cast<QMouseEvent*>(e);
        TDragState& s = State();
        if (!s.Dragging) {
          // Until the pointer has gone far enough the move still reaches the widget. With a
          // distance of 10, going from (100, 100) to (104, 103) adds up to 7 and stays a press.
          if ((me->globalPosition() - s.PressAt).manhattanLength() < QApplication::startDragDistance())
            return false;
          s.Dragging = true;
        }
        QPointF local;
        TGuiObject* target = ObjectAt(me->globalPosition(), local);
        // Over its own source the drag counts as being over nothing.
        if (target && target->Handle() == s.Source) target = nullptr;
        guidrag::MoveOver(target, local);
        return true;
      }
      if (e->type() == QEvent::MouseButtonRelease) {
        // Read first, because Release resets the state. A release without a drag passes on, so the
        // source still gets its MouseUp and Click.
        const bool dragging = State().Dragging;
        guidrag::Release();
        return dragging;
      }
    } catch (...) {
      guidrag::Cancel();
    }
    return false;
  }
};

void StopWatching() {
  TDragState& s = State();
  if (s.Watcher) {
    qApp->removeEventFilter(s.Watcher);
    // Deleted later because this can run inside the watcher's own eventFilter.
    s.Watcher->deleteLater();
    s.Watcher = nullptr;
  }
}

}  // namespace

namespace guidrag {

void Press(TGuiObject* source, QPointF globalPos) {
  Cancel();
  TDragState& s = State();
  s.Source = source->Handle();
  s.PressAt = globalPos;
  if (qApp) {
    s.Watcher = new TDragWatcher;
    qApp->installEventFilter(s.Watcher);
  }
}

void MoveOver(TGuiObject* target, QPointF local) {
  TDragState& s = State();
  if (!s.Source) return;
  s.Dragging = true;
  const THandle next = target ? target->Handle() : 0;
  if (next != s.Target) {
    if (TGuiObject* old = Live(s.Target)) old->Fire(TEventId::DragLeave);
    s.Target = next;
    s.Accepted = TDragOperation::None;
    // The old target's DragLeave handler may have freed the new target, so its handle is checked
    // before the pointer is used.
    if (!target || !Live(next)) return;
    target->Fire(TEventId::DragEnter, At(local));
  }
  // Looked up again, as the DragEnter handler may have freed the target.
  TGuiObject* t = Live(s.Target);
  if (!t) {
    s.Target = 0;
    return;
  }
  const int index = t->Family().EventIndex(TEventId::DragOver);
  if (index < 0 || t->EventName(index).isEmpty()) {
    s.Accepted = TDragOperation::None;
    return;
  }
  const TFireResult r = t->Fire(index, At(local));
  s.Accepted = r.Alive ? OperationOf(t, r, index) : TDragOperation::None;
  s.DropAt = local;
}

void Release() {
  TDragState& s = State();
  TGuiObject* t = s.Dragging ? Live(s.Target) : nullptr;
  const TDragOperation accepted = s.Accepted;
  const QPointF at = s.DropAt;
  StopWatching();
  // The state is reset before the last event fires, so a handler that starts a new drag does not
  // have it wiped afterwards.
  s = TDragState{};
  if (!t) return;
  if (accepted != TDragOperation::None) t->Fire(TEventId::DragDrop, At(at));
  else t->Fire(TEventId::DragLeave);
}

void Cancel() {
  TDragState& s = State();
  if (TGuiObject* t = s.Dragging ? Live(s.Target) : nullptr) {
    // Cleared before firing, so a Cancel made from the handler does not send DragLeave again.
    s.Target = 0;
    t->Fire(TEventId::DragLeave);
  }
  StopWatching();
  s = TDragState{};
}

bool Active() { return State().Dragging; }
TDragOperation Accepted() { return State().Accepted; }
THandle Source() { return State().Source; }

}  // namespace guidrag
