#include "lib/gui/frame/kinds.h"

const THandleKind kGuiObjectKind{"gui object"};
const THandleKind kUIObjectKind{"ui object", &kGuiObjectKind};
const THandleKind kWindowKind{"window", &kUIObjectKind};
const THandleKind kControlKind{"control", &kUIObjectKind};
const THandleKind kShapeKind{"shape", &kControlKind};
const THandleKind kImageControlKind{"image control", &kControlKind};
const THandleKind kBitmapKind{"bitmap", &kGuiObjectKind};
const THandleKind kEffectKind{"effect", &kGuiObjectKind};
const THandleKind kTransitionKind{"transition", &kEffectKind};
const THandleKind kAnimationKind{"animation", &kGuiObjectKind};
const THandleKind kListItemKind{"list item", &kControlKind};
