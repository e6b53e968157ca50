#pragma once
// The five colour themes of the main window and the console colours that
// go with each.

#include <QString>
#include <QtGui/qrgb.h>

#include "host/console.h"

enum TColorTheme { ctGreen, ctAmber, ctWhite, ctBlue, ctPink };
inline constexpr int kThemeCount = 5;

struct TThemeColors {
  QString Name;
  QRgb Background;
  QRgb BackgroundAlt;
  QRgb Foreground;
  QRgb ForegroundDim;
  QRgb MemoForeground;
  QRgb MemoForegroundDim;
  QRgb LineNumbers;
  QRgb Border;
};

const TThemeColors& ThemeColors(TColorTheme theme);
// The next theme in order; PINK wraps to GREEN.
TColorTheme NextThemeOf(TColorTheme theme);
// The theme named (upper case), or false.
bool ThemeByName(const QString& name, TColorTheme& theme);
TSyntaxColors ConsoleColors(TColorTheme theme);
// Text colour of a tool button under the pointer.
QRgb HoverColor(TColorTheme theme);
// Text colour of the selected row of the file picker.
QRgb SelectedRowColor(TColorTheme theme);
// "#RRGGBB" (or "rgba(...)" when not opaque) for style sheets.
QString CssColor(QRgb c);
