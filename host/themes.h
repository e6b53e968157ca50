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

// Colours of what the theme table leaves open: the host's dialogs, tool tips,
// scroll bars and selections. Picked from the theme so that text keeps a
// contrast of at least 4.5:1 and frames and scroll handles 3:1.
struct TChromeColors {
  QRgb Window;         // dialog and tool-tip background
  QRgb Text;           // dialog and tool-tip text
  QRgb Field;          // edit boxes and buttons of dialogs
  QRgb FieldText;
  QRgb Frame;          // frames of dialogs, edit boxes and buttons
  QRgb FocusFrame;     // frame of the focused control
  QRgb Hover;          // button under the pointer
  QRgb Selection;      // selected text
  QRgb SelectionText;
  QRgb ScrollTrack;
  QRgb ScrollHandle;
};
TChromeColors ChromeColors(TColorTheme theme);

// Contrast ratio of two opaque colours as the WCAG defines it: 1 to 21.
double ContrastRatio(QRgb a, QRgb b);

// The style sheet of the main window. It reaches the window's own controls
// and the dialogs it opens, which are its children, and nothing else: the
// windows of BASIC programs keep their own looks.
QString HostStyleSheet(TColorTheme theme);
