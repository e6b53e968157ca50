#include "host/themes.h"

namespace {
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

const TThemeColors& ThemeColors(TColorTheme theme) {
  const int i = int(theme);
  return kThemes[i >= 0 && i < kThemeCount ? i : 0];
}

TColorTheme NextThemeOf(TColorTheme theme) { return TColorTheme((int(theme) + 1) % kThemeCount); }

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
  switch (theme) {
    case ctAmber: return 0xFFFFFFFF;
    case ctWhite: return 0xFF00BFFF;
    default: return 0xFFFFFF00;
  }
}

QString CssColor(QRgb c) {
  if (qAlpha(c) == 255)
    return QStringLiteral("#%1").arg(c & 0xFFFFFF, 6, 16, QLatin1Char('0'));
  return QStringLiteral("rgba(%1,%2,%3,%4)").arg(qRed(c)).arg(qGreen(c)).arg(qBlue(c)).arg(qAlpha(c));
}
