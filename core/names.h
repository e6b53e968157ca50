#pragma once
// The one lowering for variable names, function names, signature keys and
// event keys: only A to Z change, whatever the locale.

#include <QString>
#include <QStringView>

QString LowerName(QStringView name);
QString UpperName(QStringView name);

// Compares two names with A-Z / a-z folded only.
bool SameNameIgnoringCase(QStringView a, QStringView b);

// Event key: the function name lowered, "@", then one letter per argument
// ("n", "$" or "#"), e.g. EventKey("OnTick", u"#") == "ontick@#".
QString EventKey(QStringView functionName, QStringView argLetters);
