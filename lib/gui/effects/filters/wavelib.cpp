#include "lib/gui/effects/filters/wavelib.h"

#include <cmath>
#include <numbers>

#include "lib/gui/effects/filters/distortion.h"

namespace {

enum { kTime, kWaveSize };

// The wave size is the wave length in pixels; the rows swing sideways by an
// eighth of it, and the time is the wave's phase in radians, so a program
// moves the wave by counting the time up. The picture waves inside its own
// frame: where a row swings in from beyond an edge it repeats the edge
// pixel, so the frame keeps no gaps.
double Swing(const TEffectValues& v) { return v[kWaveSize] / 8; }

QImage Filter(const QImage& picture, const TEffectValues& v, const TEffectContext& where) {
  const double length = v[kWaveSize] * where.Scale, swing = Swing(v) * where.Scale;
  const double top = distort::ParentRect(where).top();
  if (!(length > 0)) return picture;
  const int width = picture.width();
  return pix::Remap(picture, [&](int y, QPointF* out) {
    const double shift = swing * std::sin(2 * std::numbers::pi * (y + 0.5 - top) / length + v[kTime]);
    for (int x = 0; x < width; ++x) out[x] = QPointF(x + 0.5 - shift, y + 0.5);
  });
}

}  // namespace

void RegisterWaveEffectLib(TFunctionTable& table) {
  using namespace effects;
  static const TEffectUnit unit({
      .Prefix = "wave",
      .ClassName = "TWaveEffect",
      .Params = {{"Time", 0, 0, 2048}, {"WaveSize", 64, 32, 256}},
      .Creation = {{kWaveSize, 64}, {kTime, 0}},
      .Keys = Rows({Prop("_wavesize", kWaveSize, TSetRule::Clamp, 32, 256), Prop("_time", kTime, TSetRule::Unbounded)}),
      .Filter = Filter,
  });
  unit.Register(table);
}
