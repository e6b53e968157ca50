#pragma once
// The input adapter: one event filter per GUI object, on its widget (and
// any inner widget that takes its input), turning Qt input into the events
// the families declare: float local coordinates, button numbers, shift
// letters, wheel deltas of 120 a notch, Windows virtual-key codes and the
// key's character, paint rectangles, focus changes.

#include <QObject>
#include <QPointF>
#include <cstdint>

class QWidget;
class QMouseEvent;
class QKeyEvent;
class TGuiObject;
struct TInputInfo;

class TGuiBridge : public QObject {
public:
  // The one adapter, an event filter on the widgets of every GUI object: it
  // finds the object through the widget, so an object costs Qt no filter
  // object of its own, and a widget whose object has gone reaches nothing.
  static TGuiBridge& Instance();

  // The shift flags of Qt's modifiers and held buttons.
  static std::uint32_t ShiftFlags(Qt::KeyboardModifiers mods, Qt::MouseButtons buttons);
  // 0 left, 1 right, 2 middle, 3 any other.
  static int ButtonIndex(Qt::MouseButton b);
  // A key event as the key events pass it: virtual key, character, shift.
  static TInputInfo KeyInput(const QKeyEvent* ke);

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  bool Handle(TGuiObject* o, QWidget* w, QEvent* e);
  bool Mouse(TGuiObject* o, QWidget* w, QMouseEvent* me);
  static QPointF LocalPos(const TGuiObject* o, QWidget* w, QPointF pos);
};
