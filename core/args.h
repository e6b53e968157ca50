#pragma once
// Argument checks shared by the families: the count check of the families
// that raise (a direct caller that passes fewer cells than the key names gets
// the built-in's own "... requires ..." message) and handle resolution with
// the common "Null ... pointer" / "Invalid ... object" texts.

#include <QString>
#include <cstddef>

#include "core/errors.h"
#include "core/handles.h"
#include "core/value.h"

inline void RequireArgs(TArgs args, std::size_t count, const char* message) {
  if (args.size() < count) throw EBasicError(QString::fromUtf8(message));
}

// "name: text" as most raised messages read.
inline EBasicError NamedError(const char* name, const QString& text) {
  return EBasicError(QString::fromUtf8(name) + QStringLiteral(": ") + text);
}

// Why a handle names no live object of its kind: "name: Null <what> pointer"
// for nil, else "name: Invalid <what> object".
inline QString BadHandleText(THandle h, const char* name, const char* what) {
  return QString::fromUtf8(name) +
         (h ? QStringLiteral(": Invalid %1 object") : QStringLiteral(": Null %1 pointer")).arg(QLatin1String(what));
}

// The object a handle names, or EBasicError with BadHandleText.
template <class T>
T* ResolveOrRaise(THandle h, const THandleKind& kind, const char* name, const char* what) {
  T* obj = h ? ResolveHandle<T>(h, kind) : nullptr;
  if (!obj) throw EBasicError(BadHandleText(h, name, what));
  return obj;
}
