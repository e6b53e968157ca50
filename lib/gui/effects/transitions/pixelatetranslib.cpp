#include "lib/gui/effects/transitions/pixelatetranslib.h"

#include <cmath>
#include <cstring>

#include "lib/gui/effects/pixels.h"
#include "lib/gui/effects/transitions/moves.h"

namespace {

// Each `side` by `side` block of `img` inside `rect`, counted from the
// rectangle's top left, filled with the rounded mean of its pixels.
void Blocks(QImage& img, QRect rect, int side) {
  rect &= img.rect();
  if (side <= 1 || rect.isEmpty()) return;
  img.bits();  // detached here, not by the bands writing at once
  const int bands = (rect.height() + side - 1) / side;
  pix::ParallelRows(bands, rect.width() * side, [&](int first, int last) {
    for (int b = first; b < last; ++b) {
      const int y0 = rect.top() + b * side, y1 = std::min(y0 + side, rect.bottom() + 1);
      for (int x0 = rect.left(); x0 <= rect.right(); x0 += side) {
        const int x1 = std::min(x0 + side, rect.right() + 1);
        std::uint32_t sum[4] = {};
        for (int y = y0; y < y1; ++y) {
          const std::uint8_t* p = img.constScanLine(y) + x0 * 4;
          for (int x = x0; x < x1; ++x, p += 4)
            for (int c = 0; c < 4; ++c) sum[c] += p[c];
        }
        const std::uint32_t count = std::uint32_t((x1 - x0) * (y1 - y0));
        std::uint8_t mean[4];
        for (int c = 0; c < 4; ++c) mean[c] = std::uint8_t((sum[c] + count / 2) / count);
        for (int y = y0; y < y1; ++y) {
          std::uint8_t* p = img.scanLine(y) + x0 * 4;
          for (int x = x0; x < x1; ++x, p += 4) std::memcpy(p, mean, 4);
        }
      }
    }
  });
}

}  // namespace

// Both pictures turn into blocks that grow to an eighth of the shorter side
// (at least 2 pixels) half way and shrink again, each block the mean of its
// pixels, while the two blend by the progress.
QImage pixelatetrans::Blend(const QImage& picture, const QImage& target, double progress, const TEffectValues&,
                            const TEffectContext& where) {
  const trans::TBox box(where);
  const int side = 1 + int(std::floor(trans::Peak(progress) * (std::max(2.0, box.Unit / 8) - 1)));
  return trans::MixChanged(picture, target, progress, where, [&](const QImage& image, bool) {
    QImage blocks = trans::Writable(image);
    Blocks(blocks, box.Rect, side);
    return blocks;
  });
}

void RegisterPixelateTransitionEffectLib(TFunctionTable& table) {
  static const TTransitionUnit unit({
      .Prefix = "pixelatetrans",
      .ClassName = "TPixelateTransitionEffect",
      .Style = TTransitionStyle::C2,
      .Blend = pixelatetrans::Blend,
  });
  unit.Register(table);
}
