/*
 * Maps a theme to its colours through two constant tables, one for the window and one for the
 * console, and derives further sets from them. ThemeColors is the common entry to the window
 * table: ConsoleColors, ChromeColors and HostStyleSheet start from its row. HostStyleSheet joins
 * that row with the chrome colours and writes them into a style sheet as CSS text. Nothing here
 * keeps state, so a change of theme means calling these functions again with the new value.
 */
#include "host/themes.h"

#include <algorithm>
#include <cmath>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace {
// The rows must stay in the order of TColorTheme, because ThemeColors uses the enum value as index
// and ThemeByName turns the index back into the enum. Within a row the colours follow the field
// order of TThemeColors.
const TThemeColors kThemes[kThemeCount] = {
    {QStringLiteral("GREEN"), 0xFF0A0A0A, 0xFF151515, 0xFF00FF00, 0xFF00AA00, 0xFF00FF00, 0xFF00AA00,
     0xFF666666, 0xFF333333},
    {QStringLiteral("AMBER"), 0xFF0A0800, 0xFF151208, 0xFFFFB000, 0xFFAA7500, 0xFFFFB000, 0xFFAA7500,
     0xFF665500, 0xFF332A00},
    {QStringLiteral("WHITE"), 0xFF1A1A1A, 0xFF252525, 0xFFFFFFFF, 0xFFAAAAAA, 0xFFFFFFFF, 0xFFAAAAAA,
     0xFF666666, 0xFF444444},
    {QStringLiteral("BLUE"), 0xFF000A14, 0xFF001525, 0xFF00BFFF, 0xFF0080AA, 0xFF00BFFF, 0xFF0080AA,
     0xFF405060, 0xFF203040},
    {QStringLiteral("PINK"), 0xFF0A0008, 0xFF150010, 0xFFFF69B4, 0xFFAA4578, 0xFFFF69B4, 0xFFAA4578,
     0xFF664455, 0xFF332233},
};

// One console row per theme except green. The fields are filled by position, so reordering them
// here means reordering the columns of kSyntax as well.
struct TSyntaxRow {
  QRgb Keyword, StringLit, Number, Comment, FuncCall, Operator, LineNum, LabelColor, Directive;
};
// Amber, white, blue and pink; green uses the console's own defaults.
const TSyntaxRow kSyntax[kThemeCount - 1] = {
    {0xFFFF6EC7, 0xFF39FF14, 0xFFBC13FE, 0xFF6A5A20, 0xFFFFBD2E, 0xFFE0E0E0, 0xFF7A6A30, 0xFFBC13FE,
     0xFFFF5F56},
    {0xFFCC1177, 0xFF1A8A0A, 0xFF8A0ACE, 0xFF888888, 0xFFCC8800, 0xFF555555, 0xFFAAAAAA, 0xFF8A0ACE,
     0xFFCC3322},
    {0xFFFF6EC7, 0xFF39FF14, 0xFFBC13FE, 0xFF3A5A7A, 0xFFFFBD2E, 0xFFE0E0E0, 0xFF3A5A8A, 0xFFBC13FE,
     0xFFFF5F56},
    {0xFF39FF14, 0xFFFFBD2E, 0xFFBC13FE, 0xFF7A4A5A, 0xFF33CCFF, 0xFFE0E0E0, 0xFF8A5A6A, 0xFFBC13FE,
     0xFFFF5F56},
};
}  // namespace

// A value outside the table, such as one cast from a stored number, falls back to row 0, GREEN.
const TThemeColors& ThemeColors(TColorTheme theme) {
  const int i = int(theme);
  return kThemes[i >= 0 && i < kThemeCount ? i : 0];
}

TColorTheme NextThemeOf(TColorTheme theme) { return TColorTheme((int(theme) + 1) % kThemeCount); }

// The comparison is exact, so "amber" does not find AMBER. On false the caller's theme keeps its
// old value.
bool ThemeByName(const QString& name, TColorTheme& theme) {
  for (int i = 0; i < kThemeCount; ++i)
    if (kThemes[i].Name == name) {
      theme = TColorTheme(i);
      return true;
    }
  return false;
}

TSyntaxColors ConsoleColors(TColorTheme theme) {
  TSyntaxColors c;
  // Green has to leave here: kSyntax holds no row for it, and the index below would be -1. The
  // other themes are shifted down by one, so ctAmber (1) reads row 0 and ctPink (4) reads row 3.
  if (theme == ctGreen) return c;
  const TThemeColors& t = ThemeColors(theme);
  const TSyntaxRow& r = kSyntax[int(theme) - 1];
  c.Background = t.Background;
  c.Default = t.Foreground;
  c.Keyword = r.Keyword;
  c.StringLit = r.StringLit;
  c.Number = r.Number;
  c.Comment = r.Comment;
  c.FuncCall = r.FuncCall;
  c.Operator = r.Operator;
  c.LineNum = r.LineNum;
  c.LabelColor = r.LabelColor;
  c.Directive = r.Directive;
  return c;
}

QRgb HoverColor(TColorTheme theme) {
  return theme == ctAmber || theme == ctPink ? 0xFFFFFFFF : 0xFF9400D3;
}

QRgb SelectedRowColor(TColorTheme theme) {
  // Green, blue and pink share the default colour.
  switch (theme) {
    case ctAmber: return 0xFFFFFFFF;
    case ctWhite: return 0xFF00BFFF;
    default: return 0xFFFFFF00;
  }
}

// An opaque colour loses its alpha byte and is padded to six hex digits: 0xFF000A14 becomes
// "#000a14". Without the padding it would be "#a14", which CSS reads as a different, three-digit
// colour. Other colours carry their alpha as 0 to 255.
QString CssColor(QRgb c) {
  if (qAlpha(c) == 255)
    return QStringLiteral("#%1").arg(c & 0xFFFFFF, 6, 16, QLatin1Char('0'));
  return QStringLiteral("rgba(%1,%2,%3,%4)").arg(qRed(c)).arg(qGreen(c)).arg(qBlue(c)).arg(qAlpha(c));
}

TChromeColors ChromeColors(TColorTheme theme) {
  const TThemeColors& t = ThemeColors(theme);
  TChromeColors c;
  c.Window = t.BackgroundAlt;
  c.Text = t.Foreground;
  c.Field = t.Background;
  c.FieldText = t.MemoForeground;
  // The theme's Border is a shade of the background (1.5:1 at most): too
  // faint for a frame or a scroll handle; the dimmed text colour is not.
  c.Frame = t.ForegroundDim;
  c.FocusFrame = t.Foreground;
  // Border is too faint for a frame but serves as a background here: the button's text is drawn
  // over it.
  c.Hover = t.Border;
  // A selection swaps the theme's two main colours, so selected text has the same contrast as the
  // theme's Foreground on its Background.
  c.Selection = t.Foreground;
  c.SelectionText = t.Background;
  c.ScrollTrack = t.BackgroundAlt;
  c.ScrollHandle = t.ForegroundDim;
  return c;
}

// Each colour is reduced to its relative luminance, and the lighter one is divided by the darker,
// so the order of the arguments does not matter. White on black gives (1 + 0.05) / (0 + 0.05) =
// 21, and equal colours give 1. Alpha is ignored.
double ContrastRatio(QRgb a, QRgb b) {
  auto luminance = [](QRgb c) {
    auto channel = [](int v) {
      const double s = v / 255.0;
      // Undoes the sRGB encoding, which is linear near black and a power curve above; the
      // luminance weights apply to linear light.
      return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c));
  };
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The general rules come first and the "QDialog ..." rules refine them. Those have the more
// specific selectors, so a label in a dialog gets $text although the plain QLabel rule asks for
// $dim.
QString HostStyleSheet(TColorTheme theme) {
  const TThemeColors& t = ThemeColors(theme);
  const TChromeColors c = ChromeColors(theme);
  // Named placeholders keep the long sheet readable; each is replaced once.
  QString sheet = QStringLiteral(
      "#RectBackground { background: $bg; }"
      "#RectToolbarBackground, #RectStatusBackground, #FlowToolbar { background: $alt; }"
      "#RectConsoleBackground, #RectEditorBackground, #RectInputBackground"
      " { background: $bg; border: 1px solid $border; }"
      "QLabel { color: $dim; background: transparent; }"
      "#lblPrompt, #lblTitle, #lblStatusMode { color: $fg; }"
      "QToolButton { color: $fg; background: transparent; border: none; }"
      "QToolButton:hover { color: $hover; }"
      "QLineEdit, QPlainTextEdit { color: $memo; background: transparent; border: none;"
      " selection-background-color: $sel; selection-color: $seltext; }"
      "#SearchBar { background: $alt; border: 1px solid $border; }"
      "QScrollBar:vertical { background: $track; width: 12px; margin: 0; }"
      "QScrollBar:horizontal { background: $track; height: 12px; margin: 0; }"
      "QScrollBar::handle { background: $handle; border-radius: 3px;"
      " min-height: 24px; min-width: 24px; }"
      "QScrollBar::handle:vertical { margin: 2px 3px; }"
      "QScrollBar::handle:horizontal { margin: 3px 2px; }"
      "QScrollBar::handle:hover, QScrollBar::handle:pressed { background: $focus; }"
      "QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; }"
      "QScrollBar::add-page, QScrollBar::sub-page { background: none; }"
      "QAbstractScrollArea::corner { background: $track; }"
      "QToolTip { color: $text; background: $window; border: 1px solid $frame; padding: 2px; }"
      "QDialog { background: $window; border: 1px solid $frame; }"
      "QDialog QLabel { color: $text; }"
      "QDialog QLineEdit { color: $fieldtext; background: $field; border: 1px solid $frame;"
      " padding: 3px; }"
      "QDialog QLineEdit:focus { border-color: $focus; }"
      "QDialog QPushButton { color: $text; background: $field; border: 1px solid $frame;"
      " padding: 4px 14px; min-width: 60px; }"
      "QDialog QPushButton:hover { background: $hoverbg; }"
      "QDialog QPushButton:focus, QDialog QPushButton:default { border-color: $focus; }"
      "QDialog QPushButton:pressed { color: $seltext; background: $sel; }"
      "QDialogButtonBox { dialogbuttonbox-buttons-have-icons: 0; }");
  // Every placeholder used in the sheet needs an entry here; one left out would stay in the sheet
  // as literal text and spoil its rule.
  std::vector<std::pair<QLatin1String, QRgb>> names = {
      {"$bg"_L1, t.Background},      {"$alt"_L1, t.BackgroundAlt}, {"$border"_L1, t.Border},
      {"$fg"_L1, t.Foreground},      {"$dim"_L1, t.ForegroundDim}, {"$memo"_L1, t.MemoForeground},
      {"$hover"_L1, HoverColor(theme)}, {"$hoverbg"_L1, c.Hover}, {"$sel"_L1, c.Selection},
      {"$seltext"_L1, c.SelectionText}, {"$track"_L1, c.ScrollTrack},
      {"$handle"_L1, c.ScrollHandle}, {"$focus"_L1, c.FocusFrame}, {"$text"_L1, c.Text},
      {"$window"_L1, c.Window},      {"$frame"_L1, c.Frame},       {"$field"_L1, c.Field},
      {"$fieldtext"_L1, c.FieldText}};
  // Longer names first, so "$sel" cannot eat the start of "$seltext".
  std::sort(names.begin(), names.end(),
            [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
  // One call replaces all occurrences of a name. The inserted colours contain no "$", so a later
  // round cannot change what an earlier one wrote.
  for (const auto& [name, color] : names) sheet.replace(name, CssColor(color));
  return sheet;
}
