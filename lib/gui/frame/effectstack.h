#pragma once
// The one graphics effect of a control's widget: it applies the control's
// pixel effects (its effect children, in child order) to the picture of the
// widget and then the control's opacity.

#include <QGraphicsEffect>
#include <QImage>
#include <QPoint>
#include <QSizeF>

class TGuiControl;

// Where the control lies in the picture an effect filters.
struct TEffectContext {
  QPoint Origin;    // the control's (0, 0) in the picture, in pixels
  QSizeF Size;      // the control's size in its own units
  qreal Scale = 1;  // pixels per unit
};

// A pixel effect attached to a control. Effects are children of the control
// that implement this; a filter is a function of the picture alone.
class IPixelEffect {
public:
  virtual ~IPixelEffect() = default;
  virtual bool EffectActive() const = 0;
  // How far the effect may draw outside the control, in pixels.
  virtual int EffectPadding() const { return 0; }
  // Filters a premultiplied ARGB32 picture of the control.
  virtual QImage ApplyEffect(const QImage& picture, const TEffectContext& where) = 0;
};

class TEffectStack : public QGraphicsEffect {
public:
  explicit TEffectStack(TGuiControl* owner);
  static bool HasActiveEffects(const TGuiControl* owner);
  // Something the stack draws changed.
  void Changed();

protected:
  QRectF boundingRectFor(const QRectF& rect) const override;
  void draw(QPainter* painter) override;

private:
  int Padding() const;
  TGuiControl* FOwner;
};
