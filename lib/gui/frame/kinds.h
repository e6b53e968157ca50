#pragma once
// The kinds of GUI objects on the process-wide handle table. Families accept
// "any GUI object", "any UI object", "any control" or "an image control" as
// well as their own kind, each as one IsA test. A family defines its own kind
// under the nearest of these, e.g. THandleKind kButtonKind{"button", &kControlKind}.

#include "core/handles.h"

// Every object of the GUI families: what a parent check accepts.
extern const THandleKind kGuiObjectKind;
// Objects that draw: windows, controls, shapes.
extern const THandleKind kUIObjectKind;
extern const THandleKind kWindowKind;
extern const THandleKind kControlKind;
extern const THandleKind kShapeKind;
extern const THandleKind kImageControlKind;
// Objects that do not draw by themselves.
extern const THandleKind kBitmapKind;
extern const THandleKind kEffectKind;
extern const THandleKind kTransitionKind;
extern const THandleKind kAnimationKind;
extern const THandleKind kListItemKind;
