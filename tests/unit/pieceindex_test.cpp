// TPieceIndex, which line$ and word$ share: how many steps from piece to
// piece its walks take, and when it holds a text.
#include <gtest/gtest.h>

#include <vector>

#include "lib/runtime/pieceindex.h"

namespace {

int Steps = 0;

TPieceEnd CountedLineEnd(QStringView s, QStringView, qsizetype start) {
  ++Steps;
  return TUtils::LineEnd(s, start);
}

}  // namespace

// Reading every line from the last to the first, or from the first to the
// last, steps over each about once; a jump anywhere after that, over at
// most a block. (The lines are long: walks that end within the first kFar
// units start from the start each time.)
TEST(PieceIndex, WalksStepOverEachPieceAboutOnce) {
  constexpr int kLines = 3000, kLength = 100;
  const QString text = QString(QString(kLength - 1, u'x') + u'\n').repeated(kLines);
  for (bool back : {true, false}) {
    TPieceIndex index(CountedLineEnd);
    Steps = 0;
    for (int i = 0; i < kLines; ++i) {
      const int n = back ? kLines - 1 - i : i;
      ASSERT_EQ(index.Find(text, {}, n).start, qsizetype(n) * kLength) << back;
    }
    EXPECT_LE(Steps, 2 * kLines) << back;
    for (int n : {7, kLines - 1, kLines / 2, 3, 12345, kLines}) {
      Steps = 0;
      index.Find(text, {}, n);
      EXPECT_LE(Steps, TPieceIndex::kBlock) << back << " " << n;
    }
  }
}

// A walk that ends near the start does not hold the text: a program that
// reads the first lines of a text it goes on growing is spared a copy.
TEST(PieceIndex, HoldsATextOnlyPastItsStart) {
  const QString text = QStringLiteral("line\n").repeated(2000);
  TPieceIndex index(CountedLineEnd);
  index.Find(text, {}, 10);
  EXPECT_TRUE(text.isDetached());
  index.Find(text, {}, 1500);
  EXPECT_FALSE(text.isDetached());
}

namespace {

// `count` lines, each `length` units with its break, line n holding n.
QString Lines(int count, int length) {
  QString r;
  for (int n = 0; n < count; ++n) {
    const QString line = QString::number(n);
    r += line + QString(length - 1 - line.size(), u'.') + u'\n';
  }
  return r;
}

}  // namespace

// A loop reading a few texts in turns steps over each line about once while
// the index holds them all; with more texts than it holds, each line is
// still the right one.
TEST(PieceIndex, TextsReadInTurns) {
  constexpr int kLines = 600;
  for (int count : {2, 3, 4, TPieceIndex::kTexts + 1}) {
    std::vector<QString> texts;
    for (int t = 0; t < count; ++t) texts.push_back(Lines(kLines, 100 + t));
    TPieceIndex index(CountedLineEnd);
    Steps = 0;
    for (int n = 0; n < kLines; ++n) {
      for (int t = 0; t < count; ++t) {
        const TPiece line = index.Find(texts[t], {}, n);
        ASSERT_EQ(line.start, qsizetype(n) * (100 + t)) << count << " " << t;
        ASSERT_EQ(line.end, line.start + 99 + t) << count << " " << t;
      }
    }
    if (count <= 4) EXPECT_LE(Steps, 3 * count * kLines) << count;
  }
}

// One text split by a few separators in turns: each separator keeps its
// own pieces.
TEST(PieceIndex, OneTextBySeparatorsInTurns) {
  QString text;
  for (int n = 0; n < 2000; ++n) text += QString::number(n) + u';' + QString(90, u'.') + u' ';
  TPieceIndex index([](QStringView s, QStringView d, qsizetype start) {
    ++Steps;
    const qsizetype hit = s.indexOf(d, start);
    return hit < 0 ? TPieceEnd{s.size(), -1} : TPieceEnd{hit, hit + d.size()};
  });
  const QStringList bySpace = text.split(u' '), bySemicolon = text.split(u';');
  Steps = 0;
  for (int n = 0; n < 2000; ++n) {
    const TPiece a = index.Find(text, QStringLiteral(" "), n), b = index.Find(text, QStringLiteral(";"), n);
    ASSERT_EQ(text.mid(a.start, a.end - a.start), bySpace[n]) << n;
    ASSERT_EQ(text.mid(b.start, b.end - b.start), bySemicolon[n]) << n;
  }
  EXPECT_LE(Steps, 3 * 2 * 2000);
}

// A text that only the index holds is let go at the next call, and a new
// text of the same size, perhaps where it lay, gets its own pieces.
TEST(PieceIndex, LetsGoOfTextsNoOneElseHolds) {
  TPieceIndex index(CountedLineEnd);
  const QString kept = Lines(3000, 100);
  index.Find(kept, {}, 2000);
  {
    const QString gone = Lines(3000, 100);
    index.Find(gone, {}, 2000);
    EXPECT_EQ(index.HeldTexts(), 2);
  }
  index.Find(kept, {}, 10);
  EXPECT_EQ(index.HeldTexts(), 1);
  const QString fresh = Lines(6000, 50);
  EXPECT_EQ(index.Find(fresh, {}, 2000).start, 2000 * 50);
  EXPECT_EQ(index.Find(kept, {}, 2000).start, 2000 * 100);
}
