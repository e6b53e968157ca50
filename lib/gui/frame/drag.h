#pragma once
// Dragging controls inside the application, without an operating-system
// drag: a press on a control whose drag mode is automatic starts a drag once
// the mouse has moved far enough; the object under the mouse then gets
// drag enter, drag over (whose result accepts or refuses), drag leave and,
// at the release over an accepting object, drag drop.

#include <QPointF>

#include "core/value.h"

class TGuiObject;

enum class TDragOperation : std::uint8_t { None, Move, Copy, Link };

namespace guidrag {

// A press that may start a drag of `source`.
void Press(TGuiObject* source, QPointF globalPos);
// The mouse moved to `target` (nullptr: over nothing of ours) at `local`.
void MoveOver(TGuiObject* target, QPointF local);
// The button was released over the current target.
void Release();
// Ends any drag without a drop.
void Cancel();
bool Active();
// The operation the current target accepted at the last drag over.
TDragOperation Accepted();
// The source of the running drag, nil when none.
THandle Source();

}  // namespace guidrag
