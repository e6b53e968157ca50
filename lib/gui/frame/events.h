#pragma once
// Events of GUI objects: what a family declares of each event, and the
// input a Qt event is turned into. The argument cells of an event are
// written as a recipe of letters, one per cell after the object's handle,
// so the key's letters and the cells' values come from one place.

#include <QChar>
#include <QRectF>
#include <QString>
#include <QVector>
#include <cstdint>
#include <initializer_list>

#include "core/value.h"

// The events the input adapter raises by itself; Other for a family's own
// events, which the family raises.
enum class TEventId : std::uint8_t {
  Other, Click, DblClick, MouseDown, MouseUp, MouseMove, MouseEnter, MouseLeave, MouseWheel,
  Resize, Resized, Paint, KeyDown, KeyUp, Enter, Exit, DragEnter, DragOver, DragDrop, DragLeave,
};

// How a handler uses the function's result.
enum class TEventResult : std::uint8_t {
  Ignored,
  Handled,         // wheel: handled when the result is not 0 (NaN counts as not 0)
  HandledAlways,   // wheel: handled once the event was hooked, whatever came back
  DragMove,        // drag over: Move when not 0, else None
  DragCopy,        // drag over: Copy when not 0, else None
  DragCopyAlways,  // drag over: always Copy
  Value,           // the family reads the result itself
};

// One event of a family. `Cells` is the recipe of the cells after the handle:
//   b mouse button number   x, y local coordinates   s shift letters ($)
//   w wheel delta           k virtual-key code       c key character ($, one character)
//   C key character code    W, H the object's width and height
//   P paint rectangle: left, top, right, bottom (four numbers)
//   v, V, h  values the family passes itself: number, text ($), handle (#)
struct TEventDef {
  const char* Name;  // lower case, as in the keys: "click" gives "_onclick#@#$"
  TEventId Id = TEventId::Other;
  const char* Cells = "";
  TEventResult Result = TEventResult::Ignored;
  bool Builtins = true;  // false: the object carries the event, no built-in sets it
};

// The argument letters of a recipe, handle first: "bxys" gives "#nnn$".
QString EventLetters(const char* cells);

// The recipes a family gives the input adapter's key and mouse events.
struct TInputRecipes {
  const char* Keys = "kcs";   // keydown, keyup
  const char* Press = "bxys"; // mousedown, mouseup
  const char* Move = "xys";   // mousemove
};

// The input adapter's event `name` (click, dblclick, enter, exit, keydown,
// keyup, the mouse and drag events, resize) with these recipes; any other
// name is an event the family raises itself.
TEventDef InputEvent(const char* name, const TInputRecipes& recipes = {});
// The events of `names`, in that order, as InputEvent gives them.
QVector<TEventDef> InputEvents(std::initializer_list<const char*> names, const TInputRecipes& recipes = {});

// What an input event carries, in the object's own coordinates.
struct TInputInfo {
  double X = 0, Y = 0;
  int Button = 0;             // 0 left, 1 right, 2 middle, 3 other (mapped per family)
  std::uint32_t Shift = 0;    // TShiftFlag bits (core/utils.h)
  int WheelDelta = 0;         // 120 a notch
  int Key = 0;                // Windows virtual-key code
  QChar KeyChar;              // QChar(0) for keys without a character
  QRectF PaintRect;
  double Width = 0, Height = 0;
  QVector<TAsmData> Values;   // cells for v, V and h, in order
};

// How a family encodes buttons and shift states.
struct TInputEncoding {
  const char* ShiftLetters = "SCA";  // letters emitted, in this order: S C A M L R X
  int Buttons[4] = {0, 1, 2, 0};     // numbers of left, right, middle, other
};

// The shift letters of a flag set in the encoding's order: "SC", "SCL", "".
QString ShiftLetters(std::uint32_t flags, const char* letters);

// The argument cells of a recipe, the handle first.
QVector<TAsmData> EventCells(THandle self, const char* cells, const TInputInfo& in,
                             const TInputEncoding& enc);

// The Windows virtual-key code of a Qt key (with the keypad modifier for
// the number pad); 0 for keys without one.
int VirtualKeyOf(int qtKey, bool keypad);
