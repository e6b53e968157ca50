#include "lib/gui/frame/effectstack.h"

#include <QPainter>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <QPixmap>

#include "lib/gui/frame/guiobject.h"

namespace {

// Only moved and scaled evenly: the effects can work on the picture as
// drawn.
bool Upright(const QTransform& t) {
  return t.m12() == 0 && t.m21() == 0 && t.m11() > 0 && t.m11() == t.m22() && std::isfinite(t.m11()) &&
         std::isfinite(t.dx()) && std::isfinite(t.dy());
}

// How many widget pixels a local unit may cover.
qreal LengthScale(const QTransform& t) {
  const qreal s = std::max(std::hypot(t.m11(), t.m12()), std::hypot(t.m21(), t.m22()));
  return std::isfinite(s) ? std::clamp(s, 1.0, 64.0) : 1.0;
}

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

void TEffectStack::Erase(QWidget* widget) const {
  if (!widget || FDrawn.isEmpty()) return;
  if (QWidget* p = widget->parentWidget()) p->update(FDrawn.translated(widget->pos()));
  else widget->update(FDrawn);
}

void TEffectStack::Changed() {
  // A new bounding rectangle repaints what lies around the widget as well:
  // only when the effects' reach changed, not for every new value of an
  // animated amount.
  const qreal pad = PixelPadding();
  if (pad != FPadding) {
    FPadding = pad;
    updateBoundingRect();
  }
  update();
}

int TEffectStack::Padding() const {
  int pad = 0;
  ForEachEffect(FOwner, [&](IPixelEffect& e) { pad = std::max(pad, e.EffectPadding()); });
  return pad;
}

qreal TEffectStack::PixelPadding() const {
  return std::ceil(Padding() * (FOwner ? LengthScale(FOwner->LocalToWidget()) : 1.0));
}

QRectF TEffectStack::boundingRectFor(const QRectF& rect) const {
  const qreal pad = PixelPadding();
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
    FDrawn = painter->worldTransform().inverted().mapRect(QRectF(QPointF(offset), QSizeF(source.size()))).toAlignedRect();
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
  QImage picture;
  TEffectContext where;
  where.Size = FOwner->ClientSize();
  // Where the picture goes on the device.
  QTransform back = QTransform::fromTranslate(offset.x(), offset.y());
  // Local units to device pixels: a painted object may lie moved, turned and
  // scaled in its widget.
  const QTransform toDevice = FOwner->LocalToWidget() * painter->deviceTransform();
  bool inverts = false;
  const QTransform fromDevice = toDevice.inverted(&inverts);
  if (Upright(toDevice) || !inverts) {
    picture = source.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    where.Scale = Upright(toDevice) ? toDevice.m11() : painter->deviceTransform().m11();
    if (where.Scale <= 0) where.Scale = 1;
    // The picture may be cut where the padded rectangle leaves the window, so
    // the object's origin comes from the transform, not from the padding.
    where.Origin = (Upright(toDevice) ? toDevice : painter->deviceTransform()).map(QPointF(0, 0)).toPoint() - offset;
  } else {
    // Turned, mirrored or scaled unevenly: the effects work on the object
    // upright in its own coordinates (a shadow falls, a transition fills, as
    // on the object itself), and their result is turned as the object is.
    const qreal s = std::clamp(painter->deviceTransform().m11(), 0.25, 16.0);
    const QRectF area = fromDevice.mapRect(QRectF(QPointF(offset), QSizeF(source.size())));
    const QRect px(QPoint(int(std::floor(area.left() * s)), int(std::floor(area.top() * s))),
                   QPoint(int(std::ceil(area.right() * s)) - 1, int(std::ceil(area.bottom() * s)) - 1));
    if (px.isEmpty() || qint64(px.width()) * px.height() > 64LL * 1024 * 1024) return;
    picture = QImage(px.size(), QImage::Format_ARGB32_Premultiplied);
    if (picture.isNull()) return;
    picture.fill(Qt::transparent);
    const QTransform toPicture = QTransform::fromScale(s, s) * QTransform::fromTranslate(-px.left(), -px.top());
    QPainter upright(&picture);
    upright.setRenderHint(QPainter::SmoothPixmapTransform);
    upright.setTransform(QTransform::fromTranslate(offset.x(), offset.y()) * fromDevice * toPicture);
    upright.drawPixmap(0, 0, source);
    upright.end();
    where.Scale = s;
    where.Origin = -px.topLeft();
    back = toPicture.inverted() * toDevice;
  }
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
  FDrawn = painter->worldTransform().inverted().mapRect(back.mapRect(QRectF(picture.rect()))).toAlignedRect();
  painter->save();
  painter->setWorldTransform(back);
  painter->setRenderHint(QPainter::SmoothPixmapTransform);
  painter->setOpacity(painter->opacity() * opacity);
  painter->drawImage(0, 0, picture);
  painter->restore();
}
