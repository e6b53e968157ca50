#pragma once
// TPieceIndex: where the pieces (lines, fields) of one long text lie, as
// walks over it have learnt, so that line$ and word$ find any piece, after
// or before the last one asked for, by a short scan.

#include <QString>
#include <QStringView>
#include <vector>

#include "core/utils.h"

// A piece of a text as [start, end); start -1: no such piece.
struct TPiece {
  qsizetype start = -1, end = -1;
};

// Keeps where every kBlock-th piece starts, from the first to the furthest
// walked to, and where each piece of the block of kBlock pieces last walked
// through lies: a piece is found by a scan of at most kBlock pieces, and a
// loop reading the pieces forward or back scans each about once. The starts
// kept take at most a 64th of the text's bytes, besides the block. The
// index holds a shared copy of the text, which keeps its data alive and
// unchanged (a write through any other copy detaches), so the same data
// pointer and size mean the same text. A walk ending near the start is not
// remembered: holding the text would cost a program that goes on growing it
// a copy, dearer than walking its start again.
class TPieceIndex {
public:
  // The piece of s (separator d) that starts at `start`.
  using TStep = TPieceEnd (*)(QStringView s, QStringView d, qsizetype start);
  static constexpr qsizetype kFar = 4096;   // code units
  static constexpr qsizetype kBlock = 256;  // pieces

  explicit TPieceIndex(TStep step) : FStep(step) {}

  // Piece n (from 0) of s, which is not empty.
  TPiece Find(const QString& s, const QString& d, int n);

  // Drops what is known of the text held.
  void Forget() {
    FText.clear();
    FSep.clear();
    FKnown = TWalk{};
  }

  // The number of pieces of s, made once for a long text; a count below 0
  // is not kept.
  template <class F>
  qint64 Count(const QString& s, const QString& d, F count) {
    if (Holds(s, d) && FKnown.count >= 0) return FKnown.count;
    const qint64 n = count();
    if (s.size() >= kFar) {
      Take(s, d);
      FKnown.count = n;
    }
    return n;
  }

private:
  // What is known of one text's pieces.
  struct TWalk {
    std::vector<qsizetype> marks{0};  // start of piece j * kBlock, j = 0, 1, ...
    qsizetype base = 0;               // the block holds pieces from base * kBlock on
    std::vector<TPiece> block;        // as far as walked
    qsizetype after = 0;              // start of the piece after them, -1 none
    qint64 count = -1;                // pieces, once known

    TPiece To(QStringView s, QStringView d, qint64 n, TStep step);
    void Reset();
    void Open(qsizetype j);
  };

  bool Holds(const QString& s, const QString& d) const {
    return s.constData() == FText.constData() && s.size() == FText.size() && d == FSep;
  }
  void Take(const QString& s, const QString& d);

  TStep FStep;
  QString FText, FSep;
  TWalk FKnown, FScratch;
};
