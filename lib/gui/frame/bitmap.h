#pragma once
// Pictures that GUI objects hold: the bitmap an image control shows, a
// sprite sheet, a transition's target. A bitmap is a GUI object of its own
// kind (kBitmapKind), a child of the object that holds it, and goes with it.
// Families that take "a bitmap" or "an image control" copy its picture.

#include <QImage>

#include "lib/gui/frame/guiobject.h"

class TGuiBitmap : public TGuiObject {
public:
  // An empty picture, entered in the handle table and held by `owner`.
  explicit TGuiBitmap(TGuiObject* owner);
  QString ClassName() const override { return QStringLiteral("TBitmap"); }

  const QImage& Picture() const { return FPicture; }
  // Kept as premultiplied ARGB32, the form every pixel filter takes; the
  // owner's widget repaints.
  void SetPicture(const QImage& picture);
  bool IsEmpty() const { return FPicture.isNull(); }
  // Every pixel in one colour (ARGB); an empty picture stays empty.
  void Fill(std::uint32_t argb);

private:
  void Changed();
  QImage FPicture;
};

// What an object of kImageControlKind offers: the bitmap it shows.
class IImageControl {
public:
  virtual ~IImageControl() = default;
  virtual TGuiBitmap& Bitmap() = 0;
};

// The bitmap of the live image control named by `h`; nullptr for nil, a
// freed handle or any other object.
TGuiBitmap* ImageControlBitmap(THandle h);
