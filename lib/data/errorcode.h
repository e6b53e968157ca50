#pragma once
// The one numeric error code that the Base64, compression and zip families
// each keep: every built-in but the one that reads the code clears it when
// it starts, and sets it when it fails.

#include <QString>

#include "core/value.h"

struct TErrorCode {
  int value = 0;
  // Stores `code` and hands back the built-in's empty result.
  TAsmData Fail(int code, TAsmData result) {
    value = code;
    return result;
  }
};

// A built-in that clears the code first; an unplanned failure (memory, for
// one) gives an empty result and `FailCode`, since these families never raise.
template <TErrorCode& Code, TAsmData (*F)(TArgs), int FailCode>
TAsmData WithErrorCode(TArgs a) {
  Code.value = 0;
  try {
    return F(a);
  } catch (...) {
    return Code.Fail(FailCode, TAsmData());
  }
}

// A code and a message, for the families that keep both (HTTP, SQLite).
struct TErrorState {
  int code = 0;
  QString message;
  void Set(int c, QString m) {
    code = c;
    message = std::move(m);
  }
  void Clear() { Set(0, QString()); }
};
