#pragma once
// Calling built-ins by key from a function table, as the machine does, with
// a fresh registry for the duration of a test.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QString>
#include <string>
#include <initializer_list>
#include <ostream>
#include <vector>

#include "core/errors.h"
#include "core/registry.h"
#include "core/value.h"

// Readable failure output for texts.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace builtin_test {

// Whole-file bytes for tests that check what a built-in wrote.
inline QByteArray ReadBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}
inline void WriteBytes(const QString& path, const QByteArray& data) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
  f.write(data);
}

inline TAsmData N(double v) { return TAsmData::Number(v); }
inline TAsmData S(const char* t) { return TAsmData::Text(QString::fromUtf8(t)); }
inline TAsmData S(const QString& t) { return TAsmData::Text(t); }
inline TAsmData H(THandle h) { return TAsmData::Handle(h); }

class TBuiltinTest : public ::testing::Test {
protected:
  TBuiltinTest() : FPrevious(GarbageCollector) { GarbageCollector = &Gc; }
  ~TBuiltinTest() override {
    Gc.CollectAll();
    GarbageCollector = FPrevious;
  }

  TAsmData Call(const char* key, std::vector<TAsmData> args = {}) {
    const TLinkFunction* f = Table.Find(QString::fromLatin1(key));
    if (!f) throw EBasicError(QStringLiteral("no built-in ") + QString::fromLatin1(key));
    return f->Entry(TArgs(args.data(), args.size()));
  }
  double Num(const char* key, std::vector<TAsmData> args = {}) { return Call(key, std::move(args)).n; }
  QString Str(const char* key, std::vector<TAsmData> args = {}) { return Call(key, std::move(args)).s; }
  THandle Hnd(const char* key, std::vector<TAsmData> args = {}) { return Call(key, std::move(args)).p; }
  // The message the call raises; "no error" when it returns.
  QString Raised(const char* key, std::vector<TAsmData> args = {}) {
    try {
      Call(key, std::move(args));
    } catch (const std::exception& e) {
      return ExceptionMessage(e);
    }
    return QStringLiteral("no error");
  }
  // Standard-string forms, which test failures print readably.
  std::string Text(const char* key, std::vector<TAsmData> args = {}) {
    return Str(key, std::move(args)).toStdString();
  }
  std::string Error(const char* key, std::vector<TAsmData> args = {}) {
    return Raised(key, std::move(args)).toStdString();
  }

  TGarbageCollector Gc;
  TFunctionTable Table;

private:
  TGarbageCollector* FPrevious;
};

}  // namespace builtin_test

using namespace builtin_test;
