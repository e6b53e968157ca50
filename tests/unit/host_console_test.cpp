// The console control: its line list, code-line flags, longest-line
// tracking, painting only what is in view, and syntax colouring.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QRandomGenerator>
#include <QScrollBar>
#include <chrono>
#include <cmath>
#include <limits>
#include <map>
#include <thread>

#include "host/console.h"
#include "host/lineitems.h"
#include "host/longlines.h"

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

TEST(HostConsole, LevelsOfALineAreTheBidirectionalAlgorithmsForALeftToRightParagraph) {
  // One digit per code unit.
  const std::pair<const char16_t*, const char*> cases[] = {
      {u"abc \u05E9\u05DC\u05D5\u05DD def", "000011110000"},  // neutrals between directions: the paragraph's
      {u"\u05E9\u05DC\u05D5\u05DD 123", "11111222"},           // numbers after right-to-left letters
      {u"\u0645\u0631 12", "11122"},                             // European digits after Arabic letters: Arabic ones
      {u"$12 \u05D0", "00001"},                                   // a currency sign takes its number's level
      {u"\u05D0 $12", "11222"},
      {u"1.5 \u05D0", "00001"},                                   // a separator between digits too
      {u"(\u05D0)b", "0100"},                                     // brackets take the direction before them
      {u"\u05D0 (b) \u05D1", "1000001"},                         // or the embedding's, when inside
      {u"a\u202Bbc\u202Cd", "002200"},                           // an embedding, its marks at the levels beside
      {u"a\u202E\u05D0b\u202Cc", "001100"},                     // an override
      {u"a\u2067b c\u2069d", "0022200"},                         // an isolate
      {u"\u05D0 b\t\u05D1  ", "1000100"},                       // tabs and whitespace at the end at 0
      {u"\u05D0\u0301b", "110"},                                 // a mark takes its letter's
      {u"\u05D0\u200Db", "100"},                                 // a joiner the lower level beside it
      {u"abc 123", "0000000"},                                     // nothing right-to-left: all 0
  };
  for (const auto& [text, want] : cases) {
    const QString line = QString::fromUtf16(text);
    std::vector<quint8> levels(std::size_t(line.size()));
    ResolveLevels(line, levels.data());
    std::string got;
    for (const quint8 l : levels) got += char('0' + l);
    EXPECT_EQ(got, want) << line.toStdString();
  }
  // Items are drawn in the order rule L2 gives their levels.
  EXPECT_EQ(VisualOrder({0, 1, 1, 0}), (std::vector<int>{0, 2, 1, 3}));
  EXPECT_EQ(VisualOrder({1, 2, 2, 1, 0}), (std::vector<int>{3, 1, 2, 0, 4}));
  EXPECT_EQ(VisualOrder({2, 2}), (std::vector<int>{0, 1}));
}

TEST(HostConsole, ALineIsCutIntoItemsWhereQtCutsIt) {
  // Each item as [start,end) level script, and for text the position of the
  // character that gives it its script where its own text would not.
  auto items = [](const QString& line) {
    std::vector<quint8> levels(std::size_t(line.size()));
    ResolveLevels(line, levels.data());
    TScriptState scripts = TItemCutter::ParagraphStart(line, 0, line.size());
    std::string out;
    TItemCutter(line, levels.data()).Cut(0, line.size(), scripts, [&](const TLineItem& item) {
      const std::map<QChar::Script, const char*> names = {{QChar::Script_Latin, "Latin"},
                                                          {QChar::Script_Greek, "Greek"},
                                                          {QChar::Script_Hebrew, "Hebrew"},
                                                          {QChar::Script_Han, "Han"}};
      static const char* kinds[] = {"", " tab", " separator", " object"};
      out += "[" + std::to_string(item.start) + "," + std::to_string(item.end) + ") " + std::to_string(item.level) +
             " " + names.at(item.script) + kinds[item.kind];
      if (item.kind == TLineItem::Text && item.scriptSource >= 0) out += " from " + std::to_string(item.scriptSource);
      out += "; ";
    });
    return out;
  };
  const std::pair<QString, const char*> cases[] = {
      {"abc\tdef", "[0,3) 0 Latin; [3,4) 0 Latin tab; [4,7) 0 Latin; "},
      {QString::fromUtf16(u"abc\u4E2D\u6587def"), "[0,3) 0 Latin; [3,5) 0 Han; [5,8) 0 Latin; "},
      {"12 ab", "[0,5) 0 Latin; "},  // leading digits take the script that comes
      {QString::fromUtf16(u"abc \u05E9\u05DC\u05D5\u05DD 12"),
       "[0,4) 0 Latin; [4,9) 1 Hebrew; [9,11) 2 Hebrew from 4; "},
      {QString::fromUtf16(u"\u05D0. b"), "[0,1) 1 Hebrew; [1,3) 0 Hebrew from 0; [3,4) 0 Latin; "},
      {QString::fromUtf16(u"\u03B1\u03B2 12 \u05D0"), "[0,6) 0 Greek; [6,7) 1 Hebrew; "},
      {QString::fromUtf16(u"a\u2028b\uFFFCc"),
       "[0,1) 0 Latin; [1,2) 0 Latin separator; [2,3) 0 Latin; [3,4) 0 Latin object; [4,5) 0 Latin; "},
      // Qt parts a run every 4096 code units from its start, a mark from its
      // letter too.
      {"x" + QString(4094, QLatin1Char('a')) + QString::fromUtf16(u"e\u0301") + "b",
       "[0,4096) 0 Latin; [4096,4098) 0 Latin; "},
  };
  for (const auto& [line, want] : cases) EXPECT_EQ(items(line), want) << line.left(40).toStdString();
}

namespace {
// Cuts and measures what changed of a line at once, on this thread.
void LayOutAtOnce(TLineCut& cut, TLongLine& layout, QStringView line, const std::vector<TParagraph>& paragraphs,
                  TLineAdvance& advance) {
  const TLineCut::TChange change = cut.Follow(line, paragraphs);
  layout.Adopt(cut.Shape(), change);
  for (const int b : layout.Order())
    if (!layout.Measured(b)) layout.SetAdvance(b, TBlockAdvance(layout.Shape().Span(line, b), advance));
}

// Waits for the console's long lines to be laid out, off this thread.
void LayOut(TBasicConsole& console) {
  do {
    QCoreApplication::processEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  } while (console.LayingOut());
  QCoreApplication::processEvents();  // the last progress
}

QImage ViewportShot(TBasicConsole& console) {
  return console.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The console's view when it shows line 0 drawn whole, as a short line is,
// scrolled `offset` pixels: one drawText, or for a code line its tokens each
// where the regular face ends the one before. The console's widget paints
// left to right, where a painter on a pixmap would take the direction of the
// text's first strong character.
QImage WholeLineShot(const TBasicConsole& console, const QString& line, bool code, qreal offset) {
  QPixmap shot(console.viewport()->size());
  shot.fill(QColor::fromRgba(console.Colors().Background));
  QPainter p(&shot);
  p.setLayoutDirection(Qt::LeftToRight);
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

// A line as long of random words, each of random characters of one of the
// ranges, after `separator` where it is not 0.
QString RandomWords(const std::vector<std::pair<char32_t, char32_t>>& ranges, char16_t separator) {
  QRandomGenerator random(102);
  QString line;
  while (line.size() < 2 * kLineBlock + 800) {
    const auto [low, high] = ranges[std::size_t(random.bounded(int(ranges.size())))];
    for (int k = 1 + random.bounded(8); k > 0; --k) {
      const char32_t c = low + char32_t(random.bounded(int(high - low + 1)));
      line += QString::fromUcs4(&c, 1);
    }
    if (separator) line += QChar(separator);
  }
  return line;
}
}  // namespace

TEST(HostConsole, ALongLineShowsWhatTheWholeLineDrawnShowsThere) {
  // Glyphs narrower than a column (marks, a pair's one glyph), wider
  // (ideographs where a face has them, a fallback face's symbols), tabs,
  // which stop at multiples from the line's start, plain text, and
  // right-to-left text, which the bidirectional algorithm orders across the
  // whole line. Each lead puts a cluster across code unit kLineBlock.
  const QString mark = QString(QChar(0x301));
  const QString emoji = QString::fromUcs4(U"\U0001F600");
  // 22 letters, in an order a picture tells from its reverse.
  const QString hebrew = QString::fromUtf8("אבגדהוזחטיכלמנסעפצקרשת");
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
      {"a right-to-left phrase across the edge",
       QString(kLineBlock - 2, QLatin1Char('x')) + QString::fromUtf8("שלום עולם مرحبا بالعالم #END#"), false},
      {"an Arabic word across it",
       QString(kLineBlock - 3, QLatin1Char('x')) + QString::fromUtf8("مرحبا بالعالم שלום #END#"), false},
      {"a right-to-left run longer than a block", hebrew.repeated(10000 / hebrew.size()), false},
      {"numbers and words of both directions", LineOf("", QString::fromUtf8("|0008192 שלום abc مرحبا ")), false},
      // Text that never repeats, measured block by block.
      {"random ideographs", RandomWords({{0x4E00, 0x9FFF}}, 0), false},
      {"random Arabic words and numbers", RandomWords({{0x621, 0x64A}, {'0', '9'}}, ' '), false},
      {"random words of both directions, marks and emoji",
       RandomWords({{'a', 'z'}, {0x5D0, 0x5EA}, {0x621, 0x64A}, {0x300, 0x36F}, {0x1F300, 0x1F64F}, {'\t', '\t'}}, ' '),
       false},
  };
  for (const TKind& kind : kinds) {
    SCOPED_TRACE(kind.what);
    TBasicConsole console;
    console.resize(400, 120);
    if (kind.code) console.AddCodeLine(kind.line);
    else console.AddLine(kind.line);
    LayOut(console);
    ViewportShot(console);              // the size set while hidden takes effect
    QScrollBar* bar = console.horizontalScrollBar();
    const QFontMetricsF fm(MonospaceFont(console.FontFamily(), console.FontSize()));
    // Either side of the first two block edges as the text before them measures.
    const int edge = int(fm.horizontalAdvance(kind.line.left(kLineBlock)));
    const int edge2 = int(fm.horizontalAdvance(kind.line.left(2 * kLineBlock)));
    const int view = console.viewport()->width();
    const int places[] = {0,         edge - 3 * view / 4,   edge - 8,        edge + 8,
                          edge2 - 8, edge2 + 8, bar->maximum() / 2, bar->maximum()};
    for (int place : places) {
      place = std::min(place, bar->maximum());  // a line just past a block ends sooner
      bar->setValue(place);
      ASSERT_EQ(console.HorizontalOffset(), place);
      EXPECT_TRUE(ViewportShot(console) == WholeLineShot(console, kind.line, kind.code, place)) << place;
      EXPECT_LE(console.LastPaintColumns(), 2 * kLineBlock) << place;
    }
    // The text area ends where the text does.
    EXPECT_EQ(bar->maximum() + view, std::ceil(2 * console.PaddingLeft() + fm.horizontalAdvance(kind.line)));
  }
}

TEST(HostConsole, ALineDrawnItemByItemLooksAsOneDrawTextOfIt) {
  // Random mixes of both directions, several scripts, digits of both kinds,
  // brackets, marks, emoji with joiners and variation selectors, tabs, and
  // explicit embeddings, overrides and isolates: short lines, and every
  // tenth repeated past two blocks, where blocks part long right-to-left
  // runs. Each is laid out as a long line is and drawn item by item.
  const QStringList pieces = {
      "a", "Z", "x", "1", "9", " ", "  ", ".", ",", ":", "+", "-", "$", "%", "#", "(", ")", "[", "]", "<", ">",
      "!", "/", "\t", QString::fromUtf8("אבשלום"), QString::fromUtf8("علمرحبا"), QString::fromUtf8("٣٤۵"),
      QString::fromUtf8("αβжд中文"), QString::fromUtf16(u"\u0301\u05B0\u064E"),
      QString::fromUtf16(u"\U0001F600\u2764\uFE0F\U0001F469\u200D\U0001F4BB\u200C"),
      QString::fromUtf16(u"\u202A\u202B\u202C\u202D\u202E\u2066\u2067\u2068\u2069\u200E\u200F\u061C")};
  const QFont font = MonospaceFont(QStringLiteral("Consolas"), 14);
  const QFontMetricsF fm(font);
  TLineAdvance advance(font);
  QRandomGenerator random(102);
  auto shot = [&](auto draw) {
    QImage image(300, 24, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter p(&image);
    p.setLayoutDirection(Qt::LeftToRight);
    p.setFont(font);
    p.setPen(Qt::white);
    draw(p);
    return image;
  };
  for (int n = 0; n < 150; ++n) {
    QString cell;
    for (int k = 1 + random.bounded(20); k > 0; --k) {
      const QString& piece = pieces[random.bounded(pieces.size())];
      const qsizetype at = random.bounded(piece.size());  // one character of it, or a pair
      cell += piece.mid(at, piece[at].isHighSurrogate() ? 2 : 1);
    }
    const QString line = n % 10 == 0 ? cell.repeated(int(2 * kLineBlock / cell.size() + 100)) : cell;
    TLineCut cut;
    TLongLine layout;
    // A long line is laid out as it grows, in a few steps of any length: a
    // step keeps what no text to come can change, and measures again only
    // blocks cut from levels that changed.
    for (qsizetype length = 0; length < line.size();) {
      length = n % 10 == 0 ? std::min(line.size(), length + 1 + random.bounded(3 * kLineBlock)) : line.size();
      LayOutAtOnce(cut, layout, QStringView(line).first(length), {}, advance);
    }
    ASSERT_EQ(layout.End(), qRound64(fm.horizontalAdvance(line) * 64)) << line.left(40).toStdString();
    std::vector<qreal> offsets{0};
    if (n % 10 == 0)
      for (int k = 0; k < 2; ++k) offsets.push_back(random.bounded(int(fm.horizontalAdvance(line)) - 300));
    for (const qreal offset : offsets) {
      const QImage whole = shot([&](QPainter& p) { p.drawText(QPointF(-offset, 17), line); });
      const QImage items = shot([&](QPainter& p) {
        const qint64 left = qRound64(offset * 64) - 64 * 64, right = qRound64((offset + 300) * 64) + 64 * 64;
        layout.ForEachItemIn(line, advance, left, right, [&](const TLineItem& item, qint64 x, quint8) {
          advance.Draw(p, font, QPointF(qreal(x) / 64 - offset, 17), line, item, item.start, item.end);
        });
      });
      EXPECT_TRUE(whole == items) << "at " << offset << ": " << line.left(40).toStdString();
    }
  }
}

TEST(HostConsole, ALongLineInAFaceThatKernsMeasuresAsQtMeasuresIt) {
  // In a proportional face "AV" kerns and "fi" may join: an item's advance
  // is not the sum of its characters' there, nor of the ASCII table's, but
  // words that do not kern still add up.
  QFont face(QStringLiteral("DejaVu Sans"));
  face.setPixelSize(14);
  const QFontMetricsF fm(face);
  for (const QString& cell : {QString::fromUtf8("AVé fi "), QString::fromUtf8("AV fi "), QString::fromUtf8("מילה ")}) {
    TLineAdvance advance(face);
    const QString line = cell.repeated(int(2 * kLineBlock / cell.size() + 100));
    TLineCut cut;
    TLongLine layout;
    LayOutAtOnce(cut, layout, line, {}, advance);
    EXPECT_EQ(layout.End(), qRound64(fm.horizontalAdvance(line) * 64)) << cell.toStdString();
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
  for (TBasicConsole* c : {&longConsole, &shortConsole}) LayOut(*c);  // the long line's end is measured
  for (TBasicConsole* c : {&longConsole, &shortConsole}) {
    ViewportShot(*c);  // the size set while hidden takes effect
    c->horizontalScrollBar()->setValue(c->horizontalScrollBar()->maximum());
  }
  EXPECT_GT(longConsole.HorizontalOffset(), qreal(std::numeric_limits<int>::max()));
  EXPECT_EQ(longConsole.HorizontalOffset(),
            longConsole.ContentSize().width() - longConsole.viewport()->width());
  EXPECT_EQ(ViewportShot(longConsole), ViewportShot(shortConsole));
}
