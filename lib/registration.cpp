#include "lib/registration.h"

#include "lib/ai/ailib.h"
#include "lib/ai/raglib.h"
#include "lib/data/base64lib.h"
#include "lib/data/gziplib.h"
#include "lib/data/httplib.h"
#include "lib/data/jsonlib.h"
#include "lib/data/regexlib.h"
#include "lib/data/sqlitelib.h"
#include "lib/data/ziplib.h"
#include "lib/gui/effects/animations/floatanilib.h"
#include "lib/gui/effects/filters/blurlib.h"
#include "lib/gui/effects/filters/glowlib.h"
#include "lib/gui/effects/filters/shadowlib.h"
#include "lib/gui/effects/transitions/blindtranslib.h"
#include "lib/gui/effects/transitions/circletranslib.h"
#include "lib/gui/effects/transitions/dissolvetranslib.h"
#include "lib/gui/effects/transitions/fadetranslib.h"
#include "lib/gui/effects/transitions/slidetranslib.h"
#include "lib/gui/effects/transitions/swipetranslib.h"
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
#include "lib/gui/windows/panellib.h"
#include "lib/gui/windows/scrollboxlib.h"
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
  RegisterComboBoxLib(table, engine, console);  // 25
  RegisterListBoxLib(table, engine, console);   // 26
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
  RegisterStringGridLib(table, engine, console);  // 41
  RegisterTimerLib(table, engine, console);     // 44
  RegisterFloatAnimationLib(table, engine, console);  // 46
  RegisterBlurEffectLib(table);                 // 51
  RegisterGlowEffectLib(table);                 // 52
  RegisterShadowEffectLib(table);               // 53
  RegisterBlindTransitionEffectLib(table);      // 75
  RegisterCircleTransitionEffectLib(table);     // 76
  RegisterDissolveTransitionEffectLib(table);   // 77
  RegisterSlideTransitionEffectLib(table);      // 78
  RegisterSwipeTransitionEffectLib(table);      // 79
  RegisterFadeTransitionEffectLib(table);       // 80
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
