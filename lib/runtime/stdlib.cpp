/*
 * Implements general-purpose built-ins as functions from an argument list to one value;
 * kStdBuiltins ties each to a call signature and RegisterStdLib hands that table over. The two
 * format settings built-ins are driven by a second table: the key selects a row, and the row's
 * kind says which member pointer to follow into the shared FormatSettings() object. A value stored
 * there stays in force for later readers of that object. Pauses and message processing are passed
 * on to the interrupt and UI layers.
 */
#include "lib/runtime/stdlib.h"

#include <cmath>

#include "core/errors.h"
#include "core/formatsettings.h"
#include "core/handles.h"
#include "core/interrupt.h"
#include "core/names.h"
#include "core/numtext.h"
#include "core/ui.h"

namespace {

TAsmData Num(double v) { return TAsmData::Number(v); }
TAsmData Flag(bool b) { return TAsmData::Number(b ? 1 : 0); }

// ---- format settings ------------------------------------------------------

enum class TFieldKind { Text, Digit, Char };

// One row of the settings table. Just the pointer that matches kind is set and the other two stay
// null, so code must switch on kind before following one.
struct TSettingField {
  const char16_t* key;
  TFieldKind kind;
  QString TFormatSettings::*text = nullptr;
  int TFormatSettings::*number = nullptr;
  QChar TFormatSettings::*ch = nullptr;
};

// These three builders keep kind and pointer in step: a member of the wrong type does not compile.
// They fill the struct by position, so its field order matters.
constexpr TSettingField T(const char16_t* k, QString TFormatSettings::*m) { return {k, TFieldKind::Text, m}; }
constexpr TSettingField D(const char16_t* k, int TFormatSettings::*m) {
  return {k, TFieldKind::Digit, nullptr, m};
}
constexpr TSettingField C(const char16_t* k, QChar TFormatSettings::*m) {
  return {k, TFieldKind::Char, nullptr, nullptr, m};
}

// Keys must be written in lower case, since FindSetting lowers the caller's key and not these.
const TSettingField kSettingFields[] = {
    T(u"currencystring", &TFormatSettings::CurrencyString),
    D(u"currencyformat", &TFormatSettings::CurrencyFormat),
    D(u"currencydecimals", &TFormatSettings::CurrencyDecimals),
    C(u"dateseparator", &TFormatSettings::DateSeparator),
    C(u"timeseparator", &TFormatSettings::TimeSeparator),
    C(u"listseparator", &TFormatSettings::ListSeparator),
    T(u"shortdateformat", &TFormatSettings::ShortDateFormat),
    T(u"longdateformat", &TFormatSettings::LongDateFormat),
    T(u"timeamstring", &TFormatSettings::TimeAMString),
    T(u"timepmstring", &TFormatSettings::TimePMString),
    T(u"shorttimeformat", &TFormatSettings::ShortTimeFormat),
    T(u"longtimeformat", &TFormatSettings::LongTimeFormat),
    C(u"thousandseparator", &TFormatSettings::ThousandSeparator),
    C(u"decimalseparator", &TFormatSettings::DecimalSeparator),
    D(u"negcurrformat", &TFormatSettings::NegCurrFormat),
};

const TSettingField* FindSetting(const QString& key) {
  const QString k = LowerName(key);
  for (const TSettingField& f : kSettingFields)
    if (k == QStringView(f.key)) return &f;
  return nullptr;
}

// Returns 1 when stored and 0 for an unknown key. A known key with an unusable value raises an
// error before the assignment, so the old setting stays.
TAsmData SetFormatSetting(TArgs a) {
  const TSettingField* f = FindSetting(a[0].s);
  if (!f) return Num(0);
  const QString& value = a[1].s;
  TFormatSettings& fs = FormatSettings();
  switch (f->kind) {
    case TFieldKind::Text:
      fs.*(f->text) = value;
      break;
    case TFieldKind::Digit: {
      if (value.isEmpty())
        throw EBasicError(QStringLiteral("formatsettings: %1 needs a value").arg(a[0].s));
      // Just the first character counts: "25" stores 2.
      const QChar c = value.at(0);
      if (c < QLatin1Char('0') || c > QLatin1Char('9'))
        throw EBasicError(QStringLiteral("'%1' is not a valid integer value").arg(c));
      fs.*(f->number) = c.unicode() - '0';
      break;
    }
    case TFieldKind::Char:
      if (value.isEmpty())
        throw EBasicError(QStringLiteral("formatsettings: %1 needs a value").arg(a[0].s));
      fs.*(f->ch) = value.at(0);
      break;
  }
  return Num(1);
}

// An unknown key gives empty text and no error, the same answer as a text setting that is empty.
TAsmData GetFormatSetting(TArgs a) {
  const TSettingField* f = FindSetting(a[0].s);
  if (!f) return TAsmData::Text({});
  const TFormatSettings& fs = FormatSettings();
  switch (f->kind) {
    case TFieldKind::Text: return TAsmData::Text(fs.*(f->text));
    case TFieldKind::Digit: return TAsmData::Text(QString::number(fs.*(f->number)));
    case TFieldKind::Char: return TAsmData::Text(QString(fs.*(f->ch)));
  }
  return TAsmData::Text({});
}

// ---- the rest -------------------------------------------------------------

TAsmData ClassName(TArgs a) {
  THandleObject* obj = THandleTable::ResolveAny(a[0].p);
  if (!obj) throw EBasicError(QStringLiteral("classname$: nil or freed handle ") + HandleText(a[0].p));
  return TAsmData::Text(obj->ClassName());
}

TAsmData Pause(TArgs a) {
  // Seconds become whole milliseconds, cut toward zero: 1.2345 waits 1234 ms, and 0.0004 gives 0
  // and returns at once.
  const double ms = std::trunc(a[0].n * 1000);
  // Written as a negation because comparisons with NaN are false: `ms <= 0` would let NaN through,
  // past the upper limit too, to the integer conversion.
  if (!(ms > 0)) return Num(0);  // NaN and negative do not block
  // Beyond the 32-bit millisecond range (about 24.8 days) a pause is a
  // mistake that would hold the program for good.
  if (ms > 2147483647.0)
    throw EBasicError(QStringLiteral(
        "pause: the duration is longer than 2147483.647 seconds (about 24.8 days)"));
  // Only the windows' paint and the stop key are let through meanwhile.
  WaitUnlessStopped(qint64(ms));
  return Num(0);
}

TAsmData HandleToNumber(TArgs a) { return Num(double(a[0].p)); }
TAsmData NumberToHandle(TArgs a) { return TAsmData::Handle(THandle(TruncToInt64(a[0].n))); }

TAsmData ProcessMessages(TArgs) {
  BasicUI().ProcessMessages();
  return Num(1);
}

TAsmData HandleMessage(TArgs) {
  BasicUI().HandleMessage();
  return Num(1);
}

TAsmData IsNan(TArgs a) { return Flag(std::isnan(a[0].n)); }
TAsmData IsInfinite(TArgs a) { return Flag(std::isinf(a[0].n)); }
TAsmData IsNull(TArgs a) { return Flag(a[0].s.isEmpty()); }
// Tests the value alone without asking the handle table, so 1 does not mean that the object still
// exists.
TAsmData IsAssigned(TArgs a) { return Flag(a[0].p != 0); }

// NaN answers by its sign bit, since both comparisons would fail and give 0. Negative zero gives
// 0.
TAsmData Sign(TArgs a) {
  const double v = a[0].n;
  if (std::isnan(v)) return Num(std::signbit(v) ? -1 : 1);
  return Num(v > 0 ? 1 : v < 0 ? -1 : 0);
}

// The letters after @ are the arguments in order: n is read from .n, $ from .s and # from .p. The
// functions index their arguments unchecked, so key and function must agree.
const TBuiltin kStdBuiltins[] = {
    {"classname$@#", ClassName},
    {"pause@n", Pause},
    {"number@#", HandleToNumber},
    {"pnttonum@#", HandleToNumber},
    {"pointer#@n", NumberToHandle},
    {"formatsettings@$$", SetFormatSetting},
    {"formatsettings$@$", GetFormatSetting},
    {"processmessages@", ProcessMessages},
    {"handlemessage@", HandleMessage},
    {"isnan@n", IsNan},
    {"isinfinite@n", IsInfinite},
    {"isnull@$", IsNull},
    {"isassigned@#", IsAssigned},
    {"sign@n", Sign},
};

}  // namespace

void RegisterStdLib(TFunctionTable& table) { RegisterBuiltins(table, kStdBuiltins); }
