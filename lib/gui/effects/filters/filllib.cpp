/*
 * Registers two one-colour effects built from the same definition, differing in prefix, class name
 * and filter. FillRgb hands over just the picture and the colour, while Fill also works out the
 * object's rectangle.
 */
#include "lib/gui/effects/filters/filllib.h"

#include "lib/gui/effects/colourpixels.h"
#include "lib/gui/effects/filters/effectframe.h"

namespace {

enum { kColor };

QImage FillRgb(const QImage& picture, const TEffectValues& v, const TEffectContext&) {
  return pix::FillRgbFilter(picture, QRgb(v[kColor]));
}

QImage Fill(const QImage& picture, const TEffectValues& v, const TEffectContext& where) {
  // The picture can be larger than the object or cut it off, so the rectangle comes from the
  // context.
  return pix::FillFilter(picture, effects::Area(picture, where), QRgb(v[kColor]));
}

// Both classes start dark blue-grey; their creators make them opaque white.
TEffectUnitDef FillDef(const char* prefix, const char* className, TEffectFilter filter) {
  // The zeros after the colour only fill the range fields to reach the type; Kept does not clamp
  // colours.
  return {.Prefix = prefix,
          .ClassName = className,
          .Params = {{"Color", 0xFF203040u, 0, 0, TParamType::Color}},
          .Creation = {{kColor, 0xFFFFFFFFu}},
          .Keys = effects::Prop("_color", kColor, TSetRule::Color),
          .Filter = filter,
          .Reach = TEffectReach::Near};
}

}  // namespace

void RegisterFillRGBEffectLib(TFunctionTable& table) {
  static const TEffectUnit unit(FillDef("fillrgb", "TFillRGBEffect", FillRgb));
  unit.Register(table);
}

void RegisterFillEffectLib(TFunctionTable& table) {
  static const TEffectUnit unit(FillDef("fill", "TFillEffect", Fill));
  unit.Register(table);
}
