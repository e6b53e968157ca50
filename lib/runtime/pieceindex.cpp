#include "lib/runtime/pieceindex.h"

#include <algorithm>
#include <utility>

#include "core/interrupt.h"

TPiece TPieceIndex::Find(const QString& s, const QString& d, int n) {
  if (THeld* held = Lookup(s, d)) return held->walk.To(s, d, n, FStep);
  FScratch.Reset();
  const TPiece piece = FScratch.To(s, d, n, FStep);
  if (FScratch.block.back().start >= kFar) {
    Take(s, d, std::move(FScratch));
    FScratch = TWalk{};
  }
  return piece;
}

int TPieceIndex::HeldTexts() const {
  return int(std::count_if(FHeld.begin(), FHeld.end(), [](const THeld& h) { return !h.text.isEmpty(); }));
}

TPieceIndex::THeld* TPieceIndex::Lookup(const QString& s, const QString& d) {
  THeld* found = nullptr;
  for (THeld& h : FHeld) {
    if (h.text.isEmpty()) continue;
    // Only the index holds it: no caller can ask for it again, and keeping
    // it would keep the memory of a text the program let go.
    if (h.text.isDetached()) {
      h = THeld{};
    } else if (s.constData() == h.text.constData() && s.size() == h.text.size() && d == h.sep) {
      h.used = ++FClock;
      found = &h;
    }
  }
  return found;
}

// Gives back the room of the text let go, whose marks may be many.
TPieceIndex::THeld& TPieceIndex::Take(const QString& s, const QString& d, TWalk walk) {
  THeld& h = *std::min_element(FHeld.begin(), FHeld.end(), [](const THeld& a, const THeld& b) {
    return a.text.isEmpty() != b.text.isEmpty() ? a.text.isEmpty() : a.used < b.used;
  });
  h = THeld{s, d, std::move(walk), ++FClock};
  return h;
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
