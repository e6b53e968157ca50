/*
 * Cross-fades the picture into the target by one weight taken from the progress, mixing the fitted
 * target in over the object's rectangle alone; the registration passes this blend to the table as
 * a transition unit without parameters.
 */
#include "lib/gui/effects/transitions/fadetranslib.h"

#include "lib/gui/effects/transitions/transitionframe.h"

QImage fadetrans::Blend(const QImage& picture, const QImage& target, double progress, const TEffectValues&,
                        const TEffectContext& where) {
  QImage out = trans::Writable(picture);
  trans::MixInside(out, trans::Fitted(target, out, where), trans::Weight(progress), trans::ObjectRect(where));
  return out;
}

void RegisterFadeTransitionEffectLib(TFunctionTable& table) {
  static const TTransitionUnit unit({
      .Prefix = "fadetrans",
      .ClassName = "TFadeTransitionEffect",
      .Style = TTransitionStyle::A,
      .Target = TTargetForm::Checked,
      .Blend = fadetrans::Blend,
  });
  unit.Register(table);
}
