#pragma once
// Calls built-ins by signature key from a function table, as the machine
// does, for tests that run before or beside the engine.

#include <gtest/gtest.h>

#include <QString>
#include <vector>

#include "core/registry.h"
#include "core/value.h"

// A handle argument (plain numbers are number arguments).
struct Hd {
  THandle p;
};

inline TAsmData ToCell(double v) { return TAsmData::Number(v); }
inline TAsmData ToCell(int v) { return TAsmData::Number(v); }
inline TAsmData ToCell(const char* s) { return TAsmData::Text(QString::fromUtf8(s)); }
inline TAsmData ToCell(const QString& s) { return TAsmData::Text(s); }
inline TAsmData ToCell(Hd h) { return TAsmData::Handle(h.p); }

// A function table with a fresh runtime-object registry for each test.
class BuiltinTest : public ::testing::Test {
protected:
  void SetUp() override {
    FGc = new TGarbageCollector;
    GarbageCollector = FGc;
  }
  void TearDown() override {
    GarbageCollector = nullptr;
    delete FGc;
  }

  template <class... A>
  TAsmData Call(const char* key, A... args) {
    const TLinkFunction* f = Table.Find(QString::fromLatin1(key));
    if (!f) {
      ADD_FAILURE() << "no built-in " << key;
      return TAsmData();
    }
    std::vector<TAsmData> cells{ToCell(args)...};
    return f->Entry(TArgs(cells.data(), cells.size()));
  }
  template <class... A>
  double N(const char* key, A... args) { return Call(key, args...).n; }
  template <class... A>
  QString S(const char* key, A... args) { return Call(key, args...).s; }
  template <class... A>
  Hd H(const char* key, A... args) { return Hd{Call(key, args...).p}; }

  TFunctionTable Table;
  TGarbageCollector* FGc = nullptr;
};
