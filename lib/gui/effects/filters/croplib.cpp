#include "lib/gui/effects/filters/croplib.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "lib/gui/effects/filters/effectframe.h"
#include "lib/gui/effects/pixels.h"

namespace {

enum { kLeftTopX, kLeftTopY, kRightBottomX, kRightBottomY };

// Keeps the pixels whose centres lie in the rectangle from the left-top
// point (inclusive) to the right-bottom one (exclusive), in the parent's
// units from its top-left corner, where they are; the rest is transparent.
// A left-top point right of or below the right-bottom one keeps nothing.
QImage Filter(const QImage& picture, const TEffectValues& v, const TEffectContext& where) {
  const QImage src = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  QImage out = pix::NewPicture(src.size());
  out.fill(0);
  // The first pixel whose centre lies at or after an edge, within [0, n].
  const auto from = [&](double edge, double origin, int n) {
    return int(std::clamp(std::ceil(origin + edge * where.Scale - 0.5), 0.0, double(n)));
  };
  const int left = from(v[kLeftTopX], where.Origin.x(), src.width());
  const int right = from(v[kRightBottomX], where.Origin.x(), src.width());
  const int top = from(v[kLeftTopY], where.Origin.y(), src.height());
  const int bottom = from(v[kRightBottomY], where.Origin.y(), src.height());
  for (int y = top; y < bottom && left < right; ++y)
    std::memcpy(out.scanLine(y) + left * 4, src.constScanLine(y) + left * 4, std::size_t(right - left) * 4);
  return out;
}

}  // namespace

void RegisterCropEffectLib(TFunctionTable& table) {
  using namespace effects;
  static const TEffectUnit unit({
      .Prefix = "crop",
      .ClassName = "TCropEffect",
      .Params = {{"LeftTop.X", 0, 0, 65535},
                 {"LeftTop.Y", 0, 0, 65535},
                 {"RightBottom.X", 150, 0, 65535},
                 {"RightBottom.Y", 150, 0, 65535}},
      .Keys = Rows({Prop("_lefttopx", kLeftTopX, TSetRule::AtLeast, 0),
                    Prop("_lefttopy", kLeftTopY, TSetRule::AtLeast, 0),
                    Prop("_rightbottomx", kRightBottomX, TSetRule::AtLeast, 0),
                    Prop("_rightbottomy", kRightBottomY, TSetRule::AtLeast, 0)}),
      .Filter = Filter,
      .Reach = TEffectReach::Near,
  });
  unit.Register(table);
}
