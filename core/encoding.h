#pragma once
// Text encodings that BASIC programs name: the one name rule shared by the
// string, string-list and file built-ins, and the byte conversions behind
// them. UTF-8 and UTF-16 go through Qt, UTF-7, ANSI (Windows-1252) and
// ASCII through iconv.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

enum class TTextEncoding { Utf7, Utf8, Ansi, Ascii, Utf16BE, Utf16LE };

// Blanks and control characters trimmed, lower-cased, then matched:
// "utf7"/"utf-7", "utf8"/"utf-8", "ansi", "ascii", "big endian unicode"/
// "utf-16be", "unicode"/"utf-16"/"utf-16le"; anything else is UTF-8.
TTextEncoding EncodingFromName(QStringView name);
// "utf-7", "utf-8", "ansi", "ascii", "utf-16be", "utf-16le".
QString EncodingToName(TTextEncoding enc);
// The byte-order mark written before a text in this encoding (empty for
// UTF-7, ANSI and ASCII).
QByteArray EncodingPreamble(TTextEncoding enc);

// Text to bytes, without a byte-order mark. Characters the encoding cannot
// hold become "?".
QByteArray EncodeText(QStringView text, TTextEncoding enc);
// Bytes to text; false (and `text` empty) when the bytes are not valid in
// the encoding. ANSI bytes without a character map to the control code of
// the same value, non-ASCII bytes read as ASCII become "?".
bool DecodeText(QByteArrayView bytes, TTextEncoding enc, QString& text);
