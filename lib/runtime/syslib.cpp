/*
 * Supplies the system built-ins of BASIC: command line, folder and file calls, temporary and
 * random names, known folders, path splitting and colours. RegisterSysLib hands kBuiltins to a
 * function table, where each row ties a call signature to a function that reads its arguments from
 * TArgs and returns one number or text. The folder calls and the colour parsers raise EBasicError
 * on failure, while kill@ and fileexists@ answer 0. The colour functions share one constant set of
 * tables, made at the first lookup. ColorByName, ColorName and AlphaColorByName are open to other
 * code as well. Plain colours are held as BBGGRR, the "cla" ones as AARRGGBB.
 */
#include "lib/runtime/syslib.h"

#include <QDir>
#include <QHash>
#include <QStandardPaths>
#include <QUuid>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "core/errors.h"
#include "core/extension.h"
#include "core/fileio.h"
#include "core/names.h"
#include "core/numtext.h"
#include "lib/runtime/numlib.h"

namespace {

// ---- Colour tables ------------------------------------------------------------

struct TCssColor {
  // Kept in lower case: CssRgb compares it byte for byte, and Capitalised only raises its first
  // letter.
  const char* name;
  std::uint32_t rgb;  // RRGGBB
};

// The CSS colour keywords (both gray and grey spellings), alphabetical.
constexpr TCssColor kCssColors[] = {
    {"aliceblue", 0xF0F8FF}, {"antiquewhite", 0xFAEBD7}, {"aqua", 0x00FFFF},
    {"aquamarine", 0x7FFFD4}, {"azure", 0xF0FFFF}, {"beige", 0xF5F5DC}, {"bisque", 0xFFE4C4},
    {"black", 0x000000}, {"blanchedalmond", 0xFFEBCD}, {"blue", 0x0000FF},
    {"blueviolet", 0x8A2BE2}, {"brown", 0xA52A2A}, {"burlywood", 0xDEB887},
    {"cadetblue", 0x5F9EA0}, {"chartreuse", 0x7FFF00}, {"chocolate", 0xD2691E},
    {"coral", 0xFF7F50}, {"cornflowerblue", 0x6495ED}, {"cornsilk", 0xFFF8DC},
    {"crimson", 0xDC143C}, {"cyan", 0x00FFFF}, {"darkblue", 0x00008B}, {"darkcyan", 0x008B8B},
    {"darkgoldenrod", 0xB8860B}, {"darkgray", 0xA9A9A9}, {"darkgreen", 0x006400},
    {"darkgrey", 0xA9A9A9}, {"darkkhaki", 0xBDB76B}, {"darkmagenta", 0x8B008B},
    {"darkolivegreen", 0x556B2F}, {"darkorange", 0xFF8C00}, {"darkorchid", 0x9932CC},
    {"darkred", 0x8B0000}, {"darksalmon", 0xE9967A}, {"darkseagreen", 0x8FBC8F},
    {"darkslateblue", 0x483D8B}, {"darkslategray", 0x2F4F4F}, {"darkslategrey", 0x2F4F4F},
    {"darkturquoise", 0x00CED1}, {"darkviolet", 0x9400D3}, {"deeppink", 0xFF1493},
    {"deepskyblue", 0x00BFFF}, {"dimgray", 0x696969}, {"dimgrey", 0x696969},
    {"dodgerblue", 0x1E90FF}, {"firebrick", 0xB22222}, {"floralwhite", 0xFFFAF0},
    {"forestgreen", 0x228B22}, {"fuchsia", 0xFF00FF}, {"gainsboro", 0xDCDCDC},
    {"ghostwhite", 0xF8F8FF}, {"gold", 0xFFD700}, {"goldenrod", 0xDAA520}, {"gray", 0x808080},
    {"green", 0x008000}, {"greenyellow", 0xADFF2F}, {"grey", 0x808080}, {"honeydew", 0xF0FFF0},
    {"hotpink", 0xFF69B4}, {"indianred", 0xCD5C5C}, {"indigo", 0x4B0082}, {"ivory", 0xFFFFF0},
    {"khaki", 0xF0E68C}, {"lavender", 0xE6E6FA}, {"lavenderblush", 0xFFF0F5},
    {"lawngreen", 0x7CFC00}, {"lemonchiffon", 0xFFFACD}, {"lightblue", 0xADD8E6},
    {"lightcoral", 0xF08080}, {"lightcyan", 0xE0FFFF}, {"lightgoldenrodyellow", 0xFAFAD2},
    {"lightgray", 0xD3D3D3}, {"lightgreen", 0x90EE90}, {"lightgrey", 0xD3D3D3},
    {"lightpink", 0xFFB6C1}, {"lightsalmon", 0xFFA07A}, {"lightseagreen", 0x20B2AA},
    {"lightskyblue", 0x87CEFA}, {"lightslategray", 0x778899}, {"lightslategrey", 0x778899},
    {"lightsteelblue", 0xB0C4DE}, {"lightyellow", 0xFFFFE0}, {"lime", 0x00FF00},
    {"limegreen", 0x32CD32}, {"linen", 0xFAF0E6}, {"magenta", 0xFF00FF}, {"maroon", 0x800000},
    {"mediumaquamarine", 0x66CDAA}, {"mediumblue", 0x0000CD}, {"mediumorchid", 0xBA55D3},
    {"mediumpurple", 0x9370DB}, {"mediumseagreen", 0x3CB371}, {"mediumslateblue", 0x7B68EE},
    {"mediumspringgreen", 0x00FA9A}, {"mediumturquoise", 0x48D1CC}, {"mediumvioletred", 0xC71585},
    {"midnightblue", 0x191970}, {"mintcream", 0xF5FFFA}, {"mistyrose", 0xFFE4E1},
    {"moccasin", 0xFFE4B5}, {"navajowhite", 0xFFDEAD}, {"navy", 0x000080}, {"oldlace", 0xFDF5E6},
    {"olive", 0x808000}, {"olivedrab", 0x6B8E23}, {"orange", 0xFFA500}, {"orangered", 0xFF4500},
    {"orchid", 0xDA70D6}, {"palegoldenrod", 0xEEE8AA}, {"palegreen", 0x98FB98},
    {"paleturquoise", 0xAFEEEE}, {"palevioletred", 0xDB7093}, {"papayawhip", 0xFFEFD5},
    {"peachpuff", 0xFFDAB9}, {"peru", 0xCD853F}, {"pink", 0xFFC0CB}, {"plum", 0xDDA0DD},
    {"powderblue", 0xB0E0E6}, {"purple", 0x800080}, {"red", 0xFF0000}, {"rosybrown", 0xBC8F8F},
    {"royalblue", 0x4169E1}, {"saddlebrown", 0x8B4513}, {"salmon", 0xFA8072},
    {"sandybrown", 0xF4A460}, {"seagreen", 0x2E8B57}, {"seashell", 0xFFF5EE}, {"sienna", 0xA0522D},
    {"silver", 0xC0C0C0}, {"skyblue", 0x87CEEB}, {"slateblue", 0x6A5ACD}, {"slategray", 0x708090},
    {"slategrey", 0x708090}, {"snow", 0xFFFAFA}, {"springgreen", 0x00FF7F},
    {"steelblue", 0x4682B4}, {"tan", 0xD2B48C}, {"teal", 0x008080}, {"thistle", 0xD8BFD8},
    {"tomato", 0xFF6347}, {"turquoise", 0x40E0D0}, {"violet", 0xEE82EE}, {"wheat", 0xF5DEB3},
    {"white", 0xFFFFFF}, {"whitesmoke", 0xF5F5F5}, {"yellow", 0xFFFF00}, {"yellowgreen", 0x9ACD32},
};
// Catches a keyword lost or doubled in an edit. CssRgb answers 0 for a missing name, which is also
// black, so the loss of one would not show at run time.
static_assert(std::size(kCssColors) == 147);

// Swaps the red and blue bytes and drops anything above 24 bits: orange 0xFFA500 becomes 0x00A5FF.
// Applying it twice gives back the 24-bit value.
constexpr std::uint32_t Bgr(std::uint32_t rgb) {
  return ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
}

// Linear search, run only while the tables are being built. An unknown name gives 0, the same as
// black, so callers must pass keywords that are in kCssColors.
std::uint32_t CssRgb(const char* name) {
  for (const TCssColor& c : kCssColors)
    if (qstrcmp(c.name, name) == 0) return c.rgb;
  return 0;
}

// Raises only the first letter of the keyword: "cl" and "lightyellow" give "clLightyellow". The
// keyword must not be empty, as the character just after the prefix is written to.
QString Capitalised(const char* prefix, const char* keyword) {
  QString s = QLatin1String(prefix) + QLatin1String(keyword);
  const qsizetype at = qstrlen(prefix);
  s[at] = s[at].toUpper();
  return s;
}

struct TNamedColor {
  QString name;
  std::uint32_t value;
};

// Lookup tables filled by the constructor and only read afterwards. Where names or values repeat,
// the order of the Add calls decides which one the two maps keep.
struct TColorTables {
  std::vector<TNamedColor> colors;           // the colour names in their fixed order
  QHash<QString, std::uint32_t> colorByName;  // lowered name -> value (first wins)
  QHash<std::uint32_t, QString> nameByColor;  // value -> first name
  QHash<QString, std::uint32_t> alphaByName;  // lowered "cla..." name -> AARRGGBB

  // The basic names go in first so that they win shared values: clAqua and clCyan are both
  // 0xFFFF00, and ColorName answers clAqua.
  TColorTables() {
    static const char* const kBasic[] = {"black", "maroon", "green", "olive",  "navy",   "purple",
                                         "teal",  "gray",   "silver", "red",   "lime",   "yellow",
                                         "blue",  "fuchsia", "aqua",  "white"};
    // Values come from the CSS table and are turned round on the way in: maroon 0x800000 is stored
    // as 0x000080.
    for (const char* b : kBasic) Add(Capitalised("cl", b), Bgr(CssRgb(b)));
    // Already in BBGGRR order, so it is added without Bgr. It differs from the CSS skyblue, which
    // would be 0xEBCE87 here.
    const std::uint32_t skyBlue = 0xF0CAA6;
    Add(QStringLiteral("clMoneyGreen"), 0xC0DCC0);
    Add(QStringLiteral("clSkyBlue"), skyBlue);
    Add(QStringLiteral("clCream"), 0xF0FBFF);
    Add(QStringLiteral("clMedGray"), 0xA4A0A0);
    struct TSys { const char* name; std::uint32_t value; };
    // These values have a non-zero top byte, so they cannot coincide with a plain 24-bit colour in
    // nameByColor.
    static const TSys kSystem[] = {
        {"clActiveBorder", 0xFF00000A}, {"clActiveCaption", 0xFF000002},
        {"clAppWorkSpace", 0xFF00000C}, {"clBackground", 0xFF000001},
        {"clBtnFace", 0xFF00000F}, {"clBtnHighlight", 0xFF000014},
        {"clBtnShadow", 0xFF000010}, {"clBtnText", 0xFF000012},
        {"clCaptionText", 0xFF000009}, {"clDefault", 0x20000000},
        {"clGradientActiveCaption", 0xFF00001B}, {"clGradientInactiveCaption", 0xFF00001C},
        {"clGrayText", 0xFF000011}, {"clHighlight", 0xFF00000D},
        {"clHighlightText", 0xFF00000E}, {"clHotLight", 0xFF00001A},
        {"clInactiveBorder", 0xFF00000B}, {"clInactiveCaption", 0xFF000003},
        {"clInactiveCaptionText", 0xFF000013}, {"clInfoBk", 0xFF000018},
        {"clInfoText", 0xFF000017}, {"clMenu", 0xFF000004},
        {"clMenuBar", 0xFF00001E}, {"clMenuHighlight", 0xFF00001D},
        {"clMenuText", 0xFF000007}, {"clNone", 0x1FFFFFFF},
        {"clScrollBar", 0xFF000000}, {"cl3DDkShadow", 0xFF000015},
        {"cl3DLight", 0xFF000016}, {"clWindow", 0xFF000005},
        {"clWindowFrame", 0xFF000006}, {"clWindowText", 0xFF000008},
    };
    for (const TSys& s : kSystem) Add(QLatin1String(s.name), s.value);
    for (const TCssColor& c : kCssColors) {
      // Leaves out the sixteen basic names, added above, and skyblue, whose "cl" name is taken by
      // another value. Were it added, ColorName(0xEBCE87) would answer clSkyBlue, which
      // ColorByName reads back as 0xF0CAA6.
      bool basic = qstrcmp(c.name, "skyblue") == 0;
      for (const char* b : kBasic) basic = basic || qstrcmp(c.name, b) == 0;
      if (!basic) Add(Capitalised("cl", c.name), Bgr(c.rgb));
      // Places three extra names at this point of the fixed order. Their values are already named,
      // so ColorName goes on answering clSilver, clGray and clSkyBlue for them.
      if (qstrcmp(c.name, "lightyellow") == 0) {
        Add(QStringLiteral("clLtGray"), Bgr(CssRgb("silver")));
        Add(QStringLiteral("clDkGray"), Bgr(CssRgb("gray")));
        Add(QStringLiteral("clLegacySkyBlue"), skyBlue);
      }
      // Outside the basic test, so every CSS keyword gets a "cla" name, skyblue included. The
      // value keeps RRGGBB order with full alpha: clared is 0xFFFF0000.
      alphaByName.insert(LowerName(Capitalised("cla", c.name)), 0xFF000000u | c.rgb);
    }
    // The one entry with zero alpha, and so the only name that yields 0.
    alphaByName.insert(QStringLiteral("clanull"), 0);
  }

  // The list takes every entry, while each map keeps the first one for its key. Later aliases can
  // therefore be looked up by name without changing the name reported for a value.
  void Add(const QString& name, std::uint32_t value) {
    colors.push_back({name, value});
    const QString key = LowerName(name);
    if (!colorByName.contains(key)) colorByName.insert(key, value);
    if (!nameByColor.contains(value)) nameByColor.insert(value, name);
  }
};

// Built on the first call; the language runs this initialisation once even when several threads
// arrive together. The reference stays good until the program exits.
const TColorTables& Colors() {
  static const TColorTables tables;
  return tables;
}

// Integer text as the colour built-ins read it: optional blanks and sign,
// then decimal digits, or hexadecimal after "$" or "0x".
bool ParseInteger(QStringView s, std::int64_t& value) {
  s = s.trimmed();
  bool negative = false;
  if (!s.isEmpty() && (s[0] == QLatin1Char('-') || s[0] == QLatin1Char('+'))) {
    negative = s[0] == QLatin1Char('-');
    s = s.mid(1);
  }
  // The base prefix is looked for after the sign, so "-$10" reads as -16.
  int base = 10;
  if (s.startsWith(QLatin1Char('$'))) {
    base = 16;
    s = s.mid(1);
  } else if (s.startsWith(u"0x", Qt::CaseInsensitive)) {
    base = 16;
    s = s.mid(2);
  }
  // Refuses blank text and a bare sign or prefix such as "-" or "$". On any refusal `value` is
  // left unwritten.
  if (s.isEmpty()) return false;
  std::uint64_t v = 0;
  for (QChar c : s) {
    // digitValue also knows the digits of other scripts; codes from 128 up are turned away so that
    // only 0 to 9 count.
    const int d = c.unicode() < 128 ? QChar::fromLatin1(char(c.unicode())).digitValue() : -1;
    int digit = d;
    if (base == 16 && d < 0) {
      const char16_t u = c.toLower().unicode();
      digit = (u >= u'a' && u <= u'f') ? int(u - u'a' + 10) : -1;
    }
    if (digit < 0 || digit >= base) return false;
    // Tests for overflow before multiplying, since unsigned arithmetic would wrap silently. A "1"
    // followed by sixteen zeros in hexadecimal is refused at its last digit.
    if (v > (std::uint64_t(-1) - std::uint64_t(digit)) / std::uint64_t(base)) return false;
    v = v * std::uint64_t(base) + std::uint64_t(digit);
  }
  // Hexadecimal texts may use all 64 bits; decimal ones must fit the signed range.
  if (base == 10 && v > std::uint64_t(INT64_MAX) + (negative ? 1 : 0)) return false;
  // Negating while unsigned lets the magnitude 2^63 become INT64_MIN without signed overflow.
  // Hexadecimal texts with the top bit set come out negative: sixteen F digits give -1.
  value = negative ? std::int64_t(0 - v) : std::int64_t(v);
  return true;
}

}  // namespace

// The key includes the "cl" prefix: "clRed" gives 0x0000FF, while plain "red" gives nullopt.
// System colours come back with their top byte set.
std::optional<std::uint32_t> ColorByName(const QString& name) {
  const auto& t = Colors().colorByName;
  auto it = t.constFind(LowerName(name));
  if (it == t.constEnd()) return std::nullopt;
  return it.value();
}

// An unlisted value gives an empty string, which SysColorToStr takes as the sign to write
// hexadecimal.
QString ColorName(std::uint32_t color) { return Colors().nameByColor.value(color); }

// Expects the full "cla" name; SysAlphaColor adds the prefix itself for a bare keyword.
std::optional<std::uint32_t> AlphaColorByName(const QString& name) {
  const auto& t = Colors().alphaByName;
  auto it = t.constFind(LowerName(name));
  if (it == t.constEnd()) return std::nullopt;
  return it.value();
}

namespace {

inline TAsmData Num(double v) { return TAsmData::Number(v); }
inline TAsmData Text(QString s) { return TAsmData::Text(std::move(s)); }

// ---- Paths and files ------------------------------------------------------------

inline bool IsPathDelimiter(QChar c) { return c == QLatin1Char('/') || c == QLatin1Char('\\'); }

// Index of the last "." or separator, -1 when none.
qsizetype LastDotOrDelimiter(const QString& name) {
  // Stopping at separators too keeps a dot in a folder name from passing for an extension: in
  // "a.b/c" the "/" is found first. Callers check which character it was.
  for (qsizetype i = name.size() - 1; i >= 0; --i)
    if (name[i] == QLatin1Char('.') || IsPathDelimiter(name[i])) return i;
  return -1;
}
// Callers add 1 to the result, so the -1 of a name without separators becomes position 0.
qsizetype LastDelimiter(const QString& name) {
  for (qsizetype i = name.size() - 1; i >= 0; --i)
    if (IsPathDelimiter(name[i])) return i;
  return -1;
}

// Texts and codes of failed folder operations; errno values are mapped to
// the codes the built-ins define.
QString IoErrorText(int err, bool creating) {
  // Works in two steps, errno to code and then code to text. When creating, ENOENT means that a
  // parent folder is missing, so it reads "Invalid filename" rather than "File not found".
  int code;
  switch (err) {
    case ENOENT: code = creating ? 3 : 2; break;
    case ENOTDIR: case ENAMETOOLONG: case EINVAL: code = 3; break;
    case EMFILE: case ENFILE: code = 4; break;
    case EACCES: case EPERM: case EROFS: code = 5; break;
    case EEXIST: code = 183; break;
    case ENOTEMPTY: code = 145; break;
    case EBUSY: code = 32; break;
    case ENOSPC: case EDQUOT: code = 112; break;
    case ELOOP: code = 1921; break;
    default: code = 1117;
  }
  // Codes without a text of their own show their number: EEXIST ends as "I/O error 183".
  switch (code) {
    case 2: return QStringLiteral("File not found");
    case 3: return QStringLiteral("Invalid filename");
    case 4: return QStringLiteral("Too many open files");
    case 5: return QStringLiteral("File access denied");
    default: return QStringLiteral("I/O error %1").arg(code);
  }
}

TAsmData SysParamCount(TArgs) {
  const QStringList args = ProcessArguments();
  // The first entry is not counted, so the highest index that paramstr$ can fill equals this
  // count.
  return Num(args.isEmpty() ? 0.0 : double(args.size() - 1));
}
TAsmData SysParamStr(TArgs a) {
  const QStringList args = ProcessArguments();
  if (args.isEmpty()) return Text(QString());
  const std::int32_t n = TruncToInt32(a[0].n);
  // Index 0 is answered with the process's file path, not with the first entry of the list.
  if (n == 0) return Text(ProcessFilePath());
  // value() gives an empty text for an index out of range, negative ones included.
  return Text(args.value(n));
}

// Makes one built-in per system call. Op must return 0 on success and set errno otherwise;
// Creating only chooses how ENOENT is worded. Success returns 1, and failure raises instead of
// returning 0.
template <int (*Op)(const char*), bool Creating>
TAsmData FolderCall(TArgs a) {
  // A NUL character would end the C string early and make Op act on a shorter, different path.
  if (PathHasNul(a[0].s)) throw EBasicError(IoErrorText(EINVAL, Creating));
  const QByteArray path = EncodePath(NativePath(a[0].s));
  if (Op(path.constData()) != 0) throw EBasicError(IoErrorText(errno, Creating));
  return Num(1);
}
// Gives mkdir the one-argument shape that FolderCall needs. The process's umask takes its bits
// away from 0777.
int MakeDir(const char* p) { return ::mkdir(p, 0777); }

TAsmData SysForceDirectories(TArgs a) {
  QString path = NativePath(a[0].s);
  // Only an empty path raises; other failures, such as a NUL in the path or a refusal by the
  // system, return 0.
  if (path.isEmpty()) throw EBasicError(QStringLiteral("Unable to create directory"));
  if (PathHasNul(path)) return Num(0);
  return Num(MakeFolders(path) == 0 ? 1 : 0);
}

// Reports failure as 0 and does not say why. For a symbolic link, unlink removes the link itself
// and leaves its target alone.
TAsmData SysKill(TArgs a) {
  if (PathHasNul(a[0].s)) return Num(0);
  const QByteArray path = EncodePath(NativePath(a[0].s));
  return Num(!path.isEmpty() && ::unlink(path.constData()) == 0 ? 1 : 0);
}

// A file, not a folder. Without following, a symbolic link counts as a file
// unless it leads to a folder.
TAsmData SysFileExists(TArgs a) {
  if (PathHasNul(a[0].s)) return Num(0);
  const QByteArray path = EncodePath(NativePath(a[0].s));
  struct stat st {};
  if (path.isEmpty()) return Num(0);
  // A non-zero second argument follows links: the target must be a regular file, so a dangling
  // link gives 0.
  if (a[1].n != 0) return Num(::stat(path.constData(), &st) == 0 && S_ISREG(st.st_mode) ? 1 : 0);
  if (::lstat(path.constData(), &st) != 0) return Num(0);
  if (S_ISREG(st.st_mode)) return Num(1);
  if (!S_ISLNK(st.st_mode)) return Num(0);
  struct stat target {};
  // A dangling link makes stat fail and so counts as a file, as does a link to anything other than
  // a folder.
  return Num(::stat(path.constData(), &target) == 0 && S_ISDIR(target.st_mode) ? 0 : 1);
}

TAsmData SysEnviron(TArgs a) {
  const QString& name = a[0].s;
  // No variable can have such a name. An unset variable also gives an empty text, so the two cases
  // look alike to BASIC.
  if (name.isEmpty() || name.contains(QLatin1Char('='))) return Text(QString());
  return Text(qEnvironmentVariable(name.toLocal8Bit().constData()));
}

// ---- Temporary and random names -----------------------------------------------

TAsmData SysRandomFileName(TArgs) {
  // Eight characters, a dot and three more, twelve in all. Only the text is made: no file is
  // created, and nothing checks whether the name is taken.
  QString s;
  s.reserve(12);
  for (int i = 0; i < 11; ++i) {
    if (i == 8) s += QLatin1Char('.');
    // The kind of character is drawn first, so digits, capitals and small letters each get about a
    // third of the places, though there are fewer digits than letters.
    switch (ProcessRandom::Below(3)) {
      case 0: s += QLatin1Char(char('0' + ProcessRandom::Below(10))); break;
      case 1: s += QLatin1Char(char('A' + ProcessRandom::Below(26))); break;
      default: s += QLatin1Char(char('a' + ProcessRandom::Below(26))); break;
    }
  }
  return Text(s);
}

TAsmData SysGuidFileName(TArgs a) {
  const QUuid id = QUuid::createUuid();
  // Argument 0 gives 32 hexadecimal digits without dashes; any other value gives the 36-character
  // form with them. Both are in capitals.
  return Text(id.toString(a[0].n == 0 ? QUuid::Id128 : QUuid::WithoutBraces).toUpper());
}

// The result ends with "/", so that a file name can be appended directly.
QString TempFolder() {
  QString p = QDir::tempPath();
  if (!p.endsWith(QLatin1Char('/'))) p += QLatin1Char('/');
  return p;
}

// A new empty file "tmpXXXX.TMP" in the temporary folder, made exclusively.
TAsmData SysTempFileName(TArgs) {
  const QString folder = TempFolder();
  const std::uint32_t start = ProcessRandom::Below(0xFFFF);
  // Starts at a random number and tries each of the 65535 once, wrapping at the end: from start
  // 0xFFFE the numbers run FFFF, 1, 2 and so on.
  for (std::uint32_t k = 0; k < 0xFFFF; ++k) {
    const std::uint32_t unique = (start + k) % 0xFFFF + 1;  // 1 .. FFFF
    const QString name = QStringLiteral("tmp") + QString::number(unique, 16).toUpper() + QStringLiteral(".TMP");
    const QByteArray full = EncodePath(QString(folder + name));
    // O_EXCL makes the existence test and the creation one step, so two processes cannot both get
    // the same name. Mode 0600 limits access to the owner.
    const int fd = ::open(full.constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
    if (fd >= 0) {
      ::close(fd);
      return Text(folder + name);
    }
    // Only a taken name is worth another try; a missing or unwritable folder would fail the same
    // way for each number.
    if (errno != EEXIST) throw EBasicError(IoErrorText(errno, true));
  }
  // Reached when all the numbers are taken.
  throw EBasicError(IoErrorText(EEXIST, true));
}

TAsmData SysTempPath(TArgs) { return Text(TempFolder()); }

// ---- Known folders ------------------------------------------------------------

QString Writable(QStandardPaths::StandardLocation loc) { return QStandardPaths::writableLocation(loc); }

// The table holds plain functions, so each location gets its own instance. The folder is given as
// Qt returns it, without the closing "/" that temppath$ adds, and is empty when Qt cannot
// determine it.
template <QStandardPaths::StandardLocation Loc>
TAsmData SysFolder(TArgs) { return Text(Writable(Loc)); }

// Folders shared by all users: the XDG public share folder stands for the
// public documents; pictures, music and videos have no shared counterpart.
TAsmData SysSharedDocuments(TArgs) { return Text(Writable(QStandardPaths::PublicShareLocation)); }
TAsmData SysNoFolder(TArgs) { return Text(QString()); }
TAsmData SysPublicPath(TArgs) {
  // Qt lists the user's own data folder first, so entry 1 is the first of the shared ones. value()
  // gives an empty text when there is no second entry.
  return Text(QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation).value(1));
}
TAsmData SysLibraryPath(TArgs) {
  const QString dir = ProcessDirPath();
  // An unknown folder stays empty; adding the slash regardless would turn it into "/", the root.
  return Text(dir.isEmpty() ? QString() : dir + QLatin1Char('/'));
}
TAsmData SysDocuments(TArgs) { return Text(DocumentsFolder()); }
TAsmData SysDownloads(TArgs) {
  const QString p = Writable(QStandardPaths::DownloadLocation);
  // Falls back to the documents folder when Qt names no download folder.
  return Text(p.isEmpty() ? DocumentsFolder() : p);
}
TAsmData SysSharedDownloads(TArgs a) { return SysSharedDocuments(a); }

// ---- Names and separators ---------------------------------------------------------

TAsmData SysDirSeparator(TArgs) { return Text(QStringLiteral("/")); }
TAsmData SysAltSeparator(TArgs) { return Text(QStringLiteral("\\")); }
TAsmData SysPathSeparator(TArgs) { return Text(QStringLiteral(":")); }

// The new extension brings its own dot: "a.txt" with ".bak" gives "a.bak", with "bak" it gives
// "abak". A name without an extension gets the text appended, and an empty one strips the
// extension.
TAsmData SysChangeFileExt(TArgs a) {
  const QString& name = a[0].s;
  const qsizetype i = LastDotOrDelimiter(name);
  if (i >= 0 && name[i] == QLatin1Char('.')) return Text(name.left(i) + a[1].s);
  return Text(name + a[1].s);
}
// The dot is part of the result, and only the last extension counts: "a.tar.gz" gives ".gz".
TAsmData SysExtractFileExt(TArgs a) {
  const QString& name = a[0].s;
  const qsizetype i = LastDotOrDelimiter(name);
  return Text(i >= 0 && name[i] == QLatin1Char('.') ? name.mid(i) : QString());
}
// A name without separators comes back whole, and one that ends in a separator gives an empty
// text.
TAsmData SysExtractFileName(TArgs a) { return Text(a[0].s.mid(LastDelimiter(a[0].s) + 1)); }
// Keeps the closing separator, so this text followed by that of extractfilename$ is the original
// name.
TAsmData SysExtractFilePath(TArgs a) { return Text(a[0].s.left(LastDelimiter(a[0].s) + 1)); }

// ---- Colours ----------------------------------------------------------------------

TAsmData SysAlphaColor(TArgs a) {
  QString s = a[0].s;
  if (s.isEmpty()) return Num(0);
  // Turns the other hexadecimal marks into the "$" that ParseInteger knows: "#80FF0000" becomes
  // "$80FF0000". The changed text is also the one shown in the error below.
  if (s.startsWith(QLatin1Char('#')) || s.startsWith(QLatin1Char('x')) || s.startsWith(QLatin1Char('X')))
    s[0] = QLatin1Char('$');
  // Tries the bare keyword first and then the text as given, so "red" and "clared" both give
  // 0xFFFF0000.
  if (auto v = AlphaColorByName(QStringLiteral("cla") + s)) return Num(*v);
  if (auto v = AlphaColorByName(s)) return Num(*v);
  std::int64_t v;
  if (!ParseInteger(s, v)) throw EBasicError(QStringLiteral("'%1' is not a valid integer value").arg(s));
  // Keeps the low 32 bits: "-1" becomes 0xFFFFFFFF. Digits left out count as zero, so "#FF0000"
  // has alpha 0.
  return Num(double(std::uint32_t(v)));
}

int HexDigit(QChar c) {
  const char16_t u = c.toLower().unicode();
  if (u >= u'0' && u <= u'9') return u - u'0';
  if (u >= u'a' && u <= u'f') return u - u'a' + 10;
  return -1;
}

// Tries a "cl" name, then a number, then the "#" forms. Numbers are taken as BBGGRR and "#" texts
// as RRGGBB, so "$0000FF" is red while "#0000FF" is blue.
TAsmData SysColor(TArgs a) {
  const QString& s = a[0].s;
  if (auto v = ColorByName(s)) return Num(*v);
  std::int64_t v;
  // Accepts signed and unsigned 32-bit spellings of the same value: "-16777201" and "$FF00000F"
  // both give clBtnFace.
  if (ParseInteger(s, v) && v >= INT32_MIN && v <= std::int64_t(UINT32_MAX))
    return Num(double(std::uint32_t(v)));
  if (s.startsWith(QLatin1Char('#')) && (s.size() == 7 || s.size() == 4)) {
    int d[6];
    const int n = int(s.size()) - 1;
    bool ok = true;
    // The test stops at the first bad character and leaves later entries of d unset, which is why
    // d is read only when ok holds.
    for (int i = 0; i < n; ++i) ok = ok && (d[i] = HexDigit(s[i + 1])) >= 0;
    if (ok) {
      // Joins two digits into a byte. The short form uses each digit twice: "#F80" gives red FF,
      // green 88 and blue 00, returned as 0x0088FF, the same as "#FF8800".
      const auto pair = [&](int hi, int lo) { return std::uint32_t(hi * 16 + lo); };
      const std::uint32_t r = n == 6 ? pair(d[0], d[1]) : pair(d[0], d[0]);
      const std::uint32_t g = n == 6 ? pair(d[2], d[3]) : pair(d[1], d[1]);
      const std::uint32_t b = n == 6 ? pair(d[4], d[5]) : pair(d[2], d[2]);
      return Num(r | (g << 8) | (b << 16));
    }
  }
  throw EBasicError(QStringLiteral("'%1' is not a valid color value").arg(s));
}

TAsmData SysColorToStr(TArgs a) {
  // Goes through 64 bits so that negative numbers and those above INT32_MAX keep their low 32
  // bits: -1 becomes 0xFFFFFFFF.
  const auto c = std::uint32_t(TruncToInt64(a[0].n));
  const QString name = ColorName(c);
  if (!name.isEmpty()) return Text(name);
  // Padded to eight digits, as in "$000088FF", a form that color@ reads back to the same value.
  return Text(QLatin1Char('$') + QStringLiteral("%1").arg(c, 8, 16, QLatin1Char('0')).toUpper());
}

// A key is the built-in's name, "@" and one sign per argument: "$" for text, "n" for a number. The
// functions index their arguments without checking the count, so a key must match what its
// function reads. Several names share a folder: camerapath$ gives the pictures, alarmspath$ and
// ringtonespath$ the music. homepath$ gives the user's data folder, not the home directory.
constexpr TBuiltin kBuiltins[] = {
    {"paramcount@", SysParamCount},
    {"paramstr$@n", SysParamStr},
    {"chdir@$", FolderCall<::chdir, false>},
    {"mkdir@$", FolderCall<MakeDir, true>},
    {"rmdir@$", FolderCall<::rmdir, false>},
    {"forcedirectories@$", SysForceDirectories},
    {"kill@$", SysKill},
    {"fileexists@$n", SysFileExists},
    {"environ$@$", SysEnviron},
    {"randomfilename$@", SysRandomFileName},
    {"guidfilename$@n", SysGuidFileName},
    {"tempfilename$@", SysTempFileName},
    {"temppath$@", SysTempPath},
    {"homepath$@", SysFolder<QStandardPaths::GenericDataLocation>},
    {"documentspath$@", SysDocuments},
    {"shareddocumentspath$@", SysSharedDocuments},
    {"librarypath$@", SysLibraryPath},
    {"cachepath$@", SysFolder<QStandardPaths::GenericCacheLocation>},
    {"publicpath$@", SysPublicPath},
    {"picturespath$@", SysFolder<QStandardPaths::PicturesLocation>},
    {"camerapath$@", SysFolder<QStandardPaths::PicturesLocation>},
    {"sharedpicturespath$@", SysNoFolder},
    {"sharedcamerapath$@", SysNoFolder},
    {"musicpath$@", SysFolder<QStandardPaths::MusicLocation>},
    {"alarmspath$@", SysFolder<QStandardPaths::MusicLocation>},
    {"ringtonespath$@", SysFolder<QStandardPaths::MusicLocation>},
    {"sharedmusicpath$@", SysNoFolder},
    {"sharedalarmspath$@", SysNoFolder},
    {"sharedringtonespath$@", SysNoFolder},
    {"moviespath$@", SysFolder<QStandardPaths::MoviesLocation>},
    {"sharedmoviespath$@", SysNoFolder},
    {"downloadspath$@", SysDownloads},
    {"shareddownloadspath$@", SysSharedDownloads},
    {"dirseparator$@", SysDirSeparator},
    {"altseparator$@", SysAltSeparator},
    {"pathseparator$@", SysPathSeparator},
    {"changefileext$@$$", SysChangeFileExt},
    {"extractfileext$@$", SysExtractFileExt},
    {"extractfilename$@$", SysExtractFileName},
    {"extractfilepath$@$", SysExtractFilePath},
    {"alphacolor@$", SysAlphaColor},
    {"color@$", SysColor},
    {"colortostr$@n", SysColorToStr},
};
// Must be changed together with the table when a built-in is added or removed.
static_assert(std::size(kBuiltins) == 43);

}  // namespace

// The table is private to this source, so its rows reach a function table only through this call.
void RegisterSysLib(TFunctionTable& table) { RegisterBuiltins(table, kBuiltins); }
