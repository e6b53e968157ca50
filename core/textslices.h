#pragma once
// Cutting a long text into slices, to ask for a stop between them or to
// bound the work of one step. A cut never falls between a high surrogate and
// the low surrogate right after it, so each slice encodes, folds case and
// compares as it does inside the whole text; lone surrogates are cut as any
// other code unit.

#include <QString>
#include <QStringView>
#include <algorithm>

#include "core/interrupt.h"

// True when a cut at `at` would part a surrogate pair.
inline bool PartsPair(QStringView s, qsizetype at) {
  return at > 0 && at < s.size() && s[at - 1].isHighSurrogate() && s[at].isLowSurrogate();
}

// The end of the slice of `size` code units that begins at `start`: the
// text's end when less is left, one further where the cut would part a pair.
inline qsizetype SliceEnd(QStringView s, qsizetype start, qsizetype size) {
  if (size >= s.size() - start) return s.size();
  return start + size + (PartsPair(s, start + size) ? 1 : 0);
}

// Walking back: the start of the slice of `size` code units that ends at
// `end`, one earlier where the cut would part a pair.
inline qsizetype SliceStart(QStringView s, qsizetype end, qsizetype size) {
  if (size >= end) return 0;
  return end - size - (PartsPair(s, end - size) ? 1 : 0);
}

// Calls f(slice) for each slice of `size` code units in order, asking for a
// run's stop between them (a text of one slice never asks): false after a
// stop or when f returns false.
template <class F>
bool ForEachSliceUnlessStopped(QStringView s, qsizetype size, F f) {
  for (qsizetype at = 0; at < s.size();) {
    if (at > 0 && CutShortByStop()) return false;
    const qsizetype end = SliceEnd(s, at, size);
    if (!f(s.sliced(at, end - at))) return false;
    at = end;
  }
  return true;
}

// Appends texts to one text a slice at a time, asking for a run's stop
// after every slice of code units copied, so that no copy of a long text
// (nor of many short ones) keeps a stop waiting; one that is not
// `stoppable` only appends. Reserve the whole first: growing the text
// would copy all of it in one go.
class TSlicedAppend {
public:
  static constexpr qsizetype kSlice = qsizetype(1) << 20;

  explicit TSlicedAppend(QString& out, bool stoppable = true) : FOut(out), FStoppable(stoppable) {}

  // False after a stop, and ever after.
  bool operator()(QStringView s) {
    if (!FStoppable) {
      FOut.append(s);
      return true;
    }
    for (;;) {
      if (FLeft <= 0) {
        if (FStopped || CutShortByStop()) return !(FStopped = true);
        FLeft = kSlice;
      }
      const qsizetype n = std::min(s.size(), FLeft);
      FOut.append(s.first(n));
      // A piece counts for a 4096th of a slice at least, so that many short
      // ones ask too.
      FLeft -= std::max(n, kSlice / 4096);
      s = s.sliced(n);
      if (s.isEmpty()) return true;
    }
  }

private:
  QString& FOut;
  const bool FStoppable;
  qsizetype FLeft = kSlice;
  bool FStopped = false;
};
