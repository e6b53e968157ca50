#include "lib/gui/frame/effectstack.h"

#include <QPainter>
#include <QPixmap>

#include "lib/gui/frame/guiobject.h"

namespace {

template <class F>
void ForEachEffect(const TGuiObject* owner, F f) {
  if (!owner) return;
  for (TGuiObject* c : owner->Children())
    if (auto* e = dynamic_cast<IPixelEffect*>(c))
      if (e->EffectActive()) f(*e);
}

}  // namespace

TEffectStack::TEffectStack(TGuiObject* owner) : FOwner(owner) {}

bool TEffectStack::HasActiveEffects(const TGuiObject* owner) {
  bool any = false;
  ForEachEffect(owner, [&](IPixelEffect&) { any = true; });
  return any;
}

void TEffectStack::Changed() {
  updateBoundingRect();
  update();
}

int TEffectStack::Padding() const {
  int pad = 0;
  ForEachEffect(FOwner, [&](IPixelEffect& e) { pad = std::max(pad, e.EffectPadding()); });
  return pad;
}

QRectF TEffectStack::boundingRectFor(const QRectF& rect) const {
  const int pad = Padding();
  return rect.adjusted(-pad, -pad, pad, pad);
}

void TEffectStack::draw(QPainter* painter) {
  if (!FOwner) return;
  const qreal opacity = FOwner->EffectOpacity();
  if (opacity <= 0) return;
  if (!HasActiveEffects(FOwner)) {
    // A widget source ignores the painter's opacity: draw its picture.
    QPoint offset;
    const QPixmap source = sourcePixmap(Qt::DeviceCoordinates, &offset, QGraphicsEffect::NoPad);
    if (source.isNull()) return;
    painter->save();
    painter->setWorldTransform(QTransform());
    painter->setOpacity(painter->opacity() * opacity);
    painter->drawPixmap(offset, source);
    painter->restore();
    return;
  }
  QPoint offset;
  const QPixmap source = sourcePixmap(Qt::DeviceCoordinates, &offset, QGraphicsEffect::PadToEffectiveBoundingRect);
  if (source.isNull()) return;
  QImage picture = source.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
  TEffectContext where;
  where.Scale = painter->deviceTransform().m11();
  if (where.Scale <= 0) where.Scale = 1;
  // The picture may be cut where the padded rectangle leaves the window, so
  // the object's origin comes from the painter, not from the padding.
  where.Origin = painter->deviceTransform().map(QPointF(0, 0)).toPoint() - offset;
  where.Size = FOwner->ClientSize();
  ForEachEffect(FOwner, [&](IPixelEffect& e) {
    QImage next;
    try {
      next = e.ApplyEffect(picture, where);
    } catch (...) {
      // A filter that fails (out of memory) leaves the picture as it was:
      // nothing may escape into Qt's paint.
    }
    if (!next.isNull()) picture = std::move(next);
  });
  painter->save();
  painter->setWorldTransform(QTransform());
  painter->setOpacity(painter->opacity() * opacity);
  painter->drawImage(offset, picture);
  painter->restore();
}
