/*
 * Builds two effect families from one filter template and one definition builder, told apart by a
 * compile-time flag, their names and their key suffixes. On a draw, Filter packs the current
 * values into a pix::TBloom and leaves the pixel work to pix::BloomFilter. Def ties the value
 * slots to parameters, starting values and keys, and each Register function adds the finished unit
 * to the function table.
 */
#include "lib/gui/effects/filters/bloomlib.h"

#include "lib/gui/effects/colourpixels.h"
#include "lib/gui/effects/filters/effectframe.h"

namespace {

// These index the effect's values, so their order must match the rows of Params in Def.
enum { kIntensity, kBaseIntensity, kSaturation, kBaseSaturation };

// The bright or dark part spreads with a deviation of four pixels.
constexpr double kSpread = 4;

template <bool Gloom>
QImage Filter(const QImage& picture, const TEffectValues& v, const TEffectContext& where) {
  const pix::TBloom b{v[kIntensity], v[kBaseIntensity], v[kSaturation], v[kBaseSaturation]};
  // The deviation follows the scale so the spread keeps its proportion to the object: at scale 2
  // it is 8 pixels.
  return pix::BloomFilter(picture, b, kSpread * where.Scale, Gloom);
}

// Bloom and gloom share their parameters, ranges and starting values (the
// class's, then the creator's); the first and third differ only in name.
struct TNames {
  const char* Intensity;
  const char* Saturation;
  const char* IntensityKey;
  const char* SaturationKey;
};

TEffectUnitDef Def(const char* prefix, const char* className, TNames n, TEffectFilter filter) {
  using namespace effects;
  return {.Prefix = prefix,
          .ClassName = className,
          .Params = {{n.Intensity, 1, 0, 1}, {"BaseIntensity", 0.5, 0, 1}, {n.Saturation, 1, 0, 1},
                     {"BaseSaturation", 0.5, 0, 1}},
          .Creation = {{kIntensity, 0.5}, {kBaseIntensity, 1}, {kSaturation, 1}, {kBaseSaturation, 1}},
          .Keys = Rows({Prop(n.IntensityKey, kIntensity, TSetRule::Clamp, 0, 1),
                        Prop("_baseintensity", kBaseIntensity, TSetRule::Clamp, 0, 1),
                        Prop(n.SaturationKey, kSaturation, TSetRule::Clamp, 0, 1),
                        Prop("_basesaturation", kBaseSaturation, TSetRule::Clamp, 0, 1)}),
          .Filter = filter};
}

}  // namespace

void RegisterBloomEffectLib(TFunctionTable& table) {
  // The static is built on the first call and lives until the program ends.
  static const TEffectUnit unit(Def("bloom", "TBloomEffect",
                                    {"BloomIntensity", "BloomSaturation", "_bloomintensity", "_bloomsaturation"},
                                    Filter<false>));
  unit.Register(table);
}

void RegisterGloomEffectLib(TFunctionTable& table) {
  static const TEffectUnit unit(Def("gloom", "TGloomEffect",
                                    {"GloomIntensity", "GloomSaturation", "_gloomintensity", "_gloomsaturation"},
                                    Filter<true>));
  unit.Register(table);
}
