#pragma once
// The frame of the transition families, built on the effect frame. A
// transition is an effect that blends its parent's picture with a target
// picture by a progress; a family is one row of data (prefix, class, style,
// parameters, creation values, parameter keys, which frame keys it has) and
// one pure blend function:
//
//   enum { kNumBlinds };
//   void RegisterBlindTransitionEffectLib(TFunctionTable& table) {
//     static const TTransitionUnit unit({
//         .Prefix = "blindtrans", .ClassName = "TBlindTransitionEffect",
//         .Style = TTransitionStyle::A, .Target = TTargetForm::Checked,
//         .Params = {{"NumberOfBlinds", 5, 2, 15}},
//         .Creation = {{kNumBlinds, 5}},
//         .Keys = effects::Prop("_numblinds", kNumBlinds, TSetRule::Clamp, 2, 100),
//         .Blend = BlindBlend});
//     unit.Register(table);
//   }
//
// The frame makes the error built-ins, the creator, free, the progress
// pair, the target keys, enabled and (style A) trigger, in the order the
// style gives, with the style's messages and texts. The target is a bitmap
// the transition owns (a TGuiBitmap child, empty at first); the built-ins
// copy pictures into it and hand out its handle.

#include <QImage>
#include <QRect>
#include <QString>
#include <QVector>
#include <cstdint>
#include <functional>
#include <utility>

#include "lib/gui/effects/filters/effectframe.h"
#include "lib/gui/effects/pixels.h"
#include "lib/gui/frame/bitmap.h"

class TTransitionUnit;

// Whose messages and rules a family follows:
//   A   "name: effect is nil", "name: invalid effect object"; the creator
//       sets values, enabled truncates its number, a trigger pair;
//   B   "name: not a TClassName", "name: not a valid parent";
//   C0  "name: invalid type", "name: invalid parent";
//   C1  "name: nil", "name: invalid"; a caught failure is its bare message;
//   C2  the bare name for every check; a caught failure its bare message.
// B and C take any number but 0 as true in enabled and have no trigger.
enum class TTransitionStyle : std::uint8_t { A, B, C0, C1, C2 };

// How a family takes its target picture.
enum class TTargetForm : std::uint8_t {
  None,     // no target built-ins
  Checked,  // nil empties the target, any other object than a bitmap is code 7,
            // an empty path is code 3, the reader is named without its "#"
  Plain,    // nil is code 7, other objects fail in the copy (code 3), an
            // empty path is a missing file; in style A the target keys come
            // last and an object that is no image control is "not a TImage"
};

// A pure blend: the parent's picture (premultiplied ARGB32, maybe padded),
// the target stretched over the object's rectangle of that picture (same
// size, transparent elsewhere), the progress from 0 to 1 and the values of
// the family's parameters, indexed like Params.
using TTransitionBlend = QImage (*)(const QImage& picture, const QImage& target, double progress,
                                    const TEffectValues& v, const TEffectContext& where);

struct TTransitionUnitDef {
  const char* Prefix;
  const char* ClassName;  // what classname$ shows and style B names
  TTransitionStyle Style;
  TTargetForm Target = TTargetForm::Plain;
  bool HasProgress = true;
  QVector<TEffectParam> Params = {};              // the class's own, besides Progress
  QVector<std::pair<int, double>> Creation = {};  // style A: set after Progress 0, in order
  QVector<TEffectKey> Keys = {};                  // parameter keys, in order
  TTransitionBlend Blend = nullptr;
  const char* InvalidText = nullptr;  // the text of code 2 when not the style's
  // Also held by the runtime-object registry under the decimal text of its
  // handle: free takes it out of there, and a new registry frees it.
  bool InRegistry = false;
};

class TTransitionUnit {
public:
  explicit TTransitionUnit(TTransitionUnitDef def);
  TTransitionUnit(const TTransitionUnit&) = delete;
  TTransitionUnit& operator=(const TTransitionUnit&) = delete;

  void Register(TFunctionTable& table) const;

  const TTransitionUnitDef Def;
  // The effect family underneath: kind, parameters and error state.
  const TEffectUnit Effects;
  TGuiFamily& Family() const { return Effects.Family(); }

  // The message of a check or outcome that style A/B/C0 write as "name"
  // and `suffix` and styles C1/C2 as the bare word.
  QString Said(const QString& name, const char* suffix, const char* bare) const;
  // How a caught failure is recorded by the style.
  void Caught(TGuiCall& c, int code, const QString& message) const;
};

// Every transition family registered so far (for benchmarks).
const QList<const TTransitionUnit*>& TransitionUnits();

class TTransition : public TPixelEffect {
public:
  explicit TTransition(const TTransitionUnit& unit);

  const TTransitionUnit& TransitionUnit() const { return FTransitionUnit; }

  // Percent, 0 to 100, single precision.
  float Progress() const { return FProgress; }
  void SetProgress(double percent);

  TGuiBitmap& Target() { return *FTarget; }
  void SetTarget(const QImage& picture);

  QImage ApplyEffect(const QImage& picture, const TEffectContext& where) override;

private:
  const TTransitionUnit& FTransitionUnit;
  float FProgress = 30;  // what a new platform object starts with
  TGuiBitmap* FTarget;   // a child: goes with the transition
  // The target placed for the last picture drawn, kept while nothing changes.
  QImage FPlaced;
  qint64 FPlacedKey = 0;
  QSize FPlacedSize;
  QRect FPlacedRect;
};

// The progress setter's reading: a number up to 1 is a fraction, above it a
// percentage; the result is a percentage from 0 to 100 in single precision.
float ProgressPercent(double n);

namespace trans {

// The object's rectangle in the picture an effect filters, in pixels.
QRect ObjectRect(const TEffectContext& where);
// `target` stretched over `rect` of a transparent picture of `size`.
QImage PlaceTarget(const QImage& target, QSize size, QRect rect);
// Mix(a, b, w): two premultiplied pixels mixed by w of 256 (pix::Mix).
using pix::Mix;
// A weight from 0 to 1 as w of 256 for Mix.
inline std::uint32_t Weight(double t) {
  return t <= 0 ? 0u : t >= 1 ? 256u : std::uint32_t(t * 256 + 0.5);
}
// Every pixel of `into` (premultiplied ARGB32) inside `rect` mixed with the
// one of `over` (the same size and format) by `w` of 256.
void MixInside(QImage& into, const QImage& over, std::uint32_t w, QRect rect);
// A copy of the picture, premultiplied ARGB32, to write into.
QImage Writable(const QImage& picture);
// The target as a blend takes it: as it is when it has the picture's size,
// else stretched over the object's rectangle.
QImage Fitted(const QImage& target, const QImage& picture, const TEffectContext& where);
// body(y, x0, x1) for every row of `rect` inside the picture, [x0, x1) the
// columns, in bands on several threads for large pictures.
void ForEachRow(const QImage& picture, QRect rect, const std::function<void(int y, int x0, int x1)>& body);

}  // namespace trans
