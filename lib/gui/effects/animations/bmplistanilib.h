#pragma once
// Bitmap-list animations of BASIC programs (prefix "bmplistani"): frame by
// frame animation from a sprite sheet, one picture holding every frame in a
// grid. At each step the frame of the moment is written into a bitmap
// property of the parent (an image control's "Bitmap"). Sheets come from a
// picture file, an http(s) address or an image control, always copied.

#include "core/handles.h"
#include "core/value.h"

class TBasicEngine;
class TLineList;

extern const THandleKind kBitmapListAnimationKind;

void RegisterBitmapListAnimationLib(TFunctionTable& table, TBasicEngine* engine, TLineList* console);
