// The console control: its line list, code-line flags, longest-line
// tracking, painting only what is in view, and syntax colouring.
#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>
#include <QScrollBar>
#include <cmath>
#include <limits>

#include "host/console.h"

namespace {
using K = TSyntaxTokenKind;

QList<TSyntaxToken> Tokens(const QString& line) {
  QList<TSyntaxToken> t;
  TBasicConsole::TokenizeLine(line, t);
  return t;
}

std::string Describe(const QString& line, const QList<TSyntaxToken>& tokens) {
  static const char* names[] = {"def", "kw",  "str", "num", "rem",
                                "fn",  "op",  "ln",  "lbl", "dir"};
  std::string out;
  for (const TSyntaxToken& t : tokens)
    out += std::string(names[t.Kind]) + ":" + line.mid(t.Start, t.Len).toStdString() + " ";
  return out;
}
}  // namespace

TEST(HostConsole, Tokenizer) {
  const std::pair<const char*, const char*> cases[] = {
      {"10 PRINT \"a\\\"b\" ' note", "ln:10 kw:PRINT str:\"a\\\"b\" rem:' note "},
      {"10X = 5", "num:10 def:X op:= num:5 "},
      {"PRINT: IF(x) left$ (a)", "lbl:PRINT: kw:IF op:( def:x op:) fn:left$ op:( def:a op:) "},
      {"REMOVE x: rem rest", "def:REMOVE lbl:x: rem:rem rest "},
      {"1.2.3 1E 2e+5 .5", "num:1.2 num:.3 num:1E num:2e+5 num:.5 "},
      {"a <= b <> c >= d ?< &# &$ &", "def:a op:<= def:b op:<> def:c op:>= def:d op:?< op:&# op:&$ op:& "},
      {"DATA 1 : traceon", "dir:DATA num:1 dir:traceon "},
      {"s$ = \"open", "def:s$ op:= str:\"open "},
      {"   42", "ln:42 "},
      {"x = y # z ~ 3", "def:x op:= def:y def:z num:3 "},
      {"dim a#(3)", "kw:dim fn:a# op:( num:3 op:) "},
      {"", ""},
  };
  for (const auto& [line, want] : cases)
    EXPECT_EQ(Describe(line, Tokens(line)), want) << line;
  // Tokens append to what the list holds.
  QList<TSyntaxToken> t{{stkDefault, 0, 1}};
  TBasicConsole::TokenizeLine("PRINT", t);
  EXPECT_EQ(t.size(), 2);
}

TEST(HostConsole, LinesFlagsAndLongestLine) {
  TBasicConsole console;
  console.resize(400, 300);
  EXPECT_EQ(console.GetAllText(), "");
  console.AppendToLastLine("first");
  EXPECT_EQ(console.Lines().Lines(), QStringList{"first"});

  console.AddCodeLine("PRINT 1");
  console.AddLine("plain");
  console.AddCodeLines({"A", "B"});
  EXPECT_FALSE(console.IsCodeLine(0));
  EXPECT_TRUE(console.IsCodeLine(1));
  EXPECT_FALSE(console.IsCodeLine(2));
  EXPECT_TRUE(console.IsCodeLine(3) && console.IsCodeLine(4));
  console.Lines().SetLast("replaced");  // keeps its flag
  EXPECT_TRUE(console.IsCodeLine(4));
  EXPECT_EQ(console.GetAllText(), "first\r\nPRINT 1\r\nplain\r\nA\r\nreplaced\r\n");

  // Longest line: grows with appends, shrinks when the longest is cut in place.
  EXPECT_EQ(console.MaxCharCount(), 8);
  console.AppendToLastLine(QString(30, 'x'));
  EXPECT_EQ(console.MaxCharCount(), 38);
  console.Lines().SetLast("tiny");
  EXPECT_EQ(console.MaxCharCount(), 7);
  const int narrow = console.ContentSize().width();
  console.AddLine(QString(500, 'w'));
  EXPECT_GT(console.ContentSize().width(), narrow);
  console.ClearLines();
  EXPECT_EQ(console.MaxCharCount(), 0);
  EXPECT_EQ(console.Lines().Count(), 0);
  // Never narrower or lower than the console itself.
  EXPECT_EQ(console.ContentSize(), QSizeF(console.viewport()->size()));
  console.AddLine("after clear");
  EXPECT_FALSE(console.IsCodeLine(0));

  // A closed last line is not continued: the next text starts a new line;
  // an empty text adds nothing and leaves it closed; any change reopens it.
  TLineList& lines = console.Lines();
  lines.CloseLast();
  lines.AppendToLast("");
  EXPECT_TRUE(lines.LastClosed());
  lines.AppendToLast("out");
  lines.AppendToLast("put");
  EXPECT_EQ(lines.Lines(), QStringList({"after clear", "output"}));
  lines.Clear();
  lines.CloseLast();  // nothing to close
  lines.AppendToLast("first");
  EXPECT_EQ(lines.Lines(), QStringList{"first"});
}

TEST(HostConsole, LongOutputPaintsOnlyWhatIsInView) {
  TBasicConsole console;
  console.resize(600, 400);
  for (int i = 0; i < 100000; ++i) console.AddLine(QStringLiteral("line %1").arg(i));
  EXPECT_EQ(console.Lines().Count(), 100000);
  // Auto-scroll keeps the end in view.
  EXPECT_EQ(console.verticalScrollBar()->value(), console.verticalScrollBar()->maximum());
  QPixmap shot = console.grab();
  EXPECT_FALSE(shot.isNull());
  const int visible = int(console.viewport()->height() / console.LineHeight()) + 2;
  EXPECT_LE(console.LastPaintCount(), visible);
  EXPECT_EQ(console.LastPaintFirst() + console.LastPaintCount(), 100000);

  console.SetAutoScroll(false);
  console.verticalScrollBar()->setValue(0);
  console.grab();
  EXPECT_EQ(console.LastPaintFirst(), 0);
}

TEST(HostConsole, ColoursAndFont) {
  TBasicConsole console;
  TSyntaxColors c;
  EXPECT_EQ(console.Colors(), c);
  EXPECT_EQ(console.GetColorForToken(stkKeyword), 0xFFFF6EC7u);
  EXPECT_EQ(console.GetColorForToken(stkDefault), 0xFF33FF33u);
  EXPECT_EQ(console.GetColorForToken(TSyntaxTokenKind(99)), 0xFF33FF33u);
  c.Directive = 0xFF123456;
  console.SetColors(c);
  EXPECT_EQ(console.GetColorForToken(stkDirective), 0xFF123456u);
  console.SetFontFamily("Consolas", 20);
  EXPECT_GE(console.LineHeight(), 12);
  EXPECT_GE(console.CharWidth(), 1);
}

TEST(HostConsole, TextAfterANulCharacterIsPainted) {
  // The same line with and without what follows its NUL: the part after
  // the NUL's column must differ.
  auto shot = [](const QString& line) {
    TBasicConsole console;
    console.resize(400, 120);
    console.AddLine(line);
    return console.grab().toImage();
  };
  const QImage whole = shot(QStringLiteral("ab") + QChar(0) + QStringLiteral("cd"));
  const QImage cut = shot(QStringLiteral("ab"));
  TBasicConsole probe;
  const int from = int(probe.PaddingLeft() + 3 * probe.CharWidth());
  const int to = int(probe.PaddingLeft() + 5 * probe.CharWidth());
  ASSERT_EQ(whole.size(), cut.size());
  int differing = 0;
  for (int y = 0; y < whole.height(); ++y)
    for (int x = from; x < to && x < whole.width(); ++x)
      if (whole.pixel(x, y) != cut.pixel(x, y)) ++differing;
  EXPECT_GT(differing, 0);
}

TEST(HostConsole, ColumnsToLayOutOfALongLine) {
  const qsizetype n = 3 * kColumnBlock + 100;
  const QString line(n, QLatin1Char('a'));
  QString pairs = line;  // pairs across the first block's end and across 5109
  pairs[kColumnBlock - 1] = QChar(0xD835);
  pairs[kColumnBlock] = QChar(0xDC00);
  pairs[5108] = QChar(0xD835);
  pairs[5109] = QChar(0xDC00);
  QString lone = line;
  lone[kColumnBlock] = QChar(0xDC00);
  struct TCase {
    const char* what;
    const QString& line;
    qreal first, end;
    TColumnSpan want;
  };
  const QString whole(kColumnBlock, QLatin1Char('b'));
  const TCase cases[] = {
      {"a line of one block is laid out whole", whole, 3000, 3050, {0, kColumnBlock}},
      {"the view at the start", line, -0.5, 99.5, {0, 108}},
      {"the view in the second block", line, 5000.5, 5100.2, {kColumnBlock, 5109}},
      {"a glyph before a block's start reaches back", line, 4096, 4150, {0, 4158}},
      {"the view at the end", line, n - 60, n + 1, {3 * kColumnBlock, n}},
      {"the view past the end", line, n + 10, n + 60, {n, n}},
      {"a pair is never parted", pairs, 5000.5, 5100.2, {kColumnBlock - 1, 5110}},
      {"a lone low surrogate is cut as any code unit", lone, 5000.5, 5100.2, {kColumnBlock, 5109}},
  };
  for (const TCase& c : cases) EXPECT_EQ(ColumnsToLayOut(c.line, c.first, c.end), c.want) << c.what;
}

namespace {
QImage ViewportShot(TBasicConsole& console) { return console.viewport()->grab().toImage(); }

// The view's pixels from x on.
QImage From(const QImage& image, int x) { return image.copy(x, 0, image.width() - x, image.height()); }
}  // namespace

TEST(HostConsole, LongLinesPaintTheirColumnsInViewWhereTheWholeLineWould) {
  // A long line scrolled to column s looks as a short line holding its text
  // from s on, plain and coloured alike; only the columns in view are laid out.
  const QString cell = QStringLiteral("IF a1 < 23 THEN ");  // the same tokens from any cell on
  const QString line = cell.repeated(3 * kColumnBlock / cell.size() + 64);
  const qsizetype s = 2 * kColumnBlock + 640;  // on a cell, and a whole number of pixels in
  for (const bool code : {false, true}) {
    TBasicConsole longConsole, shortConsole;
    for (TBasicConsole* c : {&longConsole, &shortConsole}) c->resize(400, 120);
    const QString tail = line.mid(s, 200);
    if (code) {
      longConsole.AddCodeLine(line);
      shortConsole.AddCodeLine(tail);
    } else {
      longConsole.AddLine(line);
      shortConsole.AddLine(tail);
    }
    const qreal x = qreal(s) * longConsole.CharWidth();
    ASSERT_EQ(x, std::floor(x)) << "a character width of whole 64ths";
    longConsole.horizontalScrollBar()->setValue(int(x));
    ASSERT_EQ(longConsole.HorizontalOffset(), x);
    const int left = int(longConsole.PaddingLeft());
    EXPECT_EQ(From(ViewportShot(longConsole), left), From(ViewportShot(shortConsole), left)) << code;
    EXPECT_LT(longConsole.LastPaintColumns(), 2 * kColumnBlock) << code;
  }
}

TEST(HostConsole, ATextAreaPastTheScrollBarsRangeScrollsToItsEnd) {
  // Wider than an int counts pixels: the bar still reaches the line's end,
  // which looks as the end of a short line with the same last characters.
  const qsizetype n = qsizetype(1) << 24;
  const QString end = QStringLiteral("0123456789abcdef").repeated(4);
  TBasicConsole longConsole, shortConsole;
  for (TBasicConsole* c : {&longConsole, &shortConsole}) {
    c->resize(400, 300);
    c->SetFontFamily(QStringLiteral("Consolas"), 400);
  }
  longConsole.AddLine(QString(n - end.size(), QLatin1Char('x')) + end);
  shortConsole.AddLine(end);
  for (TBasicConsole* c : {&longConsole, &shortConsole}) {
    ViewportShot(*c);  // the size set while hidden takes effect
    c->horizontalScrollBar()->setValue(c->horizontalScrollBar()->maximum());
  }
  EXPECT_GT(longConsole.HorizontalOffset(), qreal(std::numeric_limits<int>::max()));
  EXPECT_EQ(longConsole.HorizontalOffset(),
            longConsole.ContentSize().width() - longConsole.viewport()->width());
  EXPECT_EQ(ViewportShot(longConsole), ViewportShot(shortConsole));
}
