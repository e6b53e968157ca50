#pragma once
// Rows that many families share on the control model: the properties of
// position, size, margins, padding, flags and tag, and the compound rows
// (bounds, move, size, margins, parent, children, z-order). A family adds
// them in the order its key list gives, next to its own rows.

#include "lib/gui/frame/family.h"
#include "lib/gui/frame/guiobject.h"

namespace gui {

using TFloatProp = TGuiProp<TGuiControl, float>;
using TFlagProp = TGuiProp<TGuiControl, bool>;

extern const TFloatProp X, Y, Width, Height;
extern const TFloatProp MarginLeft, MarginTop, MarginRight, MarginBottom;
extern const TFloatProp PaddingLeft, PaddingTop, PaddingRight, PaddingBottom;
extern const TFloatProp Opacity, RotationAngle;
extern const TFlagProp Visible, Enabled, HitTest, ClipChildren, Locked;
extern const TGuiProp<TGuiControl, std::int64_t> Tag;
// Whether the control takes the keyboard focus.
extern const TFlagProp CanFocus;
extern const TGuiProp<TGuiControl, std::int16_t> TabOrder;

// The four properties "_x", "_y", "_width", "_height", in this order.
void PositionProps(TGuiRegistrar& r);
// The four margin properties (left, top, right, bottom), then "_margins#@#nnnn"
// and "_margin#@#n".
void MarginProps(TGuiRegistrar& r);

// The properties of a control that paints itself, in this order: "_visible",
// "_enabled", "_opacity", "_hittest", "_tag", "_rotation".
void PaintedStateProps(TGuiRegistrar& r);

// "<name>@#" and "<name>#@#n": the align number through the family's map;
// or its two halves alone, for families that register the setter first.
void AlignProp(TGuiRegistrar& r, const QString& name);
void AlignGetter(TGuiRegistrar& r, const QString& name);
void AlignSetter(TGuiRegistrar& r, const QString& name);
// "<name>@#" and "<name>#@#n": drag mode as a flag (1 automatic) or as the
// ordinal (0 manual, 1 automatic; other numbers are ignored).
void DragModeProp(TGuiRegistrar& r, const QString& name, bool asFlag);
void DragModeGetter(TGuiRegistrar& r, const QString& name);
void DragModeSetter(TGuiRegistrar& r, const QString& name, bool asFlag);

// "_bounds#@#nnnn": position and size in one change, or field by field.
void Bounds(TGuiRegistrar& r, const QString& suffix, bool oneCall);
// "_move#@#nn" (x then y) and "_size#@#nn" (width then height).
void Move(TGuiRegistrar& r, const QString& suffix);
void Size(TGuiRegistrar& r, const QString& suffix);
// "_margins#@#nnnn" / "_margin#@#n" and the padding pair: four values in
// the order left, top, right, bottom, or one value for all four.
void Margins(TGuiRegistrar& r, const QString& suffix);
void Margin(TGuiRegistrar& r, const QString& suffix);
void Paddings(TGuiRegistrar& r, const QString& suffix);
void Padding(TGuiRegistrar& r, const QString& suffix);

// "_parent#@#": the parent's handle; "_parent#@##": checks the new parent
// under the same name (code 2) and moves the object there.
void ParentGet(TGuiRegistrar& r);
void ParentSet(TGuiRegistrar& r);
// Moves `o` into `parent` (nullptr: out of any). Where the stack could not
// paint it there, `o` stays where it was and the call records the parent's
// code with the reason, whatever the family does with other failures, as a
// creator there would.
void MoveInto(TGuiObject& o, TGuiObject* parent, TGuiCall& call);
// "_parent#@#", "_parent#@##", "_bringtofront#@#" and "_sendtoback#@#".
void ParentAndZOrder(TGuiRegistrar& r);
// "_childcount@#" and "_child#@#n" (index out of range: the code and
// text given, as "name: Index out of bounds").
void ChildCount(TGuiRegistrar& r);
void Child(TGuiRegistrar& r, int rangeCode = 3, const QString& rangeText = QStringLiteral("Index out of bounds"));
// "_isfocused@#" (the widget has the keyboard focus: its window is active
// too), "_setfocus#@#" and "_resetfocus#@#" (the widget gives the focus up).
void IsFocused(TGuiRegistrar& r);
void SetFocus(TGuiRegistrar& r);
void ResetFocus(TGuiRegistrar& r);

// "_bringtofront#@#", "_sendtoback#@#" and "_invalidate#@#".
void BringToFront(TGuiRegistrar& r);
void SendToBack(TGuiRegistrar& r);
void Invalidate(TGuiRegistrar& r);

}  // namespace gui
