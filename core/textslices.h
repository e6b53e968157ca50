#pragma once
// Cutting a long text into slices, to ask for a stop between them or to
// bound the work of one step. A cut never falls between a high surrogate and
// the low surrogate right after it, so each slice encodes, folds case and
// compares as it does inside the whole text; lone surrogates are cut as any
// other code unit.

#include <QStringView>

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
