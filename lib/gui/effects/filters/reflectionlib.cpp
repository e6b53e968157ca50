/*
 * Blends a flipped, fading copy of the parent's bottom rows into the picture below the parent. The
 * filter first turns length and offset into whole pixel rows, then blends row by row. The padding
 * function measures the same reflection in unscaled units, so a change to where it ends belongs in
 * both.
 */
#include "lib/gui/effects/filters/reflectionlib.h"

#include <cmath>

#include "lib/gui/effects/filters/distortion.h"

namespace {

enum { kLength, kOpacity, kOffset };

// The bottom `length` of the parent (a fraction of its height), mirrored
// `offset` units below it, fading from the opacity to nothing; the picture
// is drawn over it.
QImage Filter(const QImage& picture, const TEffectValues& v, const TEffectContext& where) {
  const QImage src = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  const QRectF r = distort::ParentRect(where);
  const int bottom = int(std::lround(r.bottom())), rows = int(std::lround(v[kLength] * r.height()));
  const double gap = std::round(v[kOffset] * where.Scale);
  // The test is made while the gap is still a double, so a huge offset returns here before the
  // conversion to int.
  if (rows <= 0 || bottom + gap >= src.height()) return src;
  const int start = bottom + int(gap);
  // Rows are read from src and written to out, so a reflected row is not mirrored again.
  QImage out = pix::Copy(src);
  for (int k = 0; k < rows; ++k) {
    const int y = start + k, from = bottom - 1 - k;
    if (y < 0 || y >= src.height() || from < 0 || from >= src.height()) continue;
    // With 50 rows and opacity 0.5 the fade runs from 0.495 in the first row to 0.005 in the last.
    const double fade = v[kOpacity] * (1 - (k + 0.5) / rows);
    const auto* mirror = reinterpret_cast<const QRgb*>(src.constScanLine(from));
    auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = 0; x < src.width(); ++x) {
      const QRgb top = row[x], under = mirror[x];
      // The reflection shows only through what the picture leaves uncovered; as colours are
      // premultiplied, its share is simply added.
      const double keep = fade * (255 - qAlpha(top)) / 255.0;
      const auto mix = [&](int t, int u) { return t + int(std::lround(u * keep)); };
      row[x] = qRgba(mix(qRed(top), qRed(under)), mix(qGreen(top), qGreen(under)), mix(qBlue(top), qBlue(under)),
                     mix(qAlpha(top), qAlpha(under)));
    }
  }
  return out;
}

int Padding(const TEffectValues& v, QSizeF size) {
  return distort::Overreach(QPolygonF({QPointF(0, size.height() + v[kOffset] + v[kLength] * size.height())}), size);
}

}  // namespace

void RegisterReflectionEffectLib(TFunctionTable& table) {
  using namespace effects;
  static const TEffectUnit unit({
      .Prefix = "reflection",
      .ClassName = "TReflectionEffect",
      .Params = {{"Length", 0.5, 0.1, 1}, {"Opacity", 0.5}, {"Offset", 0, -1e10, 1e10, TParamType::Int}},
      .Keys = Rows({Prop("_length", kLength, TSetRule::Clamp, 0, 1), Prop("_opacity", kOpacity, TSetRule::Clamp, 0, 1),
                    Prop("_offset", kOffset, TSetRule::IntAtLeast, 0)}),
      .Filter = Filter,
      .SizedPadding = Padding,
      .Reach = TEffectReach::Object,
  });
  unit.Register(table);
}
