#pragma once
// Image controls of BASIC programs: a control that shows its bitmap, loaded
// from a picture file or a web address and saved by file suffix, fitted into
// its box by a wrap mode, drawn with rotation like every painted control.
// Other families reach the bitmap as a bitmap object (ImageControlBitmap).

#include "lib/gui/frame/bitmap.h"
#include "lib/gui/frame/guiobject.h"
#include "lib/gui/windows/picture.h"

class TBasicEngine;
class TLineList;
class TFunctionTable;

extern const THandleKind kImageKind;

class TBasImage : public TGuiControl, public IImageControl {
public:
  // 100 by 100, an empty bitmap, wrap mode Fit, hit test on.
  TBasImage();
  QString ClassName() const override { return QStringLiteral("TBasImage"); }

  TGuiBitmap& Bitmap() override { return *FBitmap; }
  TWrapMode WrapMode() const { return FWrapMode; }
  void SetWrapMode(TWrapMode m);

  bool PaintsItself() const override { return true; }
  // Turned, the widget is the box around the turned control: its corners
  // pass input on.
  bool HitsAt(QPointF local) const override { return QRectF(0, 0, Width(), Height()).contains(local); }
  void PaintContent(QPainter& p) override;

private:
  TGuiBitmap* FBitmap;  // a child: goes with the image
  TWrapMode FWrapMode = TWrapMode::Fit;
};

void RegisterImageLib(TFunctionTable& table, TBasicEngine* engine, TLineList* console);
