#pragma once
// Argument-count check of the families that raise: a direct caller that
// passes fewer cells than the key names gets the built-in's own
// "... requires ..." message.

#include <QString>
#include <cstddef>

#include "core/errors.h"
#include "core/value.h"

inline void RequireArgs(TArgs args, std::size_t count, const char* message) {
  if (args.size() < count) throw EBasicError(QString::fromUtf8(message));
}

// "name: text" as most raised messages read.
inline EBasicError NamedError(const char* name, const QString& text) {
  return EBasicError(QString::fromUtf8(name) + QStringLiteral(": ") + text);
}
