#pragma once
// Colour animations of BASIC programs (prefix "colorani"): a colour property
// of a control, a shape or a window (fill, stroke, font colour) faded from a
// start colour to a stop colour. The unit also registers the colour
// built-ins every GUI family's colour numbers come from: rgb, rgba,
// colortoalphacolor and alphacolortostring.

#include "core/handles.h"
#include "core/value.h"

class TBasicEngine;
class TLineList;

extern const THandleKind kColorAnimationKind;

void RegisterColorAnimationLib(TFunctionTable& table, TBasicEngine* engine, TLineList* console);
