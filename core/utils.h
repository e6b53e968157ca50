#pragma once
// TUtils: small conversions shared by the language core and the libraries.
// A class of static functions only; it keeps no state.

#include <QString>
#include <QStringList>
#include <QStringView>
#include <QVariant>
#include <cstdint>
#include <span>

#include "core/textencoding.h"

class QObject;

// A colour as AARRGGBB, alpha FF opaque.
using TAlphaColor = std::uint32_t;

// Shift-state flags in bit order, as ShiftStateToString names them.
enum TShiftFlag : std::uint32_t {
  ssShift = 1u << 0, ssAlt = 1u << 1, ssCtrl = 1u << 2, ssLeft = 1u << 3,
  ssRight = 1u << 4, ssMiddle = 1u << 5, ssDouble = 1u << 6, ssTouch = 1u << 7,
  ssPen = 1u << 8, ssCommand = 1u << 9, ssHorizontal = 1u << 10,
};

// Where a piece of a text (a line, a field) ends, and where the next piece
// begins: -1 when it is the last.
struct TPieceEnd {
  qsizetype end = 0;
  qsizetype next = -1;
};

class TUtils {
public:
  TUtils() = delete;

  // Sum of the UTF-16 code units, wrapping, as a signed 32-bit number.
  static std::int32_t StringCode(QStringView s);
  // Label hash: FNV-style, reduced mod 2147483647 at every step.
  static std::int32_t GPTStrHash(QStringView s);
  // 1-based line of the character at 0-based index n; CR LF, a lone CR and a
  // lone LF each end one line.
  static int FindLine(QStringView text, int n);

  // Number read with "." (or the process decimal separator) as decimal point.
  static double StrToFloat2(QStringView s, bool& ok);
  // General format, 15 significant digits, "." as decimal point,
  // scientific below 1E-5.
  static QString FloatToStr2(double d);

  // s without the characters of codes 0 to 32 at both ends.
  static QStringView TrimBlanks(QStringView s);

  // Lines as a string list takes them: CR LF, a lone CR and a lone LF end a
  // line; a break at the very end adds no empty line; "" has no lines.
  static QStringList SplitLines(QStringView text);
  // Every line followed by CR LF, the last included.
  static QString JoinLines(const QStringList& lines);
  // JoinLines(SplitLines(text)) without the list: each break becomes CR LF
  // and a last line without one gets it; the text itself when nothing changes.
  static QString TerminateLines(QString text);
  // Line n (0-based) of the text; empty for n < 0 or beyond the last line.
  static QString StrLine(QStringView text, int n);
  // The line that starts at `start` (a line start): it ends at its break or
  // at the text's end; the next line starts after the break, but a break at
  // the very end starts none.
  static TPieceEnd LineEnd(QStringView text, qsizetype start);
  // Number of lines; -1 when the text cannot be split (out of memory).
  static int CountRows(QStringView text);
  static bool IsItem(const QString& item, const QStringList& list) { return list.contains(item); }

  // d rounded half to even and clamped to mn..mx; d is set to the result.
  static int LimitRound(double& d, int mn, int mx);
  static bool IntToBool(int value) { return value != 0; }
  static int BoolToInt(bool value) { return value ? 1 : 0; }
  // "True" or "False".
  static QString BToStr(bool value);
  // "True"/"1" true, "False"/"0"/"" false (any case), another number: not
  // 0; anything else throws EBasicError.
  static bool SToBool(QStringView value);
  // "yyyy-MM-dd", optionally followed by a blank and "hh:mm", "hh:mm:ss" or
  // "hh:mm:ss.zzz" (or a time alone), to days since 1899-12-30. Throws
  // EBasicError on any other text.
  static double ToDateTime(QStringView text);

  // Whole text file as CR LF-terminated lines; a byte-order mark of `enc`
  // at the start is skipped. False (s empty) on any failure, a run's stop
  // included.
  static bool OpenStr(const QString& fileName, TTextEncoding enc, QString& s);
  // Writes s as CR LF-terminated lines in `enc` after its byte-order mark,
  // replacing the file atomically. False on any failure, a run's stop
  // included.
  static bool SaveStr(const QString& fileName, TTextEncoding enc, QStringView s);

  // Colour name or "#RRGGBB" / "#AARRGGBB" to a colour; opaque black for
  // anything else.
  static TAlphaColor ColorToAlphaColor(QStringView colorStr);
  // "#" and eight upper-case hex digits (AARRGGBB).
  static QString AlphaColorToStr(TAlphaColor color);

  // 0-based linear index of 1-based indices, the first varying fastest;
  // -1 lengths differ, -2 both empty, -3 an index out of its dimension.
  static int LinearIndex(std::span<const int> dim, std::span<const int> idx);

  // Properties by name through Qt's meta-object system. A path "a.b" reads
  // the object property a, then b of that object.
  static QVariant GetProperty(const QObject* obj, QStringView path);
  static void SetProperty(QObject* obj, QStringView path, const QVariant& value);
  static QObject* GetClassProperty(const QObject* obj, QStringView path);
  static void SetClassProperty(QObject* obj, QStringView path, QObject* value);
  // Names of the flag-set properties of the object's class.
  static QStringList GetTSetPropertyNames(const QObject* obj);
  static bool ValidProperty(QStringView name, const QStringList& validProps);
  static bool ValidMethod(const QObject* obj, QStringView method);

  // Names of the flags present, one per line (CR LF between them).
  static QString ShiftStateToString(std::uint32_t flags);
  static bool IsMobilePlatform() { return false; }
  static QString ResolveDataPath(const QString& subPath) { return subPath; }

  // Longest text a built-in may build (in UTF-16 code units). Built-ins
  // check a result's size before they allocate it.
  static constexpr qint64 MaxTextLength = qint64(1) << 28;
  // Throws EBasicError "<who>: result too large (<n> characters)" when
  // length exceeds MaxTextLength.
  static void CheckTextLength(qint64 length, const char* who);
  // The same against a smaller cap (pure cores take theirs as a parameter,
  // so tests can reach it).
  static void CheckTextLength(qint64 length, const char* who, qint64 cap);
};
