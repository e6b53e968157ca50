#include "lib/gui/frame/effectstack.h"

#include <QPainter>
#include <QPixmap>
#include <QTransform>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <cstring>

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

// What can show around the widget, in its coordinates: what lies inside
// every widget it sits in.
QRect Showable(const QWidget* widget) {
  QRect shown(QPoint(-QWIDGETSIZE_MAX, -QWIDGETSIZE_MAX), QPoint(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
  for (const QWidget* w = widget; !w->isWindow() && w->parentWidget();) {
    w = w->parentWidget();
    shown &= QRect(widget->mapFrom(w, QPoint()), w->size());
  }
  return shown;
}

// Copies `from` into `into` with its top left at `at`; what falls outside
// is left out.
void Place(QImage& into, const QImage& from, QPoint at) {
  const QRect r = QRect(at, from.size()) & into.rect();
  for (int y = r.top(); y <= r.bottom(); ++y)
    std::memcpy(into.scanLine(y) + std::size_t(r.left()) * 4,
                from.constScanLine(y - at.y()) + std::size_t(r.left() - at.x()) * 4, std::size_t(r.width()) * 4);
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

QRect TEffectStack::Needed(const QRect& padded, const QRect& object, const QRect& shown, qreal scale) const {
  qreal near = 0;
  int maps = 0;
  bool whole = false;
  ForEachEffect(FOwner, [&](IPixelEffect& e) {
    switch (e.EffectReach()) {
      case TEffectReach::Whole: whole = true; break;
      case TEffectReach::Object: ++maps; break;
      case TEffectReach::Near: near += std::ceil(e.EffectPadding() * scale); break;
    }
  });
  // A near effect is exact where the picture reaches its padding beyond;
  // what it draws from the picture's cut edges is as far inside again, and
  // a map after it must not bring that into sight.
  int m = int(std::min(2 * near, qreal(QWIDGETSIZE_MAX)));
  // A second map may bring into sight what the first drew out of it, and an
  // effect of the whole picture may read any of it: they get the picture
  // but for what a map throws further past what shows than half its larger
  // side, which would cost them millions of pixels that never show.
  if (whole || maps > 1) m = std::min(m + std::max(shown.width(), shown.height()) / 2, QWIDGETSIZE_MAX);
  return padded & (shown.adjusted(-m, -m, m, m) | object.adjusted(-m, -m, m, m));
}

QRectF TEffectStack::boundingRectFor(const QRectF& rect) const {
  const qreal pad = PixelPadding();
  return rect.adjusted(-pad, -pad, pad, pad);
}

void TEffectStack::draw(QPainter* painter) {
  if (!FOwner) return;
  const qreal opacity = FOwner->EffectOpacity();
  if (opacity <= 0) return;
  const QTransform& world = painter->worldTransform();
  if (!HasActiveEffects(FOwner)) {
    // A widget source ignores the painter's opacity: draw its picture.
    QPoint offset;
    const QPixmap source = sourcePixmap(Qt::DeviceCoordinates, &offset, QGraphicsEffect::NoPad);
    if (source.isNull()) return;
    FDrawn = world.inverted().mapRect(QRectF(QPointF(offset), QSizeF(source.size()))).toAlignedRect();
    painter->save();
    painter->setWorldTransform(QTransform());
    painter->setOpacity(painter->opacity() * opacity);
    painter->drawPixmap(offset, source);
    painter->restore();
    return;
  }
  const QWidget* widget = FOwner->EffectWidget();
  if (!widget) return;
  // Local units to device pixels: a painted object may lie moved, turned and
  // scaled in its widget.
  const QTransform toDevice = FOwner->LocalToWidget() * painter->deviceTransform();
  bool inverts = false;
  const QTransform fromDevice = toDevice.inverted(&inverts);
  const bool turned = !Upright(toDevice) && inverts;
  // Turned, mirrored or scaled unevenly, the effects work on the object
  // upright in its own coordinates at `s` pixels a unit: `pixels` gives the
  // pixels of that picture that cover a local rectangle, `upright` those
  // that cover a rectangle of the device.
  const qreal s = std::clamp(painter->deviceTransform().m11(), 0.25, 16.0);
  const auto pixels = [&](const QRectF& local) {
    // Held to ints: an object scaled to almost nothing maps the device far.
    const auto held = [](qreal v) { return std::isfinite(v) ? int(std::clamp(v, -1e9, 1e9)) : 0; };
    return QRect(QPoint(held(std::floor(local.left() * s)), held(std::floor(local.top() * s))),
                 QPoint(held(std::ceil(local.right() * s)) - 1, held(std::ceil(local.bottom() * s)) - 1));
  };
  const auto upright = [&](const QRect& device) { return pixels(fromDevice.mapRect(QRectF(device))); };
  // The padded picture, as far as the effects need it for what can show:
  // a far corner pads by thousands of pixels that lie outside the window.
  // Qt's turned drawing rounds by where each row of it starts, so a turned
  // picture cut differs by a level here and there: it is cut only when the
  // whole would be large.
  const QRect object = world.mapRect(QRectF(widget->rect())).toAlignedRect();
  const QRect padded = boundingRectFor(QRectF(object)).toAlignedRect();
  const QRect shown = world.mapRect(QRectF(Showable(widget))).toAlignedRect();
  constexpr qint64 kTurnedWhole = 4LL * 1024 * 1024;
  const QRect turnedWhole = turned ? upright(padded) : QRect();
  const bool cutTurned = turned && qint64(turnedWhole.width()) * turnedWhole.height() > kTurnedWhole;
  const QRect area =
      turned && !cutTurned ? padded : Needed(padded, object, shown, LengthScale(FOwner->LocalToWidget()));
  if (area.isEmpty()) return;
  QImage picture;
  QPoint offset;  // the picture's top left on the device
  if (area == padded) {
    // Qt draws the widget into the padded picture at once.
    const QPixmap source = sourcePixmap(Qt::DeviceCoordinates, &offset, QGraphicsEffect::PadToEffectiveBoundingRect);
    if (source.isNull()) return;
    picture = source.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
  } else {
    picture = QImage(area.size(), QImage::Format_ARGB32_Premultiplied);
    if (picture.isNull()) return;
    QPoint at;
    const QPixmap source = sourcePixmap(Qt::DeviceCoordinates, &at, QGraphicsEffect::NoPad);
    if (source.isNull()) return;
    picture.fill(Qt::transparent);
    offset = area.topLeft();
    Place(picture, source.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied), at - offset);
  }
  // Where the picture lies and what the draw may cover, on the device.
  const QRect here(offset, picture.size());
  const QRect reach = area == padded ? here : padded;
  TEffectContext where;
  where.Size = FOwner->ClientSize();
  QRect cut = picture.rect();  // what the effects filter of the picture
  QTransform back = QTransform::fromTranslate(offset.x(), offset.y());
  if (!turned) {
    where.Scale = Upright(toDevice) ? toDevice.m11() : painter->deviceTransform().m11();
    if (where.Scale <= 0) where.Scale = 1;
    // The picture may be cut where the padded rectangle leaves the window, so
    // the object's origin comes from the transform, not from the padding.
    where.Origin = (Upright(toDevice) ? toDevice : painter->deviceTransform()).map(QPointF(0, 0)).toPoint() - offset;
    FDrawn = world.inverted().mapRect(QRectF(reach)).toAlignedRect();
  } else {
    // The effects work on the object upright (a shadow falls, a transition
    // fills, as on the object itself), and their result is turned as the
    // object is.
    const QRect px = upright(here);
    if (px.isEmpty() || qint64(px.width()) * px.height() > 64LL * 1024 * 1024) return;
    const QRectF all(upright(reach));
    FDrawn = world.inverted().mapRect(toDevice.mapRect(QRectF(all.topLeft() / s, all.size() / s))).toAlignedRect();
    // The upright picture holds whatever the device rectangle covers, turned
    // back: mostly room around the object and what never shows. Where it is
    // large, the effects filter only what they need of it, as for an upright
    // object. Qt turns only the rows of that part into the picture, and the
    // picture keeps its size: Qt's turned drawing rounds by where each row
    // starts and ends, so what shows gets the pixels the whole would give.
    // A small picture goes whole (where a map magnifies, it carries the
    // smoothing around the object past its padding, and that shows as ever).
    cut = QRect(QPoint(), px.size());
    constexpr qint64 kUprightWhole = 1024 * 1024;
    if (cutTurned || qint64(px.width()) * px.height() > kUprightWhole) {
      // Qt's smoothing spreads an edge by two device pixels each way.
      const qreal span = s * std::max(std::hypot(fromDevice.m11(), fromDevice.m12()),
                                      std::hypot(fromDevice.m21(), fromDevice.m22()));
      const int smooth = int(std::ceil(2 * std::min(span, qreal(QWIDGETSIZE_MAX)))) + 1;
      const auto inPicture = [&](const QRect& r) {
        return r.translated(-px.topLeft()).adjusted(-smooth, -smooth, smooth, smooth);
      };
      // What the object draws, as far as the picture holds it.
      const QRectF local = FOwner->LocalBounds() & fromDevice.mapRect(QRectF(here));
      const QRect drawn = local.isEmpty() ? QRect() : inPicture(pixels(local));
      const int pad = int(std::ceil(Padding() * s));
      const QRect needed = Needed(cut & drawn.adjusted(-pad, -pad, pad, pad), drawn, inPicture(upright(shown)), s);
      if (needed.isEmpty()) return;
      // Cut out, the part is copied there and back: worth it where it
      // leaves out a good part of the picture.
      if (qint64(needed.width()) * needed.height() * 4 < qint64(px.width()) * px.height() * 3) cut = needed;
    }
    QImage turnedPicture(px.size(), QImage::Format_ARGB32_Premultiplied);
    if (turnedPicture.isNull()) return;
    turnedPicture.fill(Qt::transparent);
    const QTransform toPicture = QTransform::fromScale(s, s) * QTransform::fromTranslate(-px.left(), -px.top());
    QPainter p(&turnedPicture);
    if (cut.height() < px.height()) p.setClipRect(QRect(0, cut.top(), px.width(), cut.height()));
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setTransform(back * fromDevice * toPicture);
    p.drawImage(0, 0, picture);
    p.end();
    picture = std::move(turnedPicture);
    where.Scale = s;
    where.Origin = -px.topLeft();
    back = toPicture.inverted() * toDevice;
  }
  QImage whole;
  if (cut != picture.rect()) {
    whole = std::move(picture);
    picture = whole.copy(cut);
    where.Origin -= cut.topLeft();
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
  if (!whole.isNull()) {
    Place(whole, picture.convertToFormat(QImage::Format_ARGB32_Premultiplied), cut.topLeft());
    picture = std::move(whole);
  }
  painter->save();
  painter->setWorldTransform(back);
  painter->setRenderHint(QPainter::SmoothPixmapTransform);
  painter->setOpacity(painter->opacity() * opacity);
  painter->drawImage(0, 0, picture);
  painter->restore();
}
