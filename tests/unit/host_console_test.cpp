// The console control: its line list, code-line flags, longest-line
// tracking, painting only what is in view, and syntax colouring.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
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

TEST(HostConsole, BlocksOfALongLineEndBetweenClusters) {
  // The interesting code unit of each line sits at kLineBlock, where a block
  // would end by count alone.
  auto at = [](qsizetype pos, const QString& text, qsizetype size = 3 * kLineBlock) {
    QString line(size, QLatin1Char('a'));
    line.replace(pos, text.size(), text);
    return line;
  };
  const QString mark = QStringLiteral("e") + QChar(0x301);
  const QString emoji = QString::fromUcs4(U"\U0001F600");
  const QString zwj = QString::fromUcs4(U"\U0001F469\u200D\U0001F4BB");  // one cluster of 5 units
  QString marks = QStringLiteral("e") + QString(2 * kLineBlock, QChar(0x301));
  QString pairMarks = QStringLiteral("e") + QString::fromUcs4(U"\U0001D167").repeated(kLineBlock);
  struct TCase {
    const char* what;
    QString line;
    qsizetype start, want;
  };
  const TCase cases[] = {
      {"plain text ends a block at its length", at(0, ""), 0, kLineBlock},
      {"a mark stays with its letter", at(kLineBlock - 1, mark), 0, kLineBlock - 1},
      {"a surrogate pair is never parted", at(kLineBlock - 1, emoji), 0, kLineBlock - 1},
      {"nor a joined sequence", at(kLineBlock - 2, zwj), 0, kLineBlock - 2},
      {"nor CR LF", at(kLineBlock - 1, "\r\n"), 0, kLineBlock - 1},
      {"a lone low surrogate is a cluster of its own", at(kLineBlock, QString(QChar(0xDC00))), 0, kLineBlock},
      {"a later block counts from its start", at(kLineBlock + 99, mark), 100, kLineBlock + 99},
      {"a cluster longer than a block is cut", marks, 0, kLineBlock},
      {"though not inside a pair", pairMarks, 0, kLineBlock - 1},
      {"the end is not known before the text passes it", at(0, "", kLineBlock), 0, -1},
      {"one more code unit tells it", at(0, "", kLineBlock + 1), 0, kLineBlock},
  };
  for (const TCase& c : cases) EXPECT_EQ(NextBlockStart(c.line, c.start), c.want) << c.what;
}

namespace {
QImage ViewportShot(TBasicConsole& console) {
  return console.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The console's view when it shows line 0 drawn whole, as a short line is,
// scrolled `offset` pixels: one drawText, or for a code line its tokens each
// where the regular face ends the one before.
QImage WholeLineShot(const TBasicConsole& console, const QString& line, bool code, qreal offset) {
  QPixmap shot(console.viewport()->size());
  shot.fill(QColor::fromRgba(console.Colors().Background));
  QPainter p(&shot);
  const QFont regular = MonospaceFont(console.FontFamily(), console.FontSize());
  QFont italic = regular;
  italic.setItalic(true);
  const QFontMetricsF fm(regular);
  qreal x = console.PaddingLeft() - offset;
  const qreal base = console.PaddingTop() + fm.ascent();
  auto draw = [&](qsizetype start, qsizetype end, TSyntaxTokenKind kind) {
    p.setFont(kind == stkKeyword || kind == stkDirective ? MonospaceFont(console.FontFamily(), console.FontSize(), true)
              : kind == stkComment                       ? italic
                                                         : regular);
    p.setPen(QColor::fromRgba(console.GetColorForToken(kind)));
    p.drawText(QPointF(x, base), line.mid(start, end - start));
    x += fm.horizontalAdvance(line.mid(start, end - start));
  };
  if (code) TBasicConsole::ForEachCodePiece(line, draw);
  else draw(0, line.size(), stkDefault);
  p.end();
  return shot.toImage().convertToFormat(QImage::Format_RGB32);
}

// A line of `cell`s after `lead`, more than twice a block long.
QString LineOf(const QString& lead, const QString& cell) {
  return lead + cell.repeated(int(2 * kLineBlock / cell.size() + 200));
}
}  // namespace

TEST(HostConsole, ALongLineShowsWhatTheWholeLineDrawnShowsThere) {
  // Glyphs narrower than a column (marks, a pair's one glyph), wider
  // (ideographs where a face has them, a fallback face's symbols), tabs,
  // which stop at multiples from the line's start, and plain text. Each lead puts a cluster across code
  // unit kLineBlock; a CJK character breaks the runs of one script, which
  // Qt itself would part every 4096 code units in a whole line.
  const QString mark = QString(QChar(0x301));
  const QString emoji = QString::fromUcs4(U"\U0001F600");
  struct TKind {
    const char* what;
    QString line;
    bool code;
  };
  const TKind kinds[] = {
      {"combining marks", LineOf("mark", "cafe" + mark + QString::fromUtf8(" 中")), false},
      {"surrogate pairs", LineOf("abc", "ab" + emoji + QString::fromUtf8("中")), false},
      {"CJK", LineOf("", QString::fromUtf8("|0000010中文℡℻")), false},
      {"tabs", LineOf("", QString::fromUtf8("42\tcaf\u00e9\t\u4e2d\u6587\t3.14159\tx\t")), false},
      {"plain", LineOf("", "0123456789abcdef"), false},
      {"a code line", LineOf("", "IF a1 < 23 THEN s$ = \"e" + mark + emoji + "\" + left$(b$, 2) "), true},
  };
  for (const TKind& kind : kinds) {
    SCOPED_TRACE(kind.what);
    TBasicConsole console;
    console.resize(400, 120);
    if (kind.code) console.AddCodeLine(kind.line);
    else console.AddLine(kind.line);
    QCoreApplication::processEvents();  // the line's end is measured
    QScrollBar* bar = console.horizontalScrollBar();
    const QFontMetricsF fm(MonospaceFont(console.FontFamily(), console.FontSize()));
    const int edge = int(fm.horizontalAdvance(kind.line.left(kLineBlock)));
    const int view = console.viewport()->width();
    const int places[] = {0, edge - 3 * view / 4, edge - 8, edge + 8, bar->maximum() / 2, bar->maximum()};
    for (const int place : places) {
      bar->setValue(place);
      ASSERT_EQ(console.HorizontalOffset(), place);
      EXPECT_TRUE(ViewportShot(console) == WholeLineShot(console, kind.line, kind.code, place)) << place;
      EXPECT_LE(console.LastPaintColumns(), 2 * kLineBlock) << place;
    }
    // The text area ends where the text does.
    EXPECT_EQ(bar->maximum() + view, std::ceil(2 * console.PaddingLeft() + fm.horizontalAdvance(kind.line)));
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
  QCoreApplication::processEvents();  // the long line's end is measured
  for (TBasicConsole* c : {&longConsole, &shortConsole}) {
    ViewportShot(*c);  // the size set while hidden takes effect
    c->horizontalScrollBar()->setValue(c->horizontalScrollBar()->maximum());
  }
  EXPECT_GT(longConsole.HorizontalOffset(), qreal(std::numeric_limits<int>::max()));
  EXPECT_EQ(longConsole.HorizontalOffset(),
            longConsole.ContentSize().width() - longConsole.viewport()->width());
  EXPECT_EQ(ViewportShot(longConsole), ViewportShot(shortConsole));
}
