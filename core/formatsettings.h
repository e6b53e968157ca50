#pragma once
// The process format settings: one record per process, initialised from the
// user's locale at start and changed only by formatsettings@$$. PRINT, str$,
// INPUT, dates and configuration files read it.

#include <QChar>
#include <QString>
#include <QStringView>

struct TFormatSettings {
  QString CurrencyString;
  int CurrencyFormat = 0;
  int CurrencyDecimals = 2;
  QChar DateSeparator = QLatin1Char('/');
  QChar TimeSeparator = QLatin1Char(':');
  QChar ListSeparator = QLatin1Char(',');
  QString ShortDateFormat = QStringLiteral("dd/mm/yyyy");
  QString LongDateFormat = QStringLiteral("dddd, d mmmm yyyy");
  QString TimeAMString = QStringLiteral("AM");
  QString TimePMString = QStringLiteral("PM");
  QString ShortTimeFormat = QStringLiteral("hh:nn");
  QString LongTimeFormat = QStringLiteral("hh:nn:ss");
  QChar ThousandSeparator = QLatin1Char(',');
  QChar DecimalSeparator = QLatin1Char('.');
  int NegCurrFormat = 1;
};

// The process-wide record; filled from the user's locale on first use.
TFormatSettings& FormatSettings();

// Number text of PRINT (13 significant digits) and of traces (15), with the
// process decimal separator.
QString PrintNumberText(double v);
QString TraceNumberText(double v);

// A Qt date/time pattern ("dd.MM.yyyy HH:mm", "h:mm AP") in the d/m/y/h/n/s
// pattern letters of the date built-ins ("dd.mm.yyyy hh:nn", "h:nn ampm").
QString DatePatternFromQt(QStringView qt);
