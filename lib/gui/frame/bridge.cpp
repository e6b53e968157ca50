/*
 * Turns the Qt events of a GUI object's widgets into the events that its family declares.
 * eventFilter finds the object from the widget and hands both to Handle, which lets the object's
 * own FilterEvent go first, then sorts by event type and leaves buttons and moves to Mouse. A
 * handler may free the object that it runs for, so the Alive result of Fire and the `gone` test
 * decide whether the object may still be touched. Returning true keeps the event from the widget;
 * returning false lets Qt deliver it.
 */
#include "lib/gui/frame/bridge.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QWheelEvent>
#include <QWidget>

#include "core/utils.h"
#include "lib/gui/frame/drag.h"
#include "lib/gui/frame/family.h"
#include "lib/gui/frame/guiobject.h"

TGuiBridge& TGuiBridge::Instance() {
  static auto* bridge = new TGuiBridge;  // lives as long as widgets may filter through it
  return *bridge;
}

std::uint32_t TGuiBridge::ShiftFlags(Qt::KeyboardModifiers mods, Qt::MouseButtons buttons) {
  std::uint32_t f = 0;
  if (mods & Qt::ShiftModifier) f |= ssShift;
  if (mods & Qt::ControlModifier) f |= ssCtrl;
  if (mods & Qt::AltModifier) f |= ssAlt;
  if (mods & Qt::MetaModifier) f |= ssCommand;
  if (buttons & Qt::LeftButton) f |= ssLeft;
  if (buttons & Qt::RightButton) f |= ssRight;
  if (buttons & Qt::MiddleButton) f |= ssMiddle;
  return f;
}

int TGuiBridge::ButtonIndex(Qt::MouseButton b) {
  switch (b) {
    case Qt::LeftButton: return 0;
    case Qt::RightButton: return 1;
    case Qt::MiddleButton: return 2;
    default: return 3;
  }
}

TInputInfo TGuiBridge::KeyInput(const QKeyEvent* ke) {
  TInputInfo in;
  in.Key = VirtualKeyOf(ke->key(), ke->modifiers() & Qt::KeypadModifier);
  const QString text = ke->text();
  // Only a single UTF-16 unit becomes a character: a printable one, or carriage return, tab,
  // backspace or escape. Ctrl+A with the text 0x01, an empty text and a surrogate pair give 0.
  in.KeyChar = text.size() == 1 && text[0].unicode() >= 0x20 && text[0].unicode() != 0x7F ? text[0]
               : text.size() == 1 && (text[0] == QLatin1Char('\r') || text[0] == QLatin1Char('\t') ||
                                      text[0] == QLatin1Char('\b') || text[0].unicode() == 0x1B)
                   ? text[0]
                   : QChar(0);
  in.Shift = ShiftFlags(ke->modifiers(), Qt::NoButton);
  return in;
}

bool TGuiBridge::eventFilter(QObject* watched, QEvent* event) {
  if (!watched->isWidgetType()) return false;
  auto* w = static_cast<QWidget*>(watched);
  TGuiObject* o = TGuiObject::OfInputWidget(w);
  if (!o) return false;
  try {
    return Handle(o, w, event);
  } catch (...) {
    return false;  // nothing escapes into Qt's event loop
  }
}

// The position arrives relative to `w`, which may be an inner widget, so its offset within the
// main widget is added before the object's own mapping. With `w` at (10, 5), an event at (3, 4)
// goes on as (13, 9). mapTo needs `w` to lie inside the main widget.
QPointF TGuiBridge::LocalPos(const TGuiObject* o, QWidget* w, QPointF pos) {
  QWidget* main = o->Widget();
  if (main && w != main) pos += QPointF(w->mapTo(main, QPoint(0, 0)));
  return o->WidgetToLocal(pos);
}

bool TGuiBridge::Handle(TGuiObject* o, QWidget* w, QEvent* e) {
  // An object freed by its own event keeps its input widgets until it is
  // deleted, then lets go of them: `gone` tells, without touching it.
  const auto gone = [o, w] { return TGuiObject::OfInputWidget(w) != o; };
  if (o->FilterEvent(e)) return true;
  if (gone()) return true;  // freed by the family's own handling
  switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
      return Mouse(o, w, static_cast<QMouseEvent*>(e));
    case QEvent::Enter:
    case QEvent::Leave: {
      if (w != o->Widget()) return false;
      const bool enter = e->type() == QEvent::Enter;
      // Only entering is refused here. A leave still reaches SetMouseOver, so an object that
      // stopped taking the mouse while hovered has its state cleared; just the event is held back
      // below.
      if (enter && !o->TakesMouse()) return false;
      if (!o->SetMouseOver(enter) || gone()) return true;
      if (o->TakesMouse()) o->Fire(enter ? TEventId::MouseEnter : TEventId::MouseLeave);
      return false;
    }
    case QEvent::Wheel: {
      if (!o->TakesMouse()) return false;
      auto* we = static_cast<QWheelEvent*>(e);
      const int index = o->Family().EventIndex(TEventId::MouseWheel);
      if (index < 0 || o->EventName(index).isEmpty()) return false;
      const QPointF p = LocalPos(o, w, we->position());
      if (!o->HitsAt(p)) return false;
      TInputInfo in;
      const QPoint d = we->angleDelta();
      // The vertical turn wins, and the horizontal one counts only when there is none: (0, -120)
      // gives -120 and (120, 0) gives 120.
      in.WheelDelta = d.y() != 0 ? d.y() : d.x();
      in.Shift = ShiftFlags(we->modifiers(), we->buttons());
      in.X = p.x();
      in.Y = p.y();
      // This and the rule are read before Fire, because the handler may free the object.
      const bool canRun = !o->Family().HandlerNeedsEngine || o->Target.Engine;
      const TEventResult rule = o->Family().Events[index].Result;
      const TFireResult r = o->Fire(index, in);
      bool handled = false;
      if (rule == TEventResult::Handled) handled = r.Value.n != 0;  // NaN counts as not 0
      else if (rule == TEventResult::HandledAlways) handled = canRun;
      if (!r.Alive) return true;
      if (handled) we->accept();
      return handled;
    }
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
      const TInputInfo in = KeyInput(static_cast<QKeyEvent*>(e));
      const TFireResult r = o->Fire(e->type() == QEvent::KeyPress ? TEventId::KeyDown : TEventId::KeyUp, in);
      // While the object lives, the key goes on to the widget after the event has fired.
      return !r.Alive;
    }
    case QEvent::FocusIn:
    case QEvent::FocusOut: {
      if (!o->SetFocused(e->type() == QEvent::FocusIn) || gone()) return true;
      const TFireResult r = o->Fire(e->type() == QEvent::FocusIn ? TEventId::Enter : TEventId::Exit);
      return !r.Alive;
    }
    case QEvent::Paint: {
      if (w != o->Widget()) return false;
      const int index = o->Family().EventIndex(TEventId::Paint);
      if (index < 0 || o->EventName(index).isEmpty()) return false;
      TInputInfo in;
      const QRect r = static_cast<QPaintEvent*>(e)->rect();
      const QPointF tl = o->WidgetToLocal(QPointF(r.topLeft()));
      // The far corner is built from width and height because QRect's own right and bottom lie one
      // pixel short: a 10 by 10 rectangle at the origin ends at (10, 10) here, not at (9, 9).
      const QPointF br = o->WidgetToLocal(QPointF(r.left() + r.width(), r.top() + r.height()));
      in.PaintRect = QRectF(tl, br);
      FireInPaint(o, index, in);
      return false;
    }
    default:
      return false;
  }
}

bool TGuiBridge::Mouse(TGuiObject* o, QWidget* w, QMouseEvent* me) {
  if (!o->TakesMouse()) return false;  // passes on to the parent
  const QPointF p = LocalPos(o, w, me->position());
  // A press that began here keeps the input until its release.
  if (!o->FPressed && !o->HitsAt(p)) return false;
  TInputInfo in;
  in.X = p.x();
  in.Y = p.y();
  in.Shift = ShiftFlags(me->modifiers(), me->buttons());
  in.Button = ButtonIndex(me->button());
  TFireResult r;
  switch (me->type()) {
    case QEvent::MouseButtonPress:
      // The press is noted and a drag armed before MouseDown fires, as its handler may free the
      // object.
      if (me->button() == Qt::LeftButton) {
        o->FPressed = true;
        if (o->DragMode() == TDragMode::Automatic) guidrag::Press(o, me->globalPosition());
      }
      r = o->Fire(TEventId::MouseDown, in);
      break;
    case QEvent::MouseButtonRelease: {
      // Decided before FPressed is cleared and before MouseUp runs. Qt sends the release to the
      // pressed widget even when the pointer has left it, so a press dragged outside ends with
      // MouseUp and no Click.
      const bool click = o->FPressed && me->button() == Qt::LeftButton &&
                         QRect(QPoint(0, 0), w->size()).contains(me->position().toPoint()) && o->HitsAt(p);
      if (me->button() == Qt::LeftButton) o->FPressed = false;
      r = o->Fire(TEventId::MouseUp, in);
      // Click's result replaces that of MouseUp, so the Alive test below covers whichever handler
      // ran last.
      if (r.Alive && click) r = o->Fire(TEventId::Click);
      break;
    }
    // Qt sends this in place of the second press, so FPressed stays false and the release that
    // follows fires MouseUp without another Click.
    case QEvent::MouseButtonDblClick:
      in.Shift |= ssDouble;
      r = o->Fire(TEventId::DblClick);
      break;
    default:
      r = o->Fire(TEventId::MouseMove, in);
      break;
  }
  if (!r.Alive) return true;  // the widget goes; Qt must not go on with it
  if (o->OwnsInput()) {
    me->accept();
    return true;  // input taken stops here, as it does at a native control
  }
  return false;
}
