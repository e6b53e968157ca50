// TPieceIndex, which line$ and word$ share: how many steps from piece to
// piece its walks take, and when it holds a text.
#include <gtest/gtest.h>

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
