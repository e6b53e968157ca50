// TUtils and the text encodings: hashes, lines, number text under any
// locale, colours, conversions, text files, properties by name and the web
// loaders (against a server on 127.0.0.1).
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QObject>
#include <QProcess>
#include <QTemporaryDir>
#include <arpa/inet.h>
#include <clocale>
#include <cmath>
#include <map>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

#include "core/errors.h"
#include "core/formatsettings.h"
#include "core/utils.h"
#include "fake_http_server.h"
#include "lib/net/webload.h"
#include "test_files.h"

// Checks TUtils helpers, text file encodings and web loaders against tables of inputs with exact
// expected results. The string and conversion tests work on local values alone, while the
// comma-locale test changes process-wide state (LC_NUMERIC, LOCPATH and the shared format
// settings) and puts it back at its end. The property tests reach two small QObject classes
// through Qt's meta-object system, so the generated moc code is included at the bottom. The web
// tests start a fake local server whose handler picks the reply by request path, then fetch from
// it.
TEST(Utils, HashesAndLineOfIndex) {
  // 294 is 97 + 98 + 99, the codes of the three characters added up, so texts with the same
  // letters in another order share a code.
  EXPECT_EQ(TUtils::StringCode(u""), 0);
  EXPECT_EQ(TUtils::StringCode(u"abc"), 294);
  EXPECT_EQ(TUtils::GPTStrHash(u"abc"), 1379308205);
  EXPECT_EQ(TUtils::GPTStrHash(u"LOOP:"), 1061172760);
  EXPECT_EQ(TUtils::GPTStrHash(u""), -2128831035);
  // CR LF, a lone CR and a lone LF each end one line.
  struct Case { const char16_t* text; int n; int line; };
  const Case cases[] = {
      {u"abc", 0, 1},      {u"a\r\nb", 3, 2}, {u"a\r\nb", 2, 1}, {u"a\nb\nc", 4, 3},
      {u"a\rb", 2, 2},     {u"\n\n\n", 3, 4}, {u"a\r\n\r\nb", 4, 2}, {u"a\r\n\r\nb", 5, 3},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TUtils::FindLine(c.text, c.n), c.line) << QString::fromUtf16(c.text).toStdString() << c.n;
}

TEST(Utils, LinesOfAText) {
  EXPECT_EQ(TUtils::SplitLines(u"a\r\nb\rc\nd"), (QStringList{"a", "b", "c", "d"}));
  // A break at the end closes the last line and opens no empty one after it, so "a\r\n" is one
  // line and "\n\n" is two empty ones.
  EXPECT_EQ(TUtils::SplitLines(u"a\r\n"), QStringList{"a"});
  EXPECT_EQ(TUtils::SplitLines(u"\n\n"), (QStringList{"", ""}));
  EXPECT_TRUE(TUtils::SplitLines(u"").isEmpty());
  // StrLine counts from zero, and an index below zero or past the last line gives an empty string,
  // not an error.
  EXPECT_EQ(TUtils::StrLine(u"a\r\nb\r\n", 1), QStringLiteral("b"));
  EXPECT_EQ(TUtils::StrLine(u"a\r\nb\r\n", 2), QString());
  EXPECT_EQ(TUtils::StrLine(u"a\nb", -1), QString());
  // The first CR stands alone and the second pairs with the LF, so the lines are "x", "" and "y".
  EXPECT_EQ(TUtils::StrLine(u"x\r\r\ny", 1), QString());
  EXPECT_EQ(TUtils::StrLine(u"x\r\r\ny", 2), QStringLiteral("y"));
  EXPECT_EQ(TUtils::CountRows(u"a\r\nb\r\n"), 2);
  EXPECT_EQ(TUtils::CountRows(u""), 0);
  EXPECT_EQ(TUtils::CountRows(u"a\r\nb"), 2);
  EXPECT_EQ(TUtils::CountRows(u"\r\n"), 1);
  // Every line gets its own CR LF, the last included, which lets a trailing empty line survive a
  // later split.
  EXPECT_EQ(TUtils::JoinLines({"a", ""}), QStringLiteral("a\r\n\r\n"));
}

// Mending the breaks in one pass, and stepping from line to line, give what
// the list-based forms give.
TEST(Utils, LinesMendedAndSteppedThrough) {
  const char16_t* texts[] = {u"",       u"a",        u"a\r\n",   u"\r\n",       u"\n\n",      u"\r",
                             u"\r\r\n",  u"a\rb\nc",  u"a\n\rb", u"x\r\n\r\ny\r", u"\n\ra\r\n\r\n"};
  for (const char16_t* t : texts) {
    const QString text = QString::fromUtf16(t);
    // Spells the breaks out as \r and \n so that a failure message shows which text it was. A copy
    // is made because replace() changes the string it is called on.
    const QString where = QString(text).replace(u'\r', QLatin1String("\\r")).replace(u'\n', QLatin1String("\\n"));
    EXPECT_EQ(TUtils::TerminateLines(text), TUtils::JoinLines(TUtils::SplitLines(text))) << where.toStdString();
    QStringList stepped;
    // An empty text has no lines, so the loop must not start at 0 for it, or it would record one
    // empty line where SplitLines gives none.
    for (qsizetype start = text.isEmpty() ? -1 : 0; start >= 0;) {
      const TPieceEnd e = TUtils::LineEnd(text, start);
      // end is the index just behind the line's characters, with its break left out; next is where
      // the following line starts, negative when there is none.
      stepped.append(text.sliced(start, e.end - start));
      // A following line lies behind at least one break character, so next must be greater than
      // end. Stopping here also keeps a LineEnd that makes no progress from looping forever.
      ASSERT_TRUE(e.next < 0 || e.next > e.end) << where.toStdString();
      start = e.next;
    }
    const QStringList lines = TUtils::SplitLines(text);
    EXPECT_EQ(stepped, lines) << where.toStdString();
    // Runs from one below the first index to one past the last, so both out-of-range sides are
    // covered for each text, even the empty one.
    for (int n = -1; n <= lines.size(); ++n)
      EXPECT_EQ(TUtils::StrLine(text, n), n >= 0 && n < lines.size() ? lines[n] : QString()) << where.toStdString() << n;
  }
}

TEST(Utils, LocaleFreeNumberText) {
  struct Case { double v; const char* text; };
  // Up to 15 significant digits are written: 123456789012345 stays plain, while 1e15 needs 16 and
  // turns to exponent form. On the small side 0.00001 is still plain and 0.000001 is not. The
  // exponent has no plus sign or padding, and negative zero loses its sign.
  const Case cases[] = {{2.5, "2.5"},   {100, "100"},       {1e20, "1E20"}, {0.000001, "1E-6"},
                        {0.00001, "0.00001"}, {-0.0, "0"}, {1.0 / 3, "0.333333333333333"},
                        {123456789012345.0, "123456789012345"}, {1e15, "1E15"}};
  for (const Case& c : cases) EXPECT_EQ(TUtils::FloatToStr2(c.v).toStdString(), c.text) << c.v;
  EXPECT_EQ(TUtils::FloatToStr2(std::nan("")), QStringLiteral("NAN"));
  EXPECT_EQ(TUtils::FloatToStr2(-INFINITY), QStringLiteral("-INF"));

  bool ok = false;
  EXPECT_EQ(TUtils::StrToFloat2(u"1.5", ok), 1.5);
  EXPECT_TRUE(ok);
  EXPECT_EQ(TUtils::StrToFloat2(u"-.5", ok), -0.5);
  EXPECT_TRUE(ok);
  EXPECT_EQ(TUtils::StrToFloat2(u" 2e3", ok), 2000);
  EXPECT_TRUE(ok);
  // The whole text must be a number, so trailing letters, a missing mantissa and a doubled sign
  // all clear ok. "1,5" fails here but is accepted in the next test, once the format settings name
  // the comma as separator.
  for (const char16_t* bad : {u"1.5x", u"", u"1,5", u"e5", u"--1"}) {
    TUtils::StrToFloat2(bad, ok);
    EXPECT_FALSE(ok) << QString::fromUtf16(bad).toStdString();
  }
}

// Under a C locale whose decimal separator is a comma, and with the process
// format settings set to a comma, "." stays the decimal point both ways.
TEST(Utils, NumberTextUnderCommaDecimalLocale) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // Builds the German locale in the temporary folder, so the test does not depend on which locales
  // the machine has installed.
  const int rc = QProcess::execute(QStringLiteral("localedef"),
                                   {"-i", "de_DE", "-f", "UTF-8", dir.filePath("de_DE.UTF-8")});
  ASSERT_TRUE(rc == 0 || rc == 1) << "localedef failed: " << rc;  // 1 = warnings only
  const QByteArray oldLocpath = qgetenv("LOCPATH");
  qputenv("LOCPATH", QFile::encodeName(dir.path()));
  // Copied into a std::string because the buffer returned by setlocale may be overwritten by the
  // next call, and the name is needed to restore the locale.
  const std::string oldNumeric = std::setlocale(LC_NUMERIC, nullptr);
  ASSERT_NE(std::setlocale(LC_NUMERIC, "de_DE.UTF-8"), nullptr);
  char probe[16];
  // Proves that the locale really took effect; without it the checks below could pass under a
  // plain "." locale and show nothing.
  std::snprintf(probe, sizeof probe, "%.1f", 1.5);
  EXPECT_STREQ(probe, "1,5");  // the C library now writes a comma

  TFormatSettings& fs = FormatSettings();
  const QChar oldSep = fs.DecimalSeparator;
  fs.DecimalSeparator = QLatin1Char(',');
  bool ok = false;
  EXPECT_EQ(TUtils::StrToFloat2(u"1.5", ok), 1.5);
  EXPECT_TRUE(ok);
  // With the comma set, the parser takes both separators, whereas FloatToStr2 below still writes a
  // point. PrintNumberText is the one that follows the setting.
  EXPECT_EQ(TUtils::StrToFloat2(u"1,5", ok), 1.5);
  EXPECT_TRUE(ok);
  EXPECT_EQ(TUtils::FloatToStr2(2.5), QStringLiteral("2.5"));
  EXPECT_EQ(TUtils::FloatToStr2(0.000001), QStringLiteral("1E-6"));
  EXPECT_EQ(PrintNumberText(2.5), QStringLiteral("2,5"));
  fs.DecimalSeparator = oldSep;

  std::setlocale(LC_NUMERIC, oldNumeric.c_str());
  // A null value means the variable was not set before, which differs from set but empty, so it is
  // removed instead of being written back.
  if (oldLocpath.isNull()) qunsetenv("LOCPATH");
  else qputenv("LOCPATH", oldLocpath);
}

TEST(Utils, Colours) {
  struct Case { const char16_t* text; TAlphaColor want; };
  // Names match in any case and with blanks around them, but not inside. Six digits get alpha FF,
  // eight carry their own, and "#F00" is not expanded. Unknown text gives opaque black, not
  // transparent. In "#GG112233" just the alpha pair is unreadable, so it becomes FF and the colour
  // 112233 is kept.
  const Case cases[] = {
      {u"  Red\t", 0xFFFF0000}, {u"#00ff00", 0xFF00FF00}, {u"#80FF0000", 0x80FF0000},
      {u"#F00", 0xFF000000},    {u"#", 0xFF000000},       {u"nocolour", 0xFF000000},
      {u"#GG0000", 0xFF000000}, {u"#GG112233", 0xFF112233}, {u"TRANSPARENT", 0x00000000},
      {u"null", 0x00000000},    {u"Grey", 0xFF808080},    {u"gray", 0xFF808080},
      {u"green", 0xFF008000},   {u"lime", 0xFF00FF00},    {u"AliceBlue", 0xFFF0F8FF},
      {u"", 0xFF000000},        {u"re d", 0xFF000000},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TUtils::ColorToAlphaColor(c.text), c.want) << QString::fromUtf16(c.text).toStdString();
  EXPECT_EQ(TUtils::AlphaColorToStr(0), QStringLiteral("#00000000"));
  EXPECT_EQ(TUtils::AlphaColorToStr(0xFFFF0000), QStringLiteral("#FFFF0000"));
  // Values with leading zeros matter here: 0x0000000F must be written with all eight digits, or
  // reading it back would not give the same alpha and colour.
  for (TAlphaColor c : {0u, 0x12ABCDEFu, 0xFFFFFFFFu, 0x0000000Fu})
    EXPECT_EQ(TUtils::ColorToAlphaColor(TUtils::AlphaColorToStr(c)), c);
}

TEST(Utils, SmallConversions) {
  EXPECT_EQ(TUtils::LinearIndex(std::vector<int>{3, 4}, std::vector<int>{2, 3}), 7);
  // Subscripts start at one: 0 is out of range, as is 5 in a dimension of 4, and both give -3. A
  // wrong number of subscripts gives -1 and no dimensions at all gives -2, so callers must test
  // for a negative result.
  EXPECT_EQ(TUtils::LinearIndex(std::vector<int>{3, 4}, std::vector<int>{0, 1}), -3);
  EXPECT_EQ(TUtils::LinearIndex(std::vector<int>{3, 4}, std::vector<int>{3, 5}), -3);
  EXPECT_EQ(TUtils::LinearIndex(std::vector<int>{3, 4}, std::vector<int>{1}), -1);
  EXPECT_EQ(TUtils::LinearIndex({}, {}), -2);

  double d = 2.5;
  // Halves go to the even neighbour: 2.5 becomes 2 and 3.5 becomes 4. The argument is changed as
  // well as returned, which is why d is set anew before each call.
  EXPECT_EQ(TUtils::LimitRound(d, 0, 10), 2);
  EXPECT_EQ(d, 2);
  d = 3.5;
  EXPECT_EQ(TUtils::LimitRound(d, 0, 10), 4);
  d = -7;
  EXPECT_EQ(TUtils::LimitRound(d, 0, 10), 0);
  // Far beyond any integer type, yet the result must be the upper limit and not an overflowed
  // number.
  d = 1e300;
  EXPECT_EQ(TUtils::LimitRound(d, 0, 10), 10);

  EXPECT_EQ(TUtils::BToStr(true), QStringLiteral("True"));
  EXPECT_EQ(TUtils::BToStr(false), QStringLiteral("False"));
  struct B { const char16_t* text; bool want; };
  // Text that is a number counts as true when it is not zero, so "0.0" is false and "-1" true.
  // Empty text is false, but any other word throws.
  for (B b : {B{u"TRUE", true}, B{u"1", true}, B{u"false", false}, B{u"0", false}, B{u"", false},
              B{u"2.5", true}, B{u"0.0", false}, B{u"-1", true}})
    EXPECT_EQ(TUtils::SToBool(b.text), b.want) << QString::fromUtf16(b.text).toStdString();
  EXPECT_THROW(TUtils::SToBool(u"yes"), EBasicError);

  EXPECT_EQ(TUtils::ShiftStateToString(0), QString());
  // The names are separated by CR LF with none after the last, unlike JoinLines.
  EXPECT_EQ(TUtils::ShiftStateToString(ssShift | ssCtrl | ssHorizontal),
            QStringLiteral("ssShift\r\nssCtrl\r\nssHorizontal"));
  EXPECT_EQ(TUtils::ResolveDataPath(QStringLiteral("a/b")), QStringLiteral("a/b"));
  EXPECT_TRUE(TUtils::IsItem(QStringLiteral("b"), {"a", "b"}));
  EXPECT_FALSE(TUtils::IsItem(QStringLiteral("B"), {"a", "b"}));
}

TEST(Utils, ToDateTime) {
  struct Case { const char16_t* text; double want; };
  // The value counts days from 1899-12-30, with the time as a fraction: 06:00 is 0.25. Before that
  // day the fraction is added away from zero, so 1899-12-29 06:00 is day -1 and a quarter, -1.25,
  // not -0.75. A time alone falls on day 0.
  const Case cases[] = {
      {u"1899-12-30", 0},           {u"1899-12-31", 1},        {u"2023-03-15 12:00", 45000.5},
      {u"2023-03-15 06:00:00.000", 45000.25}, {u"1899-12-29 06:00", -1.25}, {u"18:00", 0.75},
      {u"2024-2-9", 45331},
  };
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(TUtils::ToDateTime(c.text), c.want) << QString::fromUtf16(c.text).toStdString();
  for (const char16_t* bad : {u"2023-02-30", u"15.03.2023", u"2023-03-15 25:00", u"", u"2023-03-15T12:00"})
    EXPECT_THROW(TUtils::ToDateTime(bad), EBasicError) << QString::fromUtf16(bad).toStdString();
}

TEST(Utils, TextFiles) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("t.txt"));
  // Mixes a lone LF, a CR LF and an unterminated last line; saving must turn them all into CR LF.
  // The accented letter and the euro sign are outside ASCII and must survive each encoding.
  const QString text = QStringLiteral("caf\u00e9\nline 2\r\n\u20ac");
  struct Case { const char* name; QByteArray start; };
  // The expected starts show which encodings write a byte order mark: UTF-8 and both UTF-16 forms
  // do, ansi and utf-7 do not. The UTF-16 entries pass a length because the bytes contain zeros,
  // and the literals are split after the mark because a following "c" would be read as part of the
  // hex escape.
  for (const Case& c : {Case{"utf-8", QByteArray("\xEF\xBB\xBF" "caf\xC3\xA9\r\n")},
                        Case{"ansi", QByteArray("caf\xE9\r\n")},
                        Case{"utf-16le", QByteArray("\xFF\xFE" "c\0", 4)},
                        Case{"utf-16be", QByteArray("\xFE\xFF\0c", 4)},
                        Case{"utf-7", QByteArray("caf+AOk-\r\n")}}) {
    const TTextEncoding enc = EncodingFromName(QString::fromLatin1(c.name));
    ASSERT_TRUE(TUtils::SaveStr(path, enc, text)) << c.name;
    EXPECT_TRUE(ReadBytes(path).startsWith(c.start)) << c.name << ": " << ReadBytes(path).toHex().toStdString();
    QString back;
    ASSERT_TRUE(TUtils::OpenStr(path, enc, back)) << c.name;
    EXPECT_EQ(back, QStringLiteral("caf\u00e9\r\nline 2\r\n\u20ac\r\n")) << c.name;
  }
  // A backslash separates folders; missing files and bad bytes fail.
  QDir(dir.path()).mkdir(QStringLiteral("sub"));
  EXPECT_TRUE(TUtils::SaveStr(dir.path() + QStringLiteral("\\sub\\x.txt"), TTextEncoding::Ascii, u"x"));
  EXPECT_EQ(ReadBytes(dir.filePath(QStringLiteral("sub/x.txt"))), QByteArray("x\r\n"));
  // Starts with old content to show that a failed read empties the output string.
  QString s = QStringLiteral("stale");
  EXPECT_FALSE(TUtils::OpenStr(dir.filePath(QStringLiteral("none.txt")), TTextEncoding::Utf8, s));
  EXPECT_TRUE(s.isEmpty());
  QFile bad(path);
  ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
  // C3 opens a two-byte UTF-8 sequence, but "(" cannot continue it. The five bytes also cannot
  // form whole UTF-16 units, while in the ansi encoding each byte is a character.
  bad.write("ok\xC3(!");
  bad.close();
  EXPECT_FALSE(TUtils::OpenStr(path, TTextEncoding::Utf8, s));
  EXPECT_FALSE(TUtils::OpenStr(path, TTextEncoding::Utf16LE, s));  // odd byte count
  EXPECT_TRUE(TUtils::OpenStr(path, TTextEncoding::Ansi, s));
  EXPECT_EQ(s, QStringLiteral("ok\u00c3(!\r\n"));
  EXPECT_FALSE(TUtils::SaveStr(dir.filePath(QStringLiteral("no/such/dir/f.txt")), TTextEncoding::Utf8, u"x"));
}

// ---- properties by name ------------------------------------------------------

class TPropChild : public QObject {
  Q_OBJECT
  Q_PROPERTY(int Size MEMBER FSize)
public:
  int FSize = 3;
};

// Offers one property for each kind of value the name-based access has to handle: number, text,
// bool, enum, flag set, nested object and one without a setter. The initial values are what the
// test reads first.
class TPropSample : public QObject {
  Q_OBJECT
public:
  enum TAlign { alLeft, alCenter, alRight };
  Q_ENUM(TAlign)
  enum TStyle { fsBold = 1, fsItalic = 2, fsUnderline = 4 };
  // The styles are single bits, so several can be held at once; bold with underline is 1 | 4 = 5.
  Q_DECLARE_FLAGS(TStyles, TStyle)
  Q_FLAG(TStyles)

private:
  Q_PROPERTY(int Width MEMBER FWidth)
  Q_PROPERTY(QString Caption MEMBER FCaption)
  Q_PROPERTY(double Opacity MEMBER FOpacity)
  Q_PROPERTY(bool Visible MEMBER FVisible)
  Q_PROPERTY(TAlign Align MEMBER FAlign)
  Q_PROPERTY(TStyles Style READ Style WRITE SetStyle)
  Q_PROPERTY(TPropChild* Font MEMBER FFont)
  Q_PROPERTY(int ReadOnly READ ReadOnlyValue)

public:
  int ReadOnlyValue() const { return 9; }
  TStyles Style() const { return FStyle; }
  void SetStyle(TStyles s) { FStyle = s; }
  // Q_INVOKABLE puts the method into the meta-object; without it ValidMethod could not find it by
  // name.
  Q_INVOKABLE void Repaint() {}

  int FWidth = 10;
  QString FCaption = QStringLiteral("hi");
  double FOpacity = 0.5;
  bool FVisible = true;
  TAlign FAlign = alCenter;
  TStyles FStyle = TStyles(fsBold | fsUnderline);
  // A plain pointer that this class does not delete, so the test can point it at objects on the
  // stack.
  TPropChild* FFont = nullptr;
};

TEST(Utils, PropertiesByName) {
  TPropSample obj;
  TPropChild font;
  obj.FFont = &font;
  EXPECT_EQ(TUtils::GetProperty(&obj, u"width"), QVariant(qint64(10)));
  EXPECT_EQ(TUtils::GetProperty(&obj, u"Caption"), QVariant(QStringLiteral("hi")));
  EXPECT_EQ(TUtils::GetProperty(&obj, u"Opacity"), QVariant(0.5));
  // Bools, enums and flag sets come back as text, and the same spellings are accepted when
  // setting. Names match in any case, and a dot steps into a nested object.
  EXPECT_EQ(TUtils::GetProperty(&obj, u"Visible"), QVariant(QStringLiteral("True")));
  EXPECT_EQ(TUtils::GetProperty(&obj, u"Align"), QVariant(QStringLiteral("alCenter")));
  EXPECT_EQ(TUtils::GetProperty(&obj, u"Style"), QVariant(QStringLiteral("[fsBold,fsUnderline]")));
  EXPECT_EQ(TUtils::GetProperty(&obj, u"Font.Size"), QVariant(qint64(3)));
  // An unusable path gives an invalid QVariant, not an exception. This covers an empty name, a
  // missing part after the dot, and a step into a text or a number, which have no properties.
  for (const char16_t* bad : {u"Nothing", u"Font.", u"1x", u"Caption.Size", u"Font.Size.X", u""})
    EXPECT_FALSE(TUtils::GetProperty(&obj, bad).isValid()) << QString::fromUtf16(bad).toStdString();

  TUtils::SetProperty(&obj, u"Width", 42);
  TUtils::SetProperty(&obj, u"caption", QStringLiteral("new"));
  TUtils::SetProperty(&obj, u"Visible", QStringLiteral("false"));
  TUtils::SetProperty(&obj, u"Align", QStringLiteral("alRight"));
  TUtils::SetProperty(&obj, u"Style", QStringLiteral("[fsItalic]"));
  TUtils::SetProperty(&obj, u"Font.Size", 12);
  // Comes after alRight was set, so the check below shows that an unknown enum name leaves the
  // earlier value in place. The write to the property without a setter must likewise pass without
  // an error.
  TUtils::SetProperty(&obj, u"Align", QStringLiteral("noSuchValue"));
  TUtils::SetProperty(&obj, u"ReadOnly", 1);
  EXPECT_EQ(obj.FWidth, 42);
  EXPECT_EQ(obj.FCaption, QStringLiteral("new"));
  EXPECT_FALSE(obj.FVisible);
  EXPECT_EQ(obj.FAlign, TPropSample::alRight);
  EXPECT_EQ(obj.FStyle, TPropSample::TStyles(TPropSample::fsItalic));
  EXPECT_EQ(font.FSize, 12);
  EXPECT_EQ(TUtils::GetProperty(&obj, u"Style"), QVariant(QStringLiteral("[fsItalic]")));
  TUtils::SetProperty(&obj, u"Style", QStringLiteral("[]"));
  EXPECT_EQ(TUtils::GetProperty(&obj, u"Style"), QVariant(QStringLiteral("[]")));

  EXPECT_EQ(TUtils::GetClassProperty(&obj, u"Font"), &font);
  TPropChild other;
  TUtils::SetClassProperty(&obj, u"Font", &other);
  EXPECT_EQ(obj.FFont, &other);
  TUtils::SetClassProperty(&obj, u"Font", &obj);  // wrong class: left alone
  EXPECT_EQ(obj.FFont, &other);
  // Width is a number, not an object, so there is no pointer to return.
  EXPECT_EQ(TUtils::GetClassProperty(&obj, u"Width"), nullptr);

  // Only the flag property is listed; Align is a plain enum and does not count as a set.
  EXPECT_EQ(TUtils::GetTSetPropertyNames(&obj), QStringList{"Style"});
  // Looks the name up in the given list, ignoring case; no object is involved, in contrast to
  // ValidMethod.
  EXPECT_TRUE(TUtils::ValidProperty(u"WIDTH", {"height", "width"}));
  EXPECT_FALSE(TUtils::ValidProperty(u"depth", {"height", "width"}));
  EXPECT_TRUE(TUtils::ValidMethod(&obj, u"repaint"));
  EXPECT_FALSE(TUtils::ValidMethod(&obj, u"explode"));
}

// ---- web loaders ----------------------------------------------------------------

namespace {

// Encodes a small image in memory, so the tests need no image file. Width and height differ, which
// would reveal swapped dimensions after loading.
QByteArray PngBytes() {
  QImage img(3, 2, QImage::Format_ARGB32);
  img.fill(Qt::red);
  QByteArray data;
  QBuffer buf(&data);
  buf.open(QIODevice::WriteOnly);
  img.save(&buf, "PNG");
  return data;
}

}  // namespace

TEST(WebLoad, ImagesAndTexts) {
  const QByteArray png = PngBytes();
  // Declared before the server because the handler holds a reference to it; locals are destroyed
  // in reverse order, so the map outlives the server.
  const std::map<QByteArray, std::pair<int, QByteArray>> routes{
      {"/img.png", {200, png}},
      {"/err.png", {500, png}},
      {"/page", {200, QByteArray("not an image")}},
      {"/text", {200, QByteArray("\xEF\xBB\xBFone\r\ntw\xC3\xB6\nthree")}},
      {"/u16", {200, QByteArray("\xFF\xFE" "a\0\n\0b\0", 8)}}};
  TFakeHttpServer server([&routes](const TFakeRequest& req) {
    const auto it = routes.find(req.Path());
    return it == routes.end() ? TFakeResponse::Text(404, "missing")
                              : TFakeResponse::Text(it->second.first, it->second.second, {});
  });
  QImage img;
  EXPECT_TRUE(LoadImageFromWeb(server.UrlText("/img.png"), img));
  EXPECT_EQ(img.size(), QSize(3, 2));
  QImage img2;
  EXPECT_TRUE(LoadImageFromWeb(server.UrlText("/err.png"), img2));  // the status is not examined
  EXPECT_FALSE(LoadImageFromWeb(server.UrlText("/page"), img2));
  EXPECT_FALSE(LoadImageFromWeb(QStringLiteral("ftp://127.0.0.1/img.png"), img2));
  EXPECT_FALSE(LoadImageFromWeb(QStringLiteral("file:///etc/hostname"), img2));
  EXPECT_FALSE(LoadImageFromWeb(QStringLiteral("not a url"), img2));

  // A successful load replaces the old entries, while the failed one further down must leave the
  // list as it was. The byte order mark selects the decoding and does not end up in the first
  // line.
  QStringList lines{"old"};
  EXPECT_TRUE(LoadFromWeb(server.UrlText("/text"), lines));
  EXPECT_EQ(lines, (QStringList{"one", QStringLiteral("tw\u00f6"), "three"}));
  EXPECT_TRUE(LoadFromWeb(server.UrlText("/u16"), lines));
  EXPECT_EQ(lines, (QStringList{"a", "b"}));
  lines = QStringList{"kept"};
  EXPECT_FALSE(LoadFromWeb(QStringLiteral("gopher://127.0.0.1/"), lines));
  EXPECT_EQ(lines, QStringList{"kept"});
}

TEST(WebLoad, FailuresEndAsFalse) {
  // "/hang" never answers; "/huge" announces more than the cap, "/stream"
  // sends more than the cap without announcing a length.
  TFakeHttpServer server([](const TFakeRequest& req) {
    // A path that matches none of the tests below gets the default response.
    TFakeResponse r;
    if (req.Path() == "/hang") r.delayMs = 60000;
    if (req.Path() == "/huge") r.body = QByteArray(2 << 20, 'x');
    // 24 chunks of 65536 bytes are 1572864 in all, above the cap of 1048576. Sixteen chunks fill
    // the cap exactly, so the limit is passed only while the body is arriving.
    if (req.Path() == "/stream") r.chunks.assign(24, QByteArray(65536, 'x'));
    return r;
  });
  TWebFetchLimits limits;
  limits.totalTimeoutMs = 300;
  QByteArray body;
  EXPECT_FALSE(FetchUrl(server.UrlText("/hang"), body, limits));  // time-out
  // Raised again so that the size cap, not the short time-out, is what ends the next two fetches.
  limits.totalTimeoutMs = 60000;
  limits.maxBytes = 1 << 20;
  EXPECT_FALSE(FetchUrl(server.UrlText("/huge"), body, limits));  // size cap
  // Nothing of an oversized reply is handed over, not even the part below the cap.
  EXPECT_TRUE(body.isEmpty());
  EXPECT_FALSE(FetchUrl(server.UrlText("/stream"), body, limits));
  EXPECT_TRUE(body.isEmpty());
  // A port nobody listens on.
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  socklen_t len = sizeof addr;
  getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len);
  close(s);
  QImage img;
  // sin_port is in network byte order and must be converted before it goes into the URL text.
  EXPECT_FALSE(LoadImageFromWeb(QStringLiteral("http://127.0.0.1:%1/x.png").arg(ntohs(addr.sin_port)), img));
}

#include "utils_test.moc"
