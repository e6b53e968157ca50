#pragma once
// The kinds of GUI objects on the process-wide handle table. Families accept
// "any GUI object", "any UI object", "any control" or "an image control" as
// well as their own kind, each as one IsA test. A family defines its own kind
// under the nearest of these, e.g. THandleKind kButtonKind{"button", &kControlKind}.

#include "core/handles.h"

// Every object of the GUI families: what a parent check accepts.
extern const THandleKind kGuiObjectKind;
// Objects of the UI library itself: windows, controls, shapes, effects and
// the property animations; what an effect or a transition may be put on.
// Bitmaps and rectangle animations (plain components that drive four
// property animations) are GUI objects outside it.
extern const THandleKind kLibraryObjectKind;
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

// Windows and controls have a widget, and so take a level of Qt's nesting;
// list entries, effects, animations and bitmaps have none.
bool HasWidget(const THandleKind& kind);

// Objects a program may hold by handle that are in no family's live set (a
// string grid's columns): a family's check words such a handle as it words
// one that names no object, never as "a live object of another kind".
extern const THandleKind kUnlistedKind;
