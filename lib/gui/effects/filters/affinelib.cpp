/*
 * Turns and scales an object's picture about a centre: Forward builds one matrix, which Filter
 * inverts to get back to source points and Padding uses to find how far the turned rectangle
 * reaches past its edges.
 */
#include "lib/gui/effects/filters/affinelib.h"

#include "lib/gui/effects/filters/distortion.h"

namespace {

enum { kCenterX, kCenterY, kRotation, kScale };

// Turns the parent by the rotation (degrees, clockwise on screen) and scales
// it about the centre (relative to the parent), for a parent of `size`
// placed at `origin`.
QTransform Forward(const TEffectValues& v, QPointF origin, QSizeF size) {
  const QPointF c = origin + QPointF(v[kCenterX] * size.width(), v[kCenterY] * size.height());
  // Qt applies the last call first: the centre goes to the origin, then come scale, turn and the
  // move back. With scale 2, no turn and the centre at 50, x = 0 becomes -50, -100, then -50.
  return QTransform().translate(c.x(), c.y()).rotate(v[kRotation]).scale(v[kScale], v[kScale]).translate(-c.x(), -c.y());
}

QImage Filter(const QImage& picture, const TEffectValues& v, const TEffectContext& where) {
  const QRectF r = distort::ParentRect(where);
  bool invertible = false;
  const QTransform toSource = Forward(v, r.topLeft(), r.size()).inverted(&invertible);
  // Scale 0 has no inverse; the picture then comes back unchanged.
  return invertible ? distort::ByMatrix(picture, toSource) : picture;
}

int Padding(const TEffectValues& v, QSizeF size) {
  return distort::Overreach(Forward(v, {}, size).map(QRectF(QPointF(), size)), size);
}

}  // namespace

void RegisterAffineTransformEffectLib(TFunctionTable& table) {
  using namespace effects;
  static const TEffectUnit unit({
      .Prefix = "affine",
      .ClassName = "TAffineTransformEffect",
      .Params = {distort::kCentreX, distort::kCentreY, {"Rotation", 0, -180, 180}, {"Scale", 1, 0.05, 4}},
      .Creation = {{kRotation, 0}, {kCenterX, 0.5}, {kCenterY, 0.5}, {kScale, 1}},
      .Keys = Rows({distort::CentreKeys(kCenterX, kCenterY, TSetRule::Clamp, 0, 1),
                    Prop("_rotation", kRotation, TSetRule::Unbounded), Prop("_scale", kScale, TSetRule::Unbounded)}),
      .Filter = Filter,
      .SizedPadding = Padding,
      .Reach = TEffectReach::Object,
  });
  unit.Register(table);
}
