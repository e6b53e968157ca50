#pragma once
// Text encodings that BASIC programs name: the one name rule shared by the
// string, string-list and file built-ins, byte-order marks, and the
// conversions between UTF-16 text and bytes.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <cstdint>
#include <functional>
#include <optional>

enum class TTextEncoding : std::uint8_t { Utf7, Utf8, Ansi, Ascii, Utf16BE, Utf16LE };

// The name rule: trimmed of codes 0..32, lower-cased, then "utf7"/"utf-7",
// "utf8"/"utf-8", "ansi" (Windows-1252), "ascii", "big endian unicode"/
// "utf-16be", "unicode"/"utf-16"/"utf-16le"; anything else is UTF-8.
TTextEncoding EncodingFromName(QStringView name);
// "utf-7", "utf-8", "ansi", "ascii", "utf-16be", "utf-16le".
QString EncodingToName(TTextEncoding enc);

// The byte-order mark written before a text (empty for UTF-7, ANSI, ASCII).
QByteArray EncodingPreamble(TTextEncoding enc);

// Characters the encoding cannot hold become "?".
QByteArray EncodeText(QStringView text, TTextEncoding enc);
// The same appended to `out`, made in slices between which a run's stop is
// asked for (a text at the text cap takes seconds): false after a stop,
// `out` then holding part of it. `out` grows once, by the bytes' exact
// count, counted first.
bool AppendEncodedUnlessStopped(QByteArray& out, QStringView text, TTextEncoding enc);
// The same bytes handed to `f` a slice at a time (UTF-7 in one piece), so
// that no buffer holds more than a slice's: false after a stop or when `f`
// returns false.
bool ForEachEncodedSliceUnlessStopped(QStringView text, TTextEncoding enc,
                                      const std::function<bool(QByteArrayView)>& f);
// Invalid sequences become U+FFFD (UTF-8, UTF-16) or "?" (ASCII).
QString DecodeText(QByteArrayView bytes, TTextEncoding enc);
// As DecodeText, after skipping the encoding's own byte-order mark when the
// bytes start with it.
QString DecodeTextSkippingPreamble(QByteArrayView bytes, TTextEncoding enc);
// DecodeText and DecodeTextSkippingPreamble made in slices of about
// kDecodeSliceBytes (UTF-7 whole), between which a run's stop is asked for:
// nothing after a stop. A UTF-8 slice ends only where its sequences are
// whole, so the text is the one the whole bytes give.
inline constexpr qsizetype kDecodeSliceBytes = qsizetype(4) << 20;
std::optional<QString> DecodeTextUnlessStopped(QByteArrayView bytes, TTextEncoding enc);
std::optional<QString> DecodeTextSkippingPreambleUnlessStopped(QByteArrayView bytes, TTextEncoding enc);
// Bytes in the encoding a byte-order mark at their start names (UTF-8, or
// UTF-16 in either byte order), the mark skipped; in `fallback` without one.
QString DecodeTextByPreamble(QByteArrayView bytes, TTextEncoding fallback);

// The length in UTF-16 code units that QString::fromUtf8 gives the bytes, at
// most one short (a sequence cut off at the very end); measured in pieces,
// without building the text.
qint64 Utf8TextLength(QByteArrayView bytes);

// The most bytes a text of `units` UTF-16 code units takes in `enc`, its
// byte-order mark included: more bytes surely decode to a longer text.
// (UTF-7 has no such bound, since a run of its Base64 may hold no unit: a
// generous one stands in.)
qint64 MostBytesOfText(qint64 units, TTextEncoding enc);
// Whether the text the bytes decode to in `enc` (a byte-order mark skipped
// or not) surely passes `cap` code units, told without building it; nothing
// after a stop (measuring a long UTF-8 text asks for one).
std::optional<bool> DecodedTextSurelyPassesUnlessStopped(QByteArrayView bytes, TTextEncoding enc, qint64 cap);
// DecodeTextUnlessStopped refused (nothing) when its text would pass `cap`
// code units, before it is built where the bytes tell.
std::optional<QString> DecodeTextWithinUnlessStopped(QByteArrayView bytes, TTextEncoding enc, qint64 cap);

// UTF-8 bytes as text, every character kept (a byte-order mark too);
// nothing when the bytes are not valid UTF-8.
std::optional<QString> DecodeUtf8Strictly(QByteArrayView bytes);
// The same in slices as DecodeTextUnlessStopped: nothing after a stop too.
std::optional<QString> DecodeUtf8StrictlyUnlessStopped(QByteArrayView bytes);

// Bytes in a character set named as iconv knows it ("windows-1252", "CP437",
// "ISO-8859-2", ...); sequences that do not decode become U+FFFD. Nothing
// when the name is unknown.
std::optional<QString> DecodeCharset(QByteArrayView bytes, const char* charset);
