// Writes one PNG per group of effects (effect-gallery OUTDIR [GROUP...]):
// each row an effect, each column the effect at some values, over a
// checkerboard so transparency shows. For looking at, not for comparing:
// the pixel tests hold what must not change.
//
//   distortions  swirl, banded swirl, pinch, magnifiers, ripple, wave, wrap
//   blurs        blur, Gaussian, box, directional and radial blur
//   lighting     glow, shadow, inner glow, bevel, reflection
//   colour       the colour adjustments, fills, bloom and gloom
//   stylise      emboss, sketches, pixelate, sharpen, toon, bands, tiler
//   transforms   affine, crop, perspective
//   transitions  every transition at a quarter, a half and three quarters
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cstdio>
#include <vector>

#include "lib/gui/effects/filters/effectframe.h"
#include "lib/gui/effects/transitions/transitionframe.h"
#include "lib/registration.h"

namespace {

// Fixes the geometry the whole program shares. Source pictures are drawn at 160x120, Filtered and
// Blended wrap each result in a 240x200 cell with kPad around the picture, and Sheet lays those
// cells out with a 16-pixel label strip above each, so one grid step is 240x216. EffectGroup and
// Transitions choose which units and values take that path, and main picks the groups. Sheet works
// out cell positions from these constants and not from the images, so code that makes cells has to
// keep to the same size.
constexpr int kW = 160, kH = 120, kPad = 40, kLabel = 16;

using TChanges = std::vector<std::pair<const char*, double>>;
// One cell of a row. Label is free text that is only printed, so it has to be kept in step with
// Changes by hand; an empty Changes shows the effect at its creation values. The strings are not
// owned, which is fine for the literals in the tables of main.
struct TColumn {
  const char* Label;
  TChanges Changes;
};
// One effect and its columns. Prefix is compared exactly with Def.Prefix in EffectUnit, and it
// also starts the label of each cell in the row.
struct TRow {
  const char* Prefix;
  std::vector<TColumn> Columns;
};

// An opaque picture with what the effects show best: a gradient, a grid of
// 2-pixel lines, a disc, a thin diagonal and text.
QImage Opaque(bool target) {
  // A new QImage has undefined pixels; the gradient below covers the full rectangle, so no
  // separate fill is needed here.
  QImage img(kW, kH, QImage::Format_ARGB32_Premultiplied);
  QPainter p(&img);
  QLinearGradient g(0, 0, kW, kH);
  g.setColorAt(0, target ? QColor(40, 90, 160) : QColor(250, 220, 120));
  g.setColorAt(1, target ? QColor(120, 200, 220) : QColor(200, 80, 60));
  p.fillRect(img.rect(), g);
  // The grid is drawn before antialiasing is switched on, so its lines stay hard-edged; the disc
  // and the diagonal come after and get smooth edges.
  p.setPen(QPen(target ? Qt::white : Qt::black, 2));
  for (int x = 20; x < kW; x += 20) p.drawLine(x, 0, x, kH);
  for (int y = 20; y < kH; y += 20) p.drawLine(0, y, kW, y);
  p.setRenderHint(QPainter::Antialiasing);
  // The target flag changes colours and the word but no positions, so in a transition the grid,
  // disc and diagonal of both pictures coincide and only the colours and text tell them apart.
  p.setBrush(target ? QColor(240, 240, 60) : QColor(30, 120, 220));
  p.setPen(Qt::NoPen);
  p.drawEllipse(QPointF(kW * 0.62, kH * 0.45), 26, 26);
  p.setPen(QPen(Qt::darkGreen, 1));
  p.drawLine(0, kH, kW, 0);
  QFont f = p.font();
  f.setPixelSize(22);
  f.setBold(true);
  p.setFont(f);
  p.setPen(target ? Qt::black : Qt::white);
  p.drawText(QRect(6, kH - 34, kW, 30), Qt::AlignLeft | Qt::AlignVCenter, target ? "Target" : "Tovik");
  return img;
}

// A rounded shape and text on a transparent ground, for glows and shadows.
QImage Shape() {
  QImage img(kW, kH, QImage::Format_ARGB32_Premultiplied);
  // Needed because the shape does not cover the whole picture, and the rest would otherwise hold
  // undefined pixels.
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(60, 140, 220));
  // Leaves 20 transparent pixels on each side (160 - 20 - 120 and 120 - 20 - 80), so a halo has
  // room inside the picture before it reaches the padding.
  p.drawRoundedRect(QRectF(20, 20, 120, 80), 16, 16);
  QFont f = p.font();
  f.setPixelSize(24);
  f.setBold(true);
  p.setFont(f);
  p.setPen(Qt::white);
  p.drawText(QRect(20, 20, 120, 80), Qt::AlignCenter, "Glow");
  return img;
}

// Squares are coloured by the parity of their column plus row, counted from the corner of r and
// not of the sheet, so the pattern starts with white in every cell. Squares that would stick out
// of r are clipped to it.
void Checkerboard(QPainter& p, const QRect& r) {
  for (int y = r.top(); y < r.bottom(); y += 10)
    for (int x = r.left(); x < r.right(); x += 10)
      p.fillRect(QRect(x, y, 10, 10).intersected(r), ((x - r.left()) / 10 + (y - r.top()) / 10) % 2 ? 0xFFC8C8C8 : 0xFFFFFFFF);
}

// Linear search by exact name. A miss is reported on stderr and returns -1, which callers must
// test before using it as an index.
int ParamIndex(const QVector<TEffectParam>& params, const char* name) {
  for (int i = 0; i < params.size(); ++i)
    if (qstrcmp(params[i].Name, name) == 0) return i;
  std::fprintf(stderr, "no parameter %s\n", name);
  return -1;
}

// Starts from the unit's creation values and overwrites only the named parameters. What gets
// stored is the result of Kept, not the raw number from the table. An unknown name is skipped, so
// the cell is still drawn, just without that change; if a name occurs twice, the later entry wins.
TEffectValues Values(const TEffectUnit& u, const TChanges& changes) {
  TEffectValues v = u.CreationValues();
  for (const auto& [name, value] : changes)
    if (const int i = ParamIndex(u.Def.Params, name); i >= 0) v[i] = u.Kept(i, value);
  return v;
}

// The picture padded by `pad` transparent pixels on every side, as the
// effect stack hands it to a filter.
QImage Padded(const QImage& img, int pad) {
  QImage out(img.width() + 2 * pad, img.height() + 2 * pad, QImage::Format_ARGB32_Premultiplied);
  out.fill(Qt::transparent);
  // The temporary painter is destroyed at the end of the statement, so painting on out has
  // finished before it is returned.
  QPainter(&out).drawImage(pad, pad, img);
  return out;
}

// Runs one effect and returns a cell of the fixed size. The filter gets the picture with a
// transparent margin, plus a context that says where in the padded image the picture starts and
// how large it is without the margin.
QImage Filtered(const TEffectUnit& u, const TChanges& changes, const QImage& img) {
  const TEffectValues v = Values(u, changes);
  const QSizeF size(img.size());
  // SizedPadding takes precedence because it also sees the picture size; Padding is asked only
  // when that is absent, and an effect with neither gets no margin.
  const int want = u.Def.SizedPadding ? u.Def.SizedPadding(v, size) : u.Def.Padding ? u.Def.Padding(v) : 0;
  // A cell has only kPad pixels around the picture, so a larger request is cut to 40 and the
  // filter then works with less room than it asked for.
  const int pad = std::min(want, kPad);
  TEffectContext where;
  where.Origin = QPoint(pad, pad);
  where.Size = size;
  const QImage out = u.Def.Filter(Padded(img, pad), v, where);
  // Centred in a picture padded by kPad, so every cell lines up.
  QImage cell(kW + 2 * kPad, kH + 2 * kPad, QImage::Format_ARGB32_Premultiplied);
  cell.fill(Qt::transparent);
  // Undoes the difference between the effect's margin and the cell's. With pad 12 the filter sees
  // 184x144 and its result is drawn at 28,28, so the picture starts at 28 + 12 = 40; with pad 40
  // it is drawn at 0,0. This relies on the filter keeping the picture at the same place in its
  // output.
  QPainter(&cell).drawImage(kPad - pad, kPad - pad, out);
  return cell;
}

// The counterpart of Filtered for transitions: the pictures go in without padding, so the result
// is drawn straight at kPad. Parameters are looked up through u.Effects, which lets Values serve
// both kinds of unit.
QImage Blended(const TTransitionUnit& u, const TChanges& changes, double progress, const QImage& img,
               const QImage& target) {
  const TEffectValues v = Values(u.Effects, changes);
  TEffectContext where;
  where.Size = QSizeF(img.size());
  const QImage out = u.Def.Blend(img, trans::PlaceTarget(target, img.size(), img.rect()), progress, v, where);
  QImage cell(kW + 2 * kPad, kH + 2 * kPad, QImage::Format_ARGB32_Premultiplied);
  cell.fill(Qt::transparent);
  QPainter(&cell).drawImage(kPad, kPad, out);
  return cell;
}

// Rows of cells with labels into one sheet.
void Sheet(const QString& file, const std::vector<std::pair<QString, std::vector<std::pair<QString, QImage>>>>& rows) {
  const int cw = kW + 2 * kPad, ch = kH + 2 * kPad + kLabel;
  std::size_t columns = 1;
  // The longest row sets the sheet width; shorter rows leave white space at their right end.
  for (const auto& r : rows) columns = std::max(columns, r.second.size());
  QImage sheet(int(columns) * cw, int(rows.size()) * ch, QImage::Format_ARGB32_Premultiplied);
  sheet.fill(Qt::white);
  QPainter p(&sheet);
  QFont f = p.font();
  f.setPixelSize(11);
  p.setFont(f);
  for (std::size_t r = 0; r < rows.size(); ++r)
    for (std::size_t c = 0; c < rows[r].second.size(); ++c) {
      // The label strip sits above the cell, hence the kLabel offset. For row 1, column 2 the
      // strip starts at 480,216 and the cell at 480,232, measuring 240x200.
      const QRect cell(int(c) * cw, int(r) * ch + kLabel, cw, ch - kLabel);
      Checkerboard(p, cell);
      p.setPen(QColor(0, 0, 0, 60));
      // Faint outline one pixel outside the picture's area. A one-pixel pen draws a rectangle one
      // larger than its width and height, so kW + 1 puts the right edge just past the last picture
      // column. It is drawn before the image, so a glow or shadow lies over it.
      p.drawRect(QRect(cell.left() + kPad - 1, cell.top() + kPad - 1, kW + 1, kH + 1));
      p.drawImage(cell.topLeft(), rows[r].second[c].second);
      p.setPen(Qt::black);
      p.drawText(QRect(int(c) * cw + 4, int(r) * ch, cw - 8, kLabel), Qt::AlignLeft | Qt::AlignVCenter,
                 rows[r].first + QStringLiteral(" ") + rows[r].second[c].first);
    }
  // Painting is ended explicitly because the sheet is saved while p is still in scope.
  p.end();
  // The image format follows from the file suffix. A failed save is only reported, so the
  // remaining groups still run.
  if (!sheet.save(file)) std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
  else std::printf("%s\n", qPrintable(file));
}

// Finds a unit by exact prefix; on a miss it reports the name and returns null, which EffectGroup
// turns into a skipped row.
const TEffectUnit* EffectUnit(const char* prefix) {
  for (const TEffectUnit* u : EffectUnits())
    if (qstrcmp(u->Def.Prefix, prefix) == 0) return u;
  std::fprintf(stderr, "no effect %s\n", prefix);
  return nullptr;
}

void EffectGroup(const QString& file, const std::vector<TRow>& table, const QImage& picture) {
  std::vector<std::pair<QString, std::vector<std::pair<QString, QImage>>>> rows;
  for (const TRow& row : table) {
    const TEffectUnit* u = EffectUnit(row.Prefix);
    // An unknown prefix has already been reported by EffectUnit, whereas a unit without a Filter
    // is dropped silently. In both cases the rows below move up, leaving no gap.
    if (!u || !u->Def.Filter) continue;
    std::vector<std::pair<QString, QImage>> cells;
    for (const TColumn& c : row.Columns)
      cells.emplace_back(QString::fromLatin1(c.Label), Filtered(*u, c.Changes, picture));
    rows.emplace_back(QString::fromLatin1(row.Prefix), std::move(cells));
  }
  Sheet(file, rows);
}

// Takes its rows from TransitionUnits and not from a table, so a newly registered transition with
// a Blend appears without any change here. Each one gets the same pair of pictures.
void Transitions(const QString& file) {
  const QImage picture = Opaque(false), target = Opaque(true);
  std::vector<std::pair<QString, std::vector<std::pair<QString, QImage>>>> rows;
  for (const TTransitionUnit* u : TransitionUnits()) {
    if (!u->Def.Blend) continue;
    // Stays empty for transitions not named below, which then run at their creation values.
    TChanges changes;
    const QString prefix = QString::fromLatin1(u->Def.Prefix);
    // This point is given in picture coordinates, 80,60 for the middle, while the Center values
    // below use 0.5 for the same place.
    if (prefix == QLatin1String("swipetrans")) changes = {{"MousePoint.X", kW / 2.0}, {"MousePoint.Y", kH / 2.0}};
    if (prefix == QLatin1String("slidetrans")) changes = {{"SlideAmount.X", 1}};
    if (prefix == QLatin1String("bandedswirltr") || prefix == QLatin1String("magnifytrans"))
      changes = {{"Center.X", 0.5}, {"Center.Y", 0.5}};
    std::vector<std::pair<QString, QImage>> cells;
    // The ends are left out: the columns show the blend under way, and the same number serves as
    // progress and label.
    for (const double t : {0.25, 0.5, 0.75})
      cells.emplace_back(QString::number(t), Blended(*u, changes, t, picture, target));
    rows.emplace_back(prefix, std::move(cells));
  }
  Sheet(file, rows);
}

}  // namespace

int main(int argc, char** argv) {
  // Comes first because drawing text needs the application object. It also removes the options Qt
  // itself understands from argc and argv, so with "-platform offscreen out blurs" the code below
  // finds "out" in argv[1] and "blurs" in argv[2].
  QGuiApplication app(argc, argv);
  TFunctionTable table;
  // Runs before the first lookup through EffectUnits or TransitionUnits; the table is not used
  // again here.
  RegisterAllLibraries(table, nullptr, nullptr);
  const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
  // Creates missing parent directories too, and does nothing harmful if the directory exists.
  QDir().mkpath(dir);
  QStringList groups;
  for (int i = 2; i < argc; ++i) groups << QString::fromLocal8Bit(argv[i]);
  // With no groups given, every group is wanted. Names must match exactly, and one that matches
  // nothing produces neither a sheet nor a message.
  const auto want = [&](const char* g) { return groups.isEmpty() || groups.contains(QLatin1String(g)); };
  const auto path = [&](const char* g) -> QString { return dir + QStringLiteral("/") + QLatin1String(g) + QStringLiteral(".png"); };

  const QImage opaque = Opaque(false), shape = Shape();
  // In these tables each row is a prefix followed by label and changes pairs. A label beside an
  // empty list, such as "1" for swirl, states a creation value in words only, so it must be edited
  // if that default changes.
  if (want("distortions"))
    EffectGroup(path("distortions"),
                {{"swirl", {{"1", {}}, {"4", {{"SpiralStrength", 4}}}, {"10", {{"SpiralStrength", 10}}},
                            {"-4 at .3,.3", {{"SpiralStrength", -4}, {"Center.X", 0.3}, {"Center.Y", 0.3}}}}},
                 {"bswirl", {{"new", {}}, {"strength 2", {{"Strength", 2}}},
                             {"6 bands, 1", {{"Bands", 6}, {"Strength", 1}}},
                             {"aspect 1.33, -3", {{"AspectRatio", 4.0 / 3}, {"Strength", -3}}}}},
                 {"pinch", {{"new", {}}, {"r .5 s 2", {{"Radius", 0.5}, {"Strength", 2}}},
                            {"r .5 s 10", {{"Radius", 0.5}, {"Strength", 10}}},
                            {"r 1 s 1", {{"Radius", 1}, {"Strength", 1}}}}},
                 {"magnify", {{"new", {}}, {"r .3", {{"Radius", 0.3}}},
                              {"r .3 x4", {{"Radius", 0.3}, {"Magnification", 4}}},
                              {"r .3 at .2,.2", {{"Radius", 0.3}, {"Center.X", 0.2}, {"Center.Y", 0.2}}}}},
                 {"smag", {{"new", {}}, {".2 .4", {{"InnerRadius", 0.2}, {"OuterRadius", 0.4}}},
                           {"x4 .1 .4", {{"Magnification", 4}, {"InnerRadius", 0.1}, {"OuterRadius", 0.4}}},
                           {"at .9,.9", {{"Center.X", 0.9}, {"Center.Y", 0.9}, {"OuterRadius", 0.4}}}}},
                 {"ripple", {{"new", {}}, {"amp .3", {{"Amplitude", 0.3}}},
                             {"amp 1 f 20", {{"Amplitude", 1}, {"Frequency", 20}}},
                             {"phase 5 at 0,0", {{"Phase", 5}, {"Center.X", 0}, {"Center.Y", 0}}}}},
                 {"wave", {{"new", {}}, {"32", {{"WaveSize", 32}}}, {"256 t 1", {{"WaveSize", 256}, {"Time", 1}}},
                           {"t 3", {{"Time", 3}}}}},
                 {"wrap", {{"new", {}}, {"end .5", {{"LeftEnd", 0.5}}},
                           {"ctrl .5 .5", {{"LeftControl1", 0.5}, {"LeftControl2", 0.5}}},
                           {"start, end .3", {{"LeftStart", 0.3}, {"LeftEnd", 0.3}}}}}},
                opaque);
  if (want("blurs"))
    EffectGroup(path("blurs"),
                {{"blur", {{"0.4", {}}, {"1", {{"Softness", 1}}}, {"2", {{"Softness", 2}}}, {"3", {{"Softness", 3}}}}},
                 {"gaussblur", {{"0.1", {}}, {"0.3", {{"BlurAmount", 0.3}}}, {"1", {{"BlurAmount", 1}}}}},
                 {"boxblur", {{"0.1", {}}, {"0.3", {{"BlurAmount", 0.3}}}, {"1", {{"BlurAmount", 1}}}}},
                 {"dirblur", {{"0.1", {}}, {"0.5 at 45", {{"BlurAmount", 0.5}, {"Angle", 45}}},
                              {"1", {{"BlurAmount", 1}}}}},
                 {"radblur", {{"10", {}}, {"5", {{"BlurAmount", 5}}}, {"1 at .2,.2", {{"BlurAmount", 1},
                                                                                      {"Center.X", 0.2},
                                                                                      {"Center.Y", 0.2}}}}}},
                opaque);
  // One group name that writes two files. The first uses the shape, whose transparent surroundings
  // let glows and shadows show inside the picture.
  if (want("lighting")) {
    EffectGroup(path("lighting"),
                {{"glow", {{"1", {{"Softness", 1}}}, {"4", {}}, {"9", {{"Softness", 9}}}}},
                 {"shadow", {{"0", {{"Softness", 0}}}, {"0.3", {}}, {"1", {{"Softness", 1}}},
                             {"0.3 far", {{"Distance", 12}}}}},
                 {"innerglow", {{"1", {{"Softness", 1}}}, {"4", {}}, {"9", {{"Softness", 9}}}}},
                 {"bevel", {{"1", {}}, {"4", {{"Size", 4}}}, {"10 at 200", {{"Size", 10}, {"Direction", 200}}}}},
                 {"reflection", {{"new", {}}, {"offset 4", {{"Offset", 4}, {"Length", 1}}}}}},
                shape);
    // Repeats three of the effects on a picture that is opaque right up to its edges, so whatever
    // falls outside it shows only in the padding of the cell.
    EffectGroup(path("lighting-opaque"),
                {{"glow", {{"1", {{"Softness", 1}}}, {"4", {}}, {"9", {{"Softness", 9}}}}},
                 {"shadow", {{"0", {{"Softness", 0}}}, {"0.3", {}}, {"1", {{"Softness", 1}}}}},
                 {"innerglow", {{"1", {{"Softness", 1}}}, {"4", {}}, {"9", {{"Softness", 9}}}}}},
                opaque);
  }
  if (want("colour"))
    EffectGroup(path("colour"),
                {{"sepia", {{"1", {}}, {"0.5", {{"Amount", 0.5}}}}},
                 {"invert", {{"", {}}}},
                 {"monochrome", {{"", {}}}},
                 {"contrast", {{"new", {}}, {"2", {{"Contrast", 2}}}, {"bright .3", {{"Brightness", 0.3}}}}},
                 {"hueadjust", {{"new", {}}, {"0.5", {{"Hue", 0.5}}}}},
                 {"colorkey", {{"new", {}}}},
                 {"fillrgb", {{"new", {}}}},
                 {"mask2a", {{"", {}}}},
                 {"bloom", {{"new", {}}}},
                 {"gloom", {{"new", {}}}}},
                opaque);
  if (want("stylise"))
    EffectGroup(path("stylise"),
                {{"emboss", {{"new", {}}, {"w 3", {{"Width", 3}}}}},
                 {"papersketch", {{"new", {}}, {"5", {{"brushSize", 5}}}}},
                 {"pencilstroke", {{"new", {}}, {"5", {{"brushSize", 5}}}}},
                 {"pixelate", {{"new", {}}, {"50", {{"BlockCount", 50}}}}},
                 {"sharpen", {{"new", {}}, {"2", {{"Amount", 2}}}}},
                 {"toon", {{"new", {}}, {"3", {{"Levels", 3}}}}},
                 {"bands", {{"new", {}}}},
                 {"tiler", {{"new", {}}, {"3x2", {{"HorizontalTileCount", 3}, {"VerticalTileCount", 2}}}}}},
                opaque);
  // The crop and perspective corners are pixels of the 160x120 picture, so they depend on kW and
  // kH. Corners not listed, such as TopLeft.Y, keep their creation values.
  if (want("transforms"))
    EffectGroup(path("transforms"),
                {{"affine", {{"new", {}}, {"30 x.6", {{"Rotation", 30}, {"Scale", 0.6}}}}},
                 {"crop", {{"new", {}}, {"20,20-100,90", {{"LeftTop.X", 20}, {"LeftTop.Y", 20},
                                                          {"RightBottom.X", 100}, {"RightBottom.Y", 90}}}}},
                 {"persp", {{"new", {}}, {"tilted", {{"TopLeft.X", 30}, {"TopRight.X", 130}, {"TopRight.Y", 10},
                                                     {"BottomRight.X", 160}, {"BottomRight.Y", 120},
                                                     {"BottomLeft.Y", 120}}}}}},
                opaque);
  if (want("transitions")) Transitions(path("transitions"));
  // The status is 0 even if a name was not found or a sheet could not be written; those cases show
  // only on stderr.
  return 0;
}
