#include "lib/ai/ailib.h"
#include "lib/ai/raglib.h"
#include "lib/data/base64lib.h"
#include "lib/data/gziplib.h"
#include "lib/data/httplib.h"
#include "lib/data/jsonlib.h"
#include "lib/data/regexlib.h"
#include "lib/data/sqlitelib.h"
#include "lib/data/ziplib.h"
#include "lib/gui/buttons/buttonlib.h"
#include "lib/gui/buttons/checkboxlib.h"
#include "lib/gui/buttons/progressbarlib.h"
#include "lib/gui/buttons/radiobuttonlib.h"
#include "lib/gui/buttons/speedbuttonlib.h"
#include "lib/gui/buttons/switchlib.h"
#include "lib/gui/buttons/trackbarlib.h"
#include "lib/gui/effects/animations/bmplistanilib.h"
#include "lib/gui/effects/animations/coloranilib.h"
#include "lib/gui/effects/animations/floatanilib.h"
#include "lib/gui/effects/animations/intanilib.h"
#include "lib/gui/effects/animations/pathanilib.h"
#include "lib/gui/effects/animations/rectanilib.h"
#include "lib/gui/effects/filters/affinelib.h"
#include "lib/gui/effects/filters/bandslib.h"
#include "lib/gui/effects/filters/bevellib.h"
#include "lib/gui/effects/filters/blendlib.h"
#include "lib/gui/effects/filters/bloomlib.h"
#include "lib/gui/effects/filters/blurlib.h"
#include "lib/gui/effects/filters/boxblurlib.h"
#include "lib/gui/effects/filters/bswirllib.h"
#include "lib/gui/effects/filters/colorkeylib.h"
#include "lib/gui/effects/filters/contrastlib.h"
#include "lib/gui/effects/filters/croplib.h"
#include "lib/gui/effects/filters/dirblurlib.h"
#include "lib/gui/effects/filters/embosslib.h"
#include "lib/gui/effects/filters/filllib.h"
#include "lib/gui/effects/filters/gaussblurlib.h"
#include "lib/gui/effects/filters/glowlib.h"
#include "lib/gui/effects/filters/hueadjustlib.h"
#include "lib/gui/effects/filters/innerglowlib.h"
#include "lib/gui/effects/filters/invertlib.h"
#include "lib/gui/effects/filters/magnifylib.h"
#include "lib/gui/effects/filters/mask2alib.h"
#include "lib/gui/effects/filters/monochromelib.h"
#include "lib/gui/effects/filters/papersketchlib.h"
#include "lib/gui/effects/filters/pencilstrokelib.h"
#include "lib/gui/effects/filters/persplib.h"
#include "lib/gui/effects/filters/pinchlib.h"
#include "lib/gui/effects/filters/pixelatelib.h"
#include "lib/gui/effects/filters/radblurlib.h"
#include "lib/gui/effects/filters/reflectionlib.h"
#include "lib/gui/effects/filters/ripplelib.h"
#include "lib/gui/effects/filters/sepialib.h"
#include "lib/gui/effects/filters/shadowlib.h"
#include "lib/gui/effects/filters/sharpenlib.h"
#include "lib/gui/effects/filters/smaglib.h"
#include "lib/gui/effects/filters/swirllib.h"
#include "lib/gui/effects/filters/tilerlib.h"
#include "lib/gui/effects/filters/toonlib.h"
#include "lib/gui/effects/filters/wavelib.h"
#include "lib/gui/effects/filters/wraplib.h"
#include "lib/gui/effects/transitions/bandedswirltrlib.h"
#include "lib/gui/effects/transitions/blindtranslib.h"
#include "lib/gui/effects/transitions/bloodtranslib.h"
#include "lib/gui/effects/transitions/blurtranslib.h"
#include "lib/gui/effects/transitions/brighttranslib.h"
#include "lib/gui/effects/transitions/circletranslib.h"
#include "lib/gui/effects/transitions/crumpletranslib.h"
#include "lib/gui/effects/transitions/dissolvetranslib.h"
#include "lib/gui/effects/transitions/droptranslib.h"
#include "lib/gui/effects/transitions/fadetranslib.h"
#include "lib/gui/effects/transitions/linetranslib.h"
#include "lib/gui/effects/transitions/magnifytranslib.h"
#include "lib/gui/effects/transitions/pixelatetranslib.h"
#include "lib/gui/effects/transitions/rippletranslib.h"
#include "lib/gui/effects/transitions/rotcrumpletranslib.h"
#include "lib/gui/effects/transitions/saturatranslib.h"
#include "lib/gui/effects/transitions/shapetranslib.h"
#include "lib/gui/effects/transitions/slidetranslib.h"
#include "lib/gui/effects/transitions/swipetranslib.h"
#include "lib/gui/effects/transitions/swirltranslib.h"
#include "lib/gui/effects/transitions/watertranslib.h"
#include "lib/gui/effects/transitions/wavetranslib.h"
#include "lib/gui/effects/transitions/wiggletranslib.h"
#include "lib/gui/shapes/arclib.h"
#include "lib/gui/shapes/calloutlib.h"
#include "lib/gui/shapes/circlelib.h"
#include "lib/gui/shapes/ellipselib.h"
#include "lib/gui/shapes/linelib.h"
#include "lib/gui/shapes/pathlib.h"
#include "lib/gui/shapes/pielib.h"
#include "lib/gui/shapes/rectanglelib.h"
#include "lib/gui/shapes/roundrectlib.h"
#include "lib/gui/text/comboboxlib.h"
#include "lib/gui/text/editlib.h"
#include "lib/gui/text/labellib.h"
#include "lib/gui/text/listboxlib.h"
#include "lib/gui/text/memolib.h"
#include "lib/gui/text/stringgridlib.h"
#include "lib/gui/windows/formlib.h"
#include "lib/gui/windows/imagelib.h"
#include "lib/gui/windows/layoutlib.h"
#include "lib/gui/windows/medialib.h"
#include "lib/gui/windows/panellib.h"
#include "lib/gui/windows/scrollboxlib.h"
#include "lib/registration.h"
#include "lib/runtime/arraylib.h"
#include "lib/runtime/configlib.h"
#include "lib/runtime/datetimelib.h"
#include "lib/runtime/dictlib.h"
#include "lib/runtime/ioutilslib.h"
#include "lib/runtime/numlib.h"
#include "lib/runtime/platforminfolib.h"
#include "lib/runtime/stdlib.h"
#include "lib/runtime/strlib.h"
#include "lib/runtime/strlistlib.h"
#include "lib/runtime/syslib.h"
#include "lib/runtime/timerlib.h"

// Each family adds its routine at its number as it lands.
void RegisterAllLibraries(TFunctionTable& table, TBasicEngine* engine, TLineList* console) {
  RegisterArrayLib(table);                      // 1
  RegisterDateTimeLib(table);                   // 2
  RegisterStdLib(table);                        // 3
  RegisterNumLib(table);                        // 4
  RegisterStrLib(table);                        // 5
  RegisterSysLib(table);                        // 6
  RegisterPlatformInfoLib(table);               // 7
  RegisterDictLib(table);                       // 8
  RegisterConfigLib(table);                     // 9
  RegisterStrListLib(table, engine, console);   // 10
  RegisterJsonLib(table);                       // 11
  RegisterRegexLib(table);                      // 12
  RegisterBase64Lib(table);                     // 13
  RegisterGzipLib(table);                       // 14
  RegisterZipLib(table);                        // 15
  RegisterHttpLib(table, engine, console);      // 16
  RegisterFormLib(table, engine, console);      // 17
  RegisterLayoutLib(table, engine, console);    // 18
  RegisterRectangleLib(table, engine, console); // 19
  RegisterLabelLib(table, engine, console);     // 20
  RegisterEditLib(table, engine, console);      // 21
  RegisterMemoLib(table, engine, console);      // 22
  RegisterButtonLib(table, engine, console);    // 23
  RegisterSpeedButtonLib(table, engine, console);  // 24
  RegisterComboBoxLib(table, engine, console);  // 25
  RegisterListBoxLib(table, engine, console);   // 26
  RegisterCheckBoxLib(table, engine, console);  // 27
  RegisterRadioButtonLib(table, engine, console);  // 28
  RegisterPanelLib(table, engine, console);     // 29
  RegisterScrollBoxLib(table, engine, console); // 30
  RegisterCircleLib(table, engine, console);    // 31
  RegisterRoundRectLib(table, engine, console); // 32
  RegisterEllipseLib(table, engine, console);   // 33
  RegisterArcLib(table, engine, console);       // 34
  RegisterPieLib(table, engine, console);       // 35
  RegisterLineLib(table, engine, console);      // 36
  RegisterCalloutRectangleLib(table, engine, console);  // 37
  RegisterPathLib(table, engine, console);      // 38
  RegisterImageLib(table, engine, console);     // 39
  RegisterSwitchLib(table, engine, console);    // 40
  RegisterStringGridLib(table, engine, console);  // 41
  RegisterProgressBarLib(table, engine, console);  // 42
  RegisterTrackBarLib(table, engine, console);  // 43
  RegisterTimerLib(table, engine, console);     // 44
  RegisterColorAnimationLib(table, engine, console);  // 45
  RegisterFloatAnimationLib(table, engine, console);  // 46
  RegisterIntAnimationLib(table, engine, console);    // 47
  RegisterBitmapListAnimationLib(table, engine, console);  // 48
  RegisterPathAnimationLib(table, engine, console);   // 49
  RegisterRectAnimationLib(table, engine, console);   // 50
  RegisterBlurEffectLib(table);                 // 51
  RegisterGlowEffectLib(table);                 // 52
  RegisterShadowEffectLib(table);               // 53
  RegisterBevelEffectLib(table);                // 54
  RegisterColorKeyAlphaEffectLib(table);        // 55
  RegisterInnerGlowEffectLib(table);            // 56
  RegisterMonochromeEffectLib(table);           // 57
  RegisterReflectionEffectLib(table);           // 58
  RegisterContrastEffectLib(table);             // 59
  RegisterHueAdjustEffectLib(table);            // 60
  RegisterInvertEffectLib(table);               // 61
  RegisterSepiaEffectLib(table);                // 62
  RegisterEmbossEffectLib(table);               // 63
  RegisterPaperSketchEffectLib(table);          // 64
  RegisterPencilStrokeEffectLib(table);         // 65
  RegisterPixelateEffectLib(table);             // 66
  RegisterSharpenEffectLib(table);              // 67
  RegisterToonEffectLib(table);                 // 68
  RegisterBandsEffectLib(table);                // 69
  RegisterMagnifyEffectLib(table);              // 70
  RegisterRippleEffectLib(table);               // 71
  RegisterSwirlEffectLib(table);                // 72
  RegisterWaveEffectLib(table);                 // 73
  RegisterWrapEffectLib(table);                 // 74
  RegisterBlindTransitionEffectLib(table);      // 75
  RegisterCircleTransitionEffectLib(table);     // 76
  RegisterDissolveTransitionEffectLib(table);   // 77
  RegisterSlideTransitionEffectLib(table);      // 78
  RegisterSwipeTransitionEffectLib(table);      // 79
  RegisterFadeTransitionEffectLib(table);       // 80
  RegisterBandedSwirlTransitionEffectLib(table);  // 81
  RegisterBloodTransitionEffectLib(table);      // 82
  RegisterBlurTransitionEffectLib(table);       // 83
  RegisterBrightTransitionEffectLib(table);     // 84
  RegisterCrumpleTransitionEffectLib(table);    // 85
  RegisterDropTransitionEffectLib(table);       // 86
  RegisterLineTransitionEffectLib(table);       // 87
  RegisterMagnifyTransitionEffectLib(table);    // 88
  RegisterPixelateTransitionEffectLib(table);   // 89
  RegisterRotateCrumpleTransitionEffectLib(table);  // 90
  RegisterSaturateTransitionEffectLib(table);   // 91
  RegisterShapeTransitionEffectLib(table);      // 92
  RegisterSwirlTransitionEffectLib(table);      // 93
  RegisterWaterTransitionEffectLib(table);      // 94
  RegisterWaveTransitionEffectLib(table);       // 95
  RegisterWiggleTransitionEffectLib(table);     // 96
  RegisterRippleTransitionEffectLib(table);     // 97
  RegisterBoxBlurEffectLib(table);              // 98
  RegisterDirectionalBlurEffectLib(table);      // 99
  RegisterGaussianBlurEffectLib(table);         // 100
  RegisterRadialBlurEffectLib(table);           // 101
  RegisterBloomEffectLib(table);                // 102
  RegisterGloomEffectLib(table);                // 103
  RegisterAffineTransformEffectLib(table);      // 104
  RegisterCropEffectLib(table);                 // 105
  RegisterPerspectiveTransformEffectLib(table); // 106
  RegisterTilerEffectLib(table);                // 107
  RegisterNormalBlendEffectLib(table);          // 108
  RegisterBandedSwirlEffectLib(table);          // 109
  RegisterPinchEffectLib(table);                // 110
  RegisterSmoothMagnifyEffectLib(table);        // 111
  RegisterMaskToAlphaEffectLib(table);          // 112
  RegisterFillRGBEffectLib(table);              // 113
  RegisterFillEffectLib(table);                 // 114
  RegisterMediaPlayerLib(table, engine, console);  // 115
  RegisterSqliteLib(table, engine, console);    // 116
  RegisterIOUtilsLib(table);                    // 117
  RegisterAILib(table, engine, console);        // 118
  RegisterRAGLib(table);                        // 119
  // 1 RegisterArrayLib, 2 RegisterDateTimeLib, 3 RegisterStdLib, 4 RegisterNumLib,
  // 5 RegisterStrLib, 6 RegisterSysLib, 7 RegisterPlatformInfoLib, 8 RegisterDictLib,
  // 9 RegisterConfigLib, 10 RegisterStrListLib (E), 11 RegisterJsonLib,
  // 12 RegisterRegexLib, 13 RegisterBase64Lib, 14 RegisterGzipLib, 15 RegisterZipLib,
  // 16-50 (E): Http, Form, Layout, Rectangle, Label, Edit, Memo, Button, SpeedButton,
  //   ComboBox, ListBox, CheckBox, RadioButton, Panel, ScrollBox, Circle, RoundRect,
  //   Ellipse, Arc, Pie, Line, CalloutRectangle, Path, Image, Switch, StringGrid,
  //   ProgressBar, TrackBar, Timer, ColorAnimation, FloatAnimation, IntAnimation,
  //   BitmapListAnimation, PathAnimation, RectAnimation,
  // 51-114: the effect and transition routines: 51 Blur, 52 Glow, 53 Shadow, then
  //   the plain effects and the transitions in their interleaved order,
  // 115 RegisterMediaPlayerLib (E), 116 RegisterSqliteLib (E), 117 RegisterIOUtilsLib,
  // 118 RegisterAILib (E), 119 RegisterRAGLib.
}
