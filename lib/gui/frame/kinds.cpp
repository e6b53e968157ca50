/*
 * Links each kind except the two roots to a parent, so that one IsA test against an ancestor also
 * accepts the kinds beneath it.
 */
#include "lib/gui/frame/kinds.h"

const THandleKind kGuiObjectKind{"gui object"};
const THandleKind kLibraryObjectKind{"library object", &kGuiObjectKind};
const THandleKind kUIObjectKind{"ui object", &kLibraryObjectKind};
const THandleKind kWindowKind{"window", &kUIObjectKind};
const THandleKind kControlKind{"control", &kUIObjectKind};
const THandleKind kShapeKind{"shape", &kControlKind};
const THandleKind kImageControlKind{"image control", &kControlKind};
const THandleKind kBitmapKind{"bitmap", &kGuiObjectKind};
const THandleKind kEffectKind{"effect", &kLibraryObjectKind};
const THandleKind kTransitionKind{"transition", &kEffectKind};
const THandleKind kAnimationKind{"animation", &kLibraryObjectKind};
const THandleKind kListItemKind{"list item", &kControlKind};
// No parent, so IsA tests against the GUI kinds above fail.
const THandleKind kUnlistedKind{"unlisted object"};

// List items descend from control and would pass the first test, hence the explicit exclusion;
// bitmaps and effects already fail it.
bool HasWidget(const THandleKind& kind) { return kind.IsA(kUIObjectKind) && !kind.IsA(kListItemKind); }
