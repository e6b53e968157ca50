/*
 * Keeps a picture as a GUI object entered in the handle table and parented to its owner, whose
 * widget is asked to repaint after a change. A lookup leads from an image control's handle to its
 * bitmap.
 */
#include "lib/gui/frame/bitmap.h"

#include "lib/gui/frame/family.h"

namespace {

// Bitmaps have no built-ins of their own and raise no events.
TGuiFamily& BitmapFamily() {
  static TGuiFamily f("bitmap", kBitmapKind);
  return f;
}

}  // namespace

TGuiBitmap::TGuiBitmap(TGuiObject* owner) : TGuiObject(BitmapFamily()) {
  THandleTable::Add(this, kBitmapKind);
  SetParent(owner);
}

void TGuiBitmap::SetPicture(const QImage& picture) {
  FPicture = picture.isNull() ? QImage() : picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  Changed();
}

void TGuiBitmap::Fill(std::uint32_t argb) {
  if (FPicture.isNull()) return;
  FPicture.fill(QColor::fromRgba(argb));
  Changed();
}

void TGuiBitmap::Changed() {
  if (TGuiObject* owner = Parent())
    if (QWidget* w = owner->Widget()) w->update();
}

TGuiBitmap* ImageControlBitmap(THandle h) {
  auto* o = ResolveHandle<TGuiObject>(h, kImageControlKind);
  // A cast from null gives null, so an unresolved handle needs no check before this.
  auto* image = dynamic_cast<IImageControl*>(o);
  return image ? &image->Bitmap() : nullptr;
}
