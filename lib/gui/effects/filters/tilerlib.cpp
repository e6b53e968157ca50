/*
 * Describes the tiler effect as one unit of parameters, property keys and a filter, and registers
 * it in the function table; the filter hands the current values and the effect's area to
 * pix::TilerFilter.
 */
#include "lib/gui/effects/filters/tilerlib.h"

#include "lib/gui/effects/filters/effectframe.h"
#include "lib/gui/effects/stylepixels.h"

namespace {

// These index the values in the order of .Params below, so both lists must change together.
enum { kVerticalTiles, kHorizontalTiles, kHorizontalOffset, kVerticalOffset };

QImage Filter(const QImage& picture, const TEffectValues& v, const TEffectContext& where) {
  // The horizontal count goes first here, the reverse of the enum's order.
  return pix::TilerFilter(picture, effects::Area(picture, where), v[kHorizontalTiles], v[kVerticalTiles],
                          v[kHorizontalOffset], v[kVerticalOffset]);
}

}  // namespace

void RegisterTilerEffectLib(TFunctionTable& table) {
  using namespace effects;
  // The setters only keep the counts at 1 or more; the class keeps them
  // within 0..20. No built-in reaches the offsets.
  static const TEffectUnit unit({
      .Prefix = "tiler",
      .ClassName = "TTilerEffect",
      .Params = {{"VerticalTileCount", 4, 0, 20},
                 {"HorizontalTileCount", 3, 0, 20},
                 {"HorizontalOffset", 0, 0, 1},
                 {"VerticalOffset", 0, 0, 1}},
      .Creation = {{kVerticalTiles, 1}, {kHorizontalTiles, 1}},
      .Keys = Rows({Prop("_vtiles", kVerticalTiles, TSetRule::AtLeast, 1),
                    Prop("_htiles", kHorizontalTiles, TSetRule::AtLeast, 1)}),
      .Filter = Filter,
  });
  unit.Register(table);
}
