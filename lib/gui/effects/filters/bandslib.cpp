/*
 * Lays bands over the object's area of a picture by passing a density and an intensity to
 * pix::BandsFilter.
 */
#include "lib/gui/effects/filters/bandslib.h"

#include "lib/gui/effects/filters/effectframe.h"
#include "lib/gui/effects/stylepixels.h"

namespace {

// The order must match that of Params, as these index the values.
enum { kDensity, kIntensity };

QImage Filter(const QImage& picture, const TEffectValues& v, const TEffectContext& where) {
  return pix::BandsFilter(picture, effects::Area(picture, where), v[kDensity], v[kIntensity]);
}

}  // namespace

void RegisterBandsEffectLib(TFunctionTable& table) {
  using namespace effects;
  // Static, so the unit is built on the first call and outlives it.
  static const TEffectUnit unit({
      .Prefix = "bands",
      .ClassName = "TBandsEffect",
      .Params = {{"BandDensity", 65, 0, 150}, {"BandIntensity", 0.2, 0, 1}},
      .Creation = {{kDensity, 50}, {kIntensity, 0.5}},
      .Keys = Rows({Prop("_density", kDensity, TSetRule::Clamp, 0, 100),
                    Prop("_intensity", kIntensity, TSetRule::Clamp, 0, 1)}),
      .Filter = Filter,
  });
  unit.Register(table);
}
