#include "lib/runtime/pieceindex.h"

#include <algorithm>
#include <utility>

#include "core/interrupt.h"

TPiece TPieceIndex::Find(const QString& s, const QString& d, int n) {
  const bool held = Holds(s, d);
  TWalk& w = held ? FKnown : FScratch;
  if (!held) w.Reset();
  const TPiece piece = w.To(s, d, n, FStep);
  if (!held && w.block.back().start >= kFar) {
    Take(s, d);
    std::swap(FKnown, FScratch);
  }
  return piece;
}

void TPieceIndex::Take(const QString& s, const QString& d) {
  if (Holds(s, d)) return;
  FText = s;
  FSep = d;
  FKnown = TWalk{};  // gives back the room of a longer text's marks
}

TPiece TPieceIndex::TWalk::To(QStringView s, QStringView d, qint64 n, TStep step) {
  if (count >= 0 && n >= count) return {};
  const qsizetype j = n / kBlock, last = qsizetype(marks.size()) - 1;
  // On from the nearest start known at or before piece n: in the block,
  // else at the mark of n's block, else at the furthest mark.
  if (j != base && (j <= last || base != last)) Open(std::min(j, last));
  // A walk over many short pieces asks for a stop now and then, and ends at
  // one as "no such piece"; what it learnt stays true.
  TStopPoll stop(kBlock * 64);
  for (;;) {
    const qint64 i = n - base * kBlock;
    if (i < qint64(block.size())) return block[i];
    if (after < 0) {
      count = base * kBlock + qsizetype(block.size());
      return {};
    }
    if (qsizetype(block.size()) == kBlock) {  // only past the furthest mark
      marks.push_back(after);
      Open(base + 1);
      continue;
    }
    const TPieceEnd e = step(s, d, after);
    block.push_back({after, e.end});
    after = e.next;
    if (stop()) return {};
  }
}

// Keeps the room: a walk that is not remembered is short.
void TPieceIndex::TWalk::Reset() {
  marks.assign(1, 0);
  Open(0);
  count = -1;
}

void TPieceIndex::TWalk::Open(qsizetype j) {
  base = j;
  block.clear();
  after = marks[j];
}
