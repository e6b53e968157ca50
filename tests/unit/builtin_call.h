#pragma once
// Calling built-ins through a function table from GoogleTest.

#include <QString>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/value.h"

inline TAsmData N(double v) { return TAsmData::Number(v); }
inline TAsmData S(const QString& v) { return TAsmData::Text(v); }
inline TAsmData S(const char* v) { return TAsmData::Text(QString::fromUtf8(v)); }
inline TAsmData H(THandle v) { return TAsmData::Handle(v); }

class TBuiltinTable {
public:
  template <class... Reg>
  explicit TBuiltinTable(Reg... reg) {
    (reg(FTable), ...);
  }
  const TFunctionTable& Table() const { return FTable; }

  TAsmData Call(const char* key, std::vector<TAsmData> args = {}) const {
    const TLinkFunction* f = FTable.Find(QString::fromLatin1(key));
    if (!f) throw std::logic_error(std::string("no built-in ") + key);
    return f->Entry(TArgs(args));
  }
  double Num(const char* key, std::vector<TAsmData> args = {}) const { return Call(key, std::move(args)).n; }
  std::string Str(const char* key, std::vector<TAsmData> args = {}) const {
    return Call(key, std::move(args)).s.toStdString();
  }
  // The message a failing call raises; "" when it does not fail.
  std::string Error(const char* key, std::vector<TAsmData> args = {}) const {
    try {
      Call(key, std::move(args));
    } catch (const EBasicError& e) {
      return e.Message().toStdString();
    }
    return "";
  }

private:
  TFunctionTable FTable;
};
