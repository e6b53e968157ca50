#pragma once
// Effect stacks whose paint once took from a tenth of a second to seconds,
// for the paint sweep (their pixels) and effects-paint-bench (their times):
// a corner thrown far past a small window with an effect of the whole
// picture or a second map after it, and a shape filling a large window
// under a perspective, a blur or a colour map. Each program makes and shows
// its own window; each stack comes upright and turned, the turned one
// labelled as the upright one with ", turned" after it.

#include <QString>
#include <vector>

struct TEffectPaint {
  QString Label;
  QString Program;
};

inline std::vector<TEffectPaint> EffectPaints() {
  std::vector<TEffectPaint> paints;
  const QString turn = QStringLiteral("x# = rectangle_rotation#(s#, 30)\n");
  const auto add = [&](const QString& label, const QString& window, const QString& shape, const QString& effects) {
    for (const bool turned : {false, true})
      paints.push_back({label + (turned ? QStringLiteral(", turned") : QString()),
                        window + QStringLiteral("x = form_show(w#)\n") + shape + (turned ? turn : QString()) +
                            effects});
  };
  const std::pair<const char*, const char*> kCorners[] = {
      {"ordinary", "x# = persp_topleftx#(e#, 60)\nx# = persp_toprightx#(e#, 90)\nx# = persp_bottomrighty#(e#, 70)\n"},
      {"far corner", "x# = persp_topleftx#(e#, 100000)\n"}};
  const std::pair<const char*, const char*> kAfterTheMap[] = {
      {"pixelate", "x# = pixelate#(s#)\n"},
      {"swirl", "x# = swirl#(s#)\n"},
      {"a second map", "a# = affine#(s#)\nx# = affine_scale#(a#, 2)\n"}};
  for (const auto& [after, effect] : kAfterTheMap)
    for (const auto& [corner, values] : kCorners)
      add(QStringLiteral("small window, perspective %1 then %2").arg(QLatin1String(corner), QLatin1String(after)),
          QStringLiteral("w# = form#(\"paint\", 640, 480)\n"), QStringLiteral("s# = rectangle#(w#, 270, 200, 100, 80)\n"),
          QStringLiteral("e# = persp#(s#)\n") + QLatin1String(values) + QLatin1String(effect));
  const std::pair<const char*, const char*> kLarge[] = {
      {"no effect", ""},
      {"perspective", "e# = persp#(s#)\nx# = persp_topleftx#(e#, 200)\nx# = persp_toprightx#(e#, 1400)\n"
                      "x# = persp_bottomrightx#(e#, 1600)\nx# = persp_bottomrighty#(e#, 800)\n"
                      "x# = persp_bottomlefty#(e#, 700)\n"},
      {"perspective far corner", "e# = persp#(s#)\nx# = persp_topleftx#(e#, 100000)\n"},
      {"blur", "x# = blur#(s#)\n"},
      {"sepia", "x# = sepia#(s#)\n"}};
  for (const auto& [what, effect] : kLarge)
    add(QStringLiteral("large shape, %1").arg(QLatin1String(what)), QStringLiteral("w# = form#(\"paint\", 1920, 1080)\n"),
        QStringLiteral("s# = rectangle#(w#, 160, 140, 1600, 800)\nx# = rectangle_fill#(s#, \"steelblue\")\n"
                       "x# = rectangle_xradius#(s#, 60)\nx# = rectangle_yradius#(s#, 40)\n"),
        QLatin1String(effect));
  return paints;
}
