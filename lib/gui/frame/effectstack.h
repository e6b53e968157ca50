#pragma once
// The one graphics effect of an object's widget: it takes the widget's
// picture once, applies the object's pixel effects (its effect children, in
// child order) and then the object's opacity.

#include <QGraphicsEffect>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSizeF>
#include <cstdint>

class TGuiObject;

// Where the object lies in the picture an effect filters.
struct TEffectContext {
  QPoint Origin;    // the object's (0, 0) in the picture, in pixels
  QSizeF Size;      // the object's size in its own units
  qreal Scale = 1;  // pixels per unit
};

// What an effect's result at a pixel is made of, so that the stack can leave
// out of the picture what cannot show.
enum class TEffectReach : std::uint8_t {
  Whole,   // anything in the picture, its edges too: it gets all of it
  Near,    // the picture within the effect's padding around the pixel
  // The pixel and what lies over the object and within the padding of the
  // effects before it; a sample beyond the picture is transparent (a map
  // of the object: a perspective, a turn)
  Object,
};

// A pixel effect attached to an object. Effects are children of the object
// that implement this; a filter is a function of the picture alone.
class IPixelEffect {
public:
  virtual ~IPixelEffect() = default;
  virtual bool EffectActive() const = 0;
  // How far the effect may draw outside the object, in pixels at scale 1.
  virtual int EffectPadding() const { return 0; }
  virtual TEffectReach EffectReach() const { return TEffectReach::Whole; }
  // Filters a premultiplied ARGB32 picture of the object (padded on every
  // side by the largest padding of the active effects, times the scale, and
  // cut to what the reaches of the effects need for what can show).
  virtual QImage ApplyEffect(const QImage& picture, const TEffectContext& where) = 0;
};

class TEffectStack : public QGraphicsEffect {
public:
  explicit TEffectStack(TGuiObject* owner);
  static bool HasActiveEffects(const TGuiObject* owner);
  // Something the stack draws changed.
  void Changed();
  // The owner goes while its widget waits for the event loop to delete it
  // (freed inside one of its own events): from now on the stack draws
  // nothing and asks the owner nothing.
  void Forget() { FOwner = nullptr; }
  // Repaints what the last draw covered around `widget`, for when the stack
  // or the widget goes: Qt repaints only what the effects reach by then.
  void Erase(QWidget* widget) const;

protected:
  QRectF boundingRectFor(const QRectF& rect) const override;
  void draw(QPainter* painter) override;

private:
  int Padding() const;
  // The padding in the widget's pixels.
  qreal PixelPadding() const;
  // The part of the padded picture the effects need for what `shown` can
  // show of it, all in the picture's pixels at `scale` pixels a unit.
  QRect Needed(const QRect& padded, const QRect& object, const QRect& shown, qreal scale) const;
  TGuiObject* FOwner;
  qreal FPadding = -1;  // what the bounding rectangle was last worked out for
  QRect FDrawn;  // in the widget's coordinates
};
