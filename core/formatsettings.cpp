#include "core/formatsettings.h"

#include <QLocale>

#include "core/numtext.h"

namespace {

// Qt date/time pattern letters to the d/m/y/h/n/s patterns the date
// built-ins use ("MM" month, "mm" minutes in Qt; "mm" month, "nn" minutes here).
QString FromQtDatePattern(const QString& qt) {
  QString r;
  for (QChar c : qt) {
    switch (c.unicode()) {
      case 'M': r += QLatin1Char('m'); break;
      case 'm': r += QLatin1Char('n'); break;
      case 'H': r += QLatin1Char('h'); break;
      case 'A': case 'a': r += QStringLiteral("ampm"); break;
      default: r += c;
    }
  }
  r.replace(QStringLiteral("ampmampm"), QStringLiteral("ampm"));
  return r;
}

TFormatSettings FromLocale(const QLocale& loc) {
  TFormatSettings f;
  if (loc.language() == QLocale::C) return f;
  f.DecimalSeparator = loc.decimalPoint().isEmpty() ? QLatin1Char('.') : loc.decimalPoint().at(0);
  f.ThousandSeparator = loc.groupSeparator().isEmpty() ? QLatin1Char(',') : loc.groupSeparator().at(0);
  f.CurrencyString = loc.currencySymbol();
  f.ShortDateFormat = FromQtDatePattern(loc.dateFormat(QLocale::ShortFormat));
  f.LongDateFormat = FromQtDatePattern(loc.dateFormat(QLocale::LongFormat));
  f.ShortTimeFormat = FromQtDatePattern(loc.timeFormat(QLocale::ShortFormat));
  f.LongTimeFormat = FromQtDatePattern(loc.timeFormat(QLocale::LongFormat));
  f.TimeAMString = loc.amText();
  f.TimePMString = loc.pmText();
  for (QChar c : f.ShortDateFormat)
    if (!c.isLetter()) { f.DateSeparator = c; break; }
  for (QChar c : f.LongTimeFormat)
    if (!c.isLetter()) { f.TimeSeparator = c; break; }
  f.ListSeparator = f.DecimalSeparator == QLatin1Char(',') ? QLatin1Char(';') : QLatin1Char(',');
  return f;
}

}  // namespace

TFormatSettings& FormatSettings() {
  static TFormatSettings settings = FromLocale(QLocale::system());
  return settings;
}

QString PrintNumberText(double v) { return FormatGeneral(v, 13, FormatSettings().DecimalSeparator); }
QString TraceNumberText(double v) { return FormatGeneral(v, 15, FormatSettings().DecimalSeparator); }
