#pragma once
// TPieceIndex: where the pieces (lines, fields) of a few long texts lie, as
// walks over them have learnt, so that line$ and word$ find any piece, after
// or before the last one asked for, by a short scan, also in a loop that
// reads a few texts (or one text by a few separators) in turns.

#include <QString>
#include <QStringView>
#include <array>
#include <vector>

#include "core/utils.h"

// A piece of a text as [start, end); start -1: no such piece.
struct TPiece {
  qsizetype start = -1, end = -1;
};

// Keeps, for each of the last kTexts texts (with their separators) walked
// far, where every kBlock-th piece starts, from the first to the furthest
// walked to, and where each piece of the block of kBlock pieces last walked
// through lies: a piece is found by a scan of at most kBlock pieces, and a
// loop reading the pieces forward or back scans each about once. The starts
// kept take at most a 64th of the text's bytes, besides the block. The
// index holds a shared copy of each text, which keeps its data alive and
// unchanged (a write through any other copy detaches), so the same data
// pointer and size mean the same text; a text that only the index still
// holds is let go at the next call. A walk ending near the start is not
// remembered: holding the text would cost a program that goes on growing it
// a copy, dearer than walking its start again.
class TPieceIndex {
public:
  // The piece of s (separator d) that starts at `start`.
  using TStep = TPieceEnd (*)(QStringView s, QStringView d, qsizetype start);
  static constexpr qsizetype kFar = 4096;   // code units
  static constexpr qsizetype kBlock = 256;  // pieces
  static constexpr int kTexts = 4;

  explicit TPieceIndex(TStep step) : FStep(step) {}

  // Piece n (from 0) of s, which is not empty.
  TPiece Find(const QString& s, const QString& d, int n);

  // Drops what is known of every text held.
  void Forget() { FHeld = {}; }

  // The number of pieces of s, made once for a long text; a count below 0
  // is not kept.
  template <class F>
  qint64 Count(const QString& s, const QString& d, F count) {
    THeld* held = Lookup(s, d);
    if (held && held->walk.count >= 0) return held->walk.count;
    const qint64 n = count();
    if (s.size() >= kFar) {
      if (!held) held = &Take(s, d, TWalk{});
      held->walk.count = n;
    }
    return n;
  }

  // Texts held now (for tests).
  int HeldTexts() const;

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

  // One text held, its separator and its walk; an empty text: a free slot.
  struct THeld {
    QString text, sep;
    TWalk walk;
    quint64 used = 0;  // when last asked for: the least recent makes room
  };

  // The slot holding s with d, nullptr when none; lets go of the texts
  // that only the index holds.
  THeld* Lookup(const QString& s, const QString& d);
  THeld& Take(const QString& s, const QString& d, TWalk walk);

  TStep FStep;
  std::array<THeld, kTexts> FHeld;
  TWalk FScratch;
  quint64 FClock = 0;
};
