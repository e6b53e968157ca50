#include "core/utils.h"

#include "core/formatsettings.h"
#include "core/numtext.h"

std::int32_t TUtils::StringCode(QStringView s) {
  std::uint32_t sum = 0;
  for (QChar c : s) sum += c.unicode();
  return static_cast<std::int32_t>(sum);
}

std::int32_t TUtils::GPTStrHash(QStringView s) {
  std::uint64_t h = 2166136261u;
  for (QChar c : s) h = ((h ^ c.unicode()) * 16777619u) % 2147483647u;
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(h));
}

int TUtils::FindLine(QStringView text, int n) {
  int line = 1;
  const qsizetype end = std::min<qsizetype>(n, text.size());
  for (qsizetype i = 0; i < end; ++i) {
    const QChar c = text[i];
    if (c == QLatin1Char('\r')) {
      if (i + 1 < text.size() && text[i + 1] == QLatin1Char('\n')) {
        if (i + 1 < end) ++i;  // the pair counts once
        else continue;         // n sits on the LF of the pair: same line as the CR
      }
      ++line;
    } else if (c == QLatin1Char('\n')) {
      ++line;
    }
  }
  return line;
}

double TUtils::StrToFloat2(QStringView s, bool& ok) {
  const QChar sep = FormatSettings().DecimalSeparator;
  double v = 0;
  if (sep != QLatin1Char('.') && s.contains(sep)) {
    QString t = s.toString();
    t.replace(sep, QLatin1Char('.'));
    ok = ParseDecimal(t, v);
  } else {
    ok = ParseDecimal(s, v);
  }
  return ok ? v : 0;
}

QString TUtils::FloatToStr2(double d) { return FormatGeneral(d, 15, QLatin1Char('.'), -5); }
