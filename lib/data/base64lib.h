#pragma once
// Base64 built-ins, and the one Base64 form every family uses: the standard
// alphabet with "=" padding and a CR LF after every 76 characters; decoding
// skips every character outside the alphabet.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <optional>

#include "core/value.h"

QByteArray Base64EncodeBytes(QByteArrayView bytes);
inline QString Base64Encode(QByteArrayView bytes) {
  return QString::fromLatin1(Base64EncodeBytes(bytes));
}
// The same for input of any length: between blocks of a long input it asks
// whether the run is being stopped, and gives nothing then.
std::optional<QByteArray> Base64EncodeBytesUnlessStopped(QByteArrayView bytes);
// Never fails: foreign characters ("=", line breaks, blanks, anything else)
// are skipped, and bits of an incomplete last group that fill no byte are
// dropped.
QByteArray Base64Decode(QStringView text);
QByteArray Base64Decode(QByteArrayView text);
// The same for input of any length, asking for a stop between blocks of a
// long input: nothing then.
std::optional<QByteArray> Base64DecodeUnlessStopped(QStringView text);
// Encoded bytes as text (with "-" for "+", "_" for "/" and no "=" when
// `urlSafe`), made in blocks between which a stop is asked for: nothing then,
// and nothing for a text that would pass the text cap.
std::optional<QString> Base64TextUnlessStopped(QByteArrayView encoded, bool urlSafe = false);
// The length of the standard text of `bytes` bytes, line breaks included.
qint64 Base64TextLength(qint64 bytes);

void RegisterBase64Lib(TFunctionTable& table);
