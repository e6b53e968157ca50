/*
 * Defines the glow effect, whose softness sets both the spread of the blur and the padding around
 * the parent. Its colour can be written as text and read as a number or as text.
 */
#include "lib/gui/effects/filters/glowlib.h"

#include "lib/gui/effects/filters/effectframe.h"
#include "lib/gui/effects/pixels.h"

namespace {

enum { kSoftness, kColor, kOpacity };

// Softness 1 spreads the glow with a deviation of one and a half pixels.
double Sigma(const TEffectValues& v, qreal scale) { return v[kSoftness] * 1.5 * scale; }

QImage Filter(const QImage& picture, const TEffectValues& v, const TEffectContext& where) {
  return pix::GlowFilter(picture, Sigma(v, where.Scale), QRgb(v[kColor]), float(v[kOpacity]));
}

// Must use the same Sigma as Filter, or the glow would be cut off; softness 4 gives a deviation of
// 6.
int Padding(const TEffectValues& v) { return pix::BlurReach(Sigma(v, 1)); }

TEffectKey ColorText() {
  TEffectKey k = effects::Getter("_color", kColor, TGetForm::ColorText);
  // Messages from this key show this name instead of the key's own.
  k.Name = QStringLiteral("glow_color");
  return k;
}

}  // namespace

void RegisterGlowEffectLib(TFunctionTable& table) {
  // There is no Creation list, so a new glow keeps the initial values. Softness and Opacity have
  // no class bounds: the setters clamp them, but property writes do not.
  static const TEffectUnit unit({
      .Prefix = "glow",
      .ClassName = "TBasGlowEffect",
      .Style = TEffectStyle::Preset,
      .Params = {{"Softness", 4},
                 {"GlowColor", 0xFFFFFF00u, 0, 0, TParamType::Color},
                 {"Opacity", 0.9}},
      .Keys = effects::Rows({
          effects::Prop("_softness", kSoftness, TSetRule::Clamp, 0, 9),
          {effects::Setter("_color", kColor, TSetRule::ColorText), effects::Getter("_color", kColor), ColorText()},
          effects::Prop("_opacity", kOpacity, TSetRule::Clamp, 0, 1),
      }),
      .ExtraErrors = {{6, "Invalid color value"}},
      .Filter = Filter,
      .Padding = Padding,
      .Reach = TEffectReach::Near,
  });
  unit.Register(table);
}
