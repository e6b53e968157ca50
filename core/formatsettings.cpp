/*
 * Turns the system locale into the process format settings and prints numbers with them. The first
 * call of FormatSettings builds the record once through FromLocale, which passes Qt's date and
 * time patterns through DatePatternFromQt and then picks the separators out of the converted text.
 * Later calls return the same mutable record, so a change shows in the next number printed.
 */
#include "core/formatsettings.h"

#include <QLocale>

#include "core/numtext.h"

// One pass over the source keeps the swaps apart: "MM" becomes "mm" while "mm" becomes "nn", so
// "dd.MM.yyyy HH:mm" gives "dd.mm.yyyy hh:nn".
QString DatePatternFromQt(QStringView qt) {
  QString r;
  const qsizetype n = qt.size();
  for (qsizetype i = 0; i < n; ++i) {
    const QChar c = qt[i];
    switch (c.unicode()) {
      case 'M': r += QLatin1Char('m'); break;
      case 'm': r += QLatin1Char('n'); break;
      case 'H': r += QLatin1Char('h'); break;
      case 'A': case 'a':
        // "AP", "ap", "A" and "a" all stand for the AM/PM text.
        if (i + 1 < n && (qt[i + 1] == QLatin1Char('P') || qt[i + 1] == QLatin1Char('p'))) ++i;
        r += QStringLiteral("ampm");
        break;
      case 't':
        // Time-zone name: not part of these patterns; drop it with the blank before it.
        while (i + 1 < n && qt[i + 1] == QLatin1Char('t')) ++i;
        if (r.endsWith(QLatin1Char(' '))) r.chop(1);
        break;
      case '\'':
        if (i + 1 < n && qt[i + 1] == QLatin1Char('\'')) {  // '' is a literal quote
          r += QStringLiteral("\"'\"");
          ++i;
          break;
        }
        r += c;  // quoted text is copied with its quotes; both forms quote text
        while (++i < n) {
          if (qt[i] == QLatin1Char('\'')) {
            if (i + 1 < n && qt[i + 1] == QLatin1Char('\'')) {
              // Closes the quoted run, adds the apostrophe in double quotes and reopens:
              // 'o''clock' becomes 'o'"'"'clock'.
              r += QStringLiteral("'\"'\"'");
              ++i;
              continue;
            }
            break;
          }
          r += qt[i];
        }
        // Also closes a quote that the pattern leaves open at its end.
        r += QLatin1Char('\'');
        break;
      default: r += c;
    }
  }
  return r.trimmed();
}

namespace {

TFormatSettings FromLocale(const QLocale& loc) {
  TFormatSettings f;
  // The C locale keeps the defaults of the struct.
  if (loc.language() == QLocale::C) return f;
  f.DecimalSeparator = loc.decimalPoint().isEmpty() ? QLatin1Char('.') : loc.decimalPoint().at(0);
  f.ThousandSeparator = loc.groupSeparator().isEmpty() ? QLatin1Char(',') : loc.groupSeparator().at(0);
  f.CurrencyString = loc.currencySymbol();
  f.ShortDateFormat = DatePatternFromQt(loc.dateFormat(QLocale::ShortFormat));
  f.LongDateFormat = DatePatternFromQt(loc.dateFormat(QLocale::LongFormat));
  f.ShortTimeFormat = DatePatternFromQt(loc.timeFormat(QLocale::ShortFormat));
  f.LongTimeFormat = DatePatternFromQt(loc.timeFormat(QLocale::LongFormat));
  f.TimeAMString = loc.amText();
  f.TimePMString = loc.pmText();
  // The first non-letter wins, "." for "dd.mm.yyyy"; without one the default stays.
  for (QChar c : f.ShortDateFormat)
    if (!c.isLetter()) { f.DateSeparator = c; break; }
  for (QChar c : f.LongTimeFormat)
    if (!c.isLetter()) { f.TimeSeparator = c; break; }
  // A decimal comma would make "1,5" ambiguous in a comma-separated list.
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
