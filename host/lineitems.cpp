#include "host/lineitems.h"

#include <QStringView>
#include <algorithm>
#include <array>
#include <initializer_list>

namespace {

using TDir = QChar::Direction;

// The script and bidirectional class of every code unit of the basic plane,
// read from Qt's tables once: looking them up costs less than asking.
struct TBasicPlane {
  std::array<quint8, 0x10000> script;
  std::array<quint8, 0x10000> direction;
  TBasicPlane() {
    for (char32_t c = 0; c < 0x10000; ++c) {
      script[c] = quint8(QChar::script(c));
      direction[c] = quint8(QChar::direction(c));
    }
  }
};

const TBasicPlane& BasicPlane() {
  static const TBasicPlane table;
  return table;
}

QChar::Script ScriptOf(char32_t c) {
  return c < 0x10000 ? QChar::Script(BasicPlane().script[c]) : QChar::script(c);
}

// What rule L1 and the levels of removed characters need to know of a code
// unit's original class, kept in the byte of its class as the rules change
// it, above the class's 5 bits.
enum : quint8 {
  kTypeBits = 0x1F,
  kResetToBase = 0x20,       // segment and paragraph separators
  kResetBeforeBreak = 0x40,  // whitespace, isolate marks, explicit marks, BN
  kRemovedByX9 = 0x80,       // explicit embedding marks and BN: the level beside them
};

constexpr int kMaxDepth = 125;
constexpr int kMaxBracketDepth = 63;

bool Strong(TDir d) { return d == QChar::DirL || d == QChar::DirR; }
TDir DirOfLevel(int level) { return level & 1 ? QChar::DirR : QChar::DirL; }

// Rules X1-X10, W1-W7, N0-N2 and I1-I2 over one paragraph. Code units keep
// their own entries, as Qt keeps them: the low half of a surrogate pair
// counts as a non-spacing mark, explicit marks and BN stay in place and get
// the level beside them afterwards.
class TBidiParagraph {
public:
  TBidiParagraph(QStringView text, quint8* levels, qsizetype spacing = 0)
      : FText(text),
        FLevels(levels),
        FUnits(std::size_t(text.size())),
        FSpacing(spacing) {}

  void Resolve() {
    const qsizetype n = FText.size();
    std::fill(FLevels, FLevels + n, quint8(0));
    ReadClasses();
    CutLevelRuns();
    for (int r = 0; r < int(FRuns.size()); ++r)
      if (!FRuns[std::size_t(r)].continuation) ResolveSequence(r);
    LevelRemovedCharacters();
    ApplyL1();
  }

  // The places to start again after Resolve (with a spacing given).
  TLevelRestarts Restarts() const {
    TLevelRestarts r;
    r.bracketsOverflowed = FBracketsOverflowed;
    if (FBracketsOverflowed) return r;
    // A place inside a bracket pair of the paragraph's level is out: the
    // pair is resolved from both its ends.
    std::vector<std::pair<qsizetype, qsizetype>> spans = FOpenSpans;
    std::sort(spans.begin(), spans.end());
    qsizetype covered = -1;
    std::size_t k = 0;
    for (const qsizetype p : FRestarts) {
      while (k < spans.size() && spans[k].first < p) covered = std::max(covered, spans[k++].second);
      if (covered < p) r.positions.push_back(p);
    }
    return r;
  }

private:
  // A run of one explicit level. Runs joined by `next` form an isolating run
  // sequence (BD13): the runs around an isolate, or around marks that X9
  // removes. `next` is -1 at a sequence's end, -2 when an isolate without
  // its PDI ends it (its end then looks at the paragraph's level).
  struct TRun {
    qsizetype first, last;  // inclusive
    int next = -1;
    quint8 level;
    bool continuation;
    bool hasContent;
  };

  // Walks the positions of one isolating run sequence.
  class TWalk {
  public:
    TWalk(const std::vector<TRun>& runs, int run) : FRuns(&runs), FRun(run), FPos(runs[std::size_t(run)].first) {}
    bool AtEnd() const { return FPos < 0; }
    qsizetype operator*() const { return FPos; }
    void operator++() {
      if (++FPos > (*FRuns)[std::size_t(FRun)].last) {
        FRun = (*FRuns)[std::size_t(FRun)].next;
        FPos = FRun >= 0 ? (*FRuns)[std::size_t(FRun)].first : -1;
      }
    }

  private:
    const std::vector<TRun>* FRuns;
    int FRun;
    qsizetype FPos;
  };

  // A code unit's class as the rules change it.
  class TTypeRef {
  public:
    explicit TTypeRef(quint8& unit) : FUnit(unit) {}
    operator TDir() const { return TDir(FUnit & kTypeBits); }
    TTypeRef& operator=(TDir d) {
      FUnit = quint8((FUnit & ~kTypeBits) | quint8(d));
      return *this;
    }
    TTypeRef& operator=(const TTypeRef& other) { return *this = TDir(other); }

  private:
    quint8& FUnit;
  };
  TTypeRef Type(qsizetype i) { return TTypeRef(FUnits[std::size_t(i)]); }
  quint8 Flags(qsizetype i) const { return FUnits[std::size_t(i)] & ~kTypeBits; }
  const TRun& Run(int r) const { return FRuns[std::size_t(r)]; }

  void ReadClasses() {
    const qsizetype n = FText.size();
    std::vector<qsizetype> open;  // isolate initiators waiting for their PDI
    for (qsizetype i = 0; i < n; ++i) {
      const qsizetype at = i;
      char32_t c = FText[i].unicode();
      if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(FText[i + 1].unicode())) {
        ++i;
        Type(i) = QChar::DirNSM;
        FClasses |= 1u << QChar::DirNSM;
        c = QChar::surrogateToUcs4(char16_t(c), FText[i].unicode());
      }
      const TDir d = c < 0x10000 ? TDir(BasicPlane().direction[c]) : QChar::direction(c);
      Type(at) = d;
      FClasses |= 1u << d;
      if (d == QChar::DirON && QChar::mirroredChar(c) != c) FClasses |= kBracketsBit;
      quint8& flags = FUnits[std::size_t(at)];
      switch (d) {
        case QChar::DirLRE: case QChar::DirRLE: case QChar::DirLRO: case QChar::DirRLO:
        case QChar::DirPDF: case QChar::DirBN:
          flags |= kResetBeforeBreak | kRemovedByX9;
          break;
        case QChar::DirLRI: case QChar::DirRLI: case QChar::DirFSI:
          open.push_back(at);
          flags |= kResetBeforeBreak;
          break;
        case QChar::DirPDI:
          if (!open.empty()) {
            if (FText[open.back()].unicode() == 0x2068) FFsiEnds.emplace_back(open.back(), at);
            open.pop_back();
          }
          flags |= kResetBeforeBreak;
          break;
        case QChar::DirWS:
          flags |= kResetBeforeBreak;
          break;
        case QChar::DirS: case QChar::DirB:
          flags |= kResetToBase;
          break;
        default:
          break;
      }
    }
    for (const qsizetype at : open)
      if (FText[at].unicode() == 0x2068) FFsiEnds.emplace_back(at, n);
    std::sort(FFsiEnds.begin(), FFsiEnds.end());
  }

  // Rules X1-X9: the levels of the explicit embeddings, overrides and
  // isolates, as runs of one level.
  void CutLevelRuns() {
    struct TEntry {
      quint8 level;
      bool override;
      bool isolate;
      int runBeforeIsolate;
    };
    std::vector<TEntry> stack{{0, false, false, -1}};
    int overflowIsolates = 0, overflowEmbeddings = 0, validIsolates = 0;
    quint8 level = 0;
    bool override = false;
    qsizetype runFirst = 0;
    int continueFrom = -1, lastWithContent = -1;
    bool hasContent = false;
    auto endRun = [&](qsizetype last) {
      if (last < runFirst) return;
      bool continuation = false;
      const int index = int(FRuns.size());
      if (continueFrom != -1) {
        FRuns[std::size_t(continueFrom)].next = index;
        continuation = true;
      } else if (lastWithContent != -1 && level == Run(lastWithContent).level) {
        // Only removed marks stand between this run and the last one.
        FRuns[std::size_t(lastWithContent)].next = index;
        continuation = true;
      }
      if (hasContent) lastWithContent = index;
      FRuns.push_back({runFirst, last, -1, level, continuation, hasContent});
      hasContent = false;
      runFirst = last + 1;
      continueFrom = -1;
    };
    auto forced = [&] { return DirOfLevel(level); };
    auto closeAll = [&] {
      // Isolates left open end at the paragraph's end.
      while (stack.size() > 1) {
        if (stack.back().isolate) FRuns[std::size_t(stack.back().runBeforeIsolate)].next = -2;
        stack.pop_back();
      }
    };
    auto embed = [&](qsizetype i, bool rtl, bool isOverride, bool isolate) {
      if (isolate) {
        if (override) Type(i) = forced();
        hasContent = true;
        lastWithContent = -1;
      }
      const int top = stack.back().level;
      const quint8 next = quint8(rtl ? (top + 1) | 1 : (top + 2) & ~1);
      if (next <= kMaxDepth && !overflowEmbeddings && !overflowIsolates) {
        int runBeforeIsolate = -1;
        if (isolate) {
          ++validIsolates;
          runBeforeIsolate = int(FRuns.size());
        }
        endRun(isolate ? i : i - 1);  // an isolate's mark belongs outside it
        stack.push_back({next, isOverride, isolate, runBeforeIsolate});
        override = isOverride;
        level = next;
      } else if (isolate) {
        ++overflowIsolates;
      } else if (!overflowIsolates) {
        ++overflowEmbeddings;
      }
      if (!isolate) Type(i) = override ? forced() : QChar::DirBN;
    };
    const qsizetype n = FText.size();
    for (qsizetype i = 0; i < n; ++i) {
      switch (Type(i)) {
        case QChar::DirLRE: embed(i, false, false, false); break;
        case QChar::DirRLE: embed(i, true, false, false); break;
        case QChar::DirLRO: embed(i, false, true, false); break;
        case QChar::DirRLO: embed(i, true, true, false); break;
        case QChar::DirLRI: embed(i, false, false, true); break;
        case QChar::DirRLI: embed(i, true, false, true); break;
        case QChar::DirFSI: {
          const qsizetype end =
              std::lower_bound(FFsiEnds.begin(), FFsiEnds.end(), std::pair<qsizetype, qsizetype>(i, 0))->second;
          embed(i, FText.sliced(i + 1, end - i - 1).isRightToLeft(), false, true);
          break;
        }
        case QChar::DirPDF:
          Type(i) = override ? forced() : QChar::DirBN;
          if (overflowIsolates) {
          } else if (overflowEmbeddings) {
            --overflowEmbeddings;
          } else if (!stack.back().isolate && stack.size() >= 2) {
            endRun(i);
            stack.pop_back();
            override = stack.back().override;
            level = stack.back().level;
          }
          break;
        case QChar::DirPDI:
          hasContent = true;
          if (overflowIsolates) {
            --overflowIsolates;
          } else if (validIsolates > 0 && stack.size() > 1) {
            // (After a paragraph separator Qt counts isolates it no longer
            // holds, and reads below its stack; here they are gone.)
            endRun(i - 1);
            overflowEmbeddings = 0;
            while (!stack.back().isolate) stack.pop_back();
            continueFrom = stack.back().runBeforeIsolate;
            stack.pop_back();
            override = stack.back().override;
            level = stack.back().level;
            lastWithContent = -1;
            --validIsolates;
          }
          if (override) Type(i) = forced();
          break;
        case QChar::DirB:
          endRun(i - 1);
          closeAll();
          if (FText[i].unicode() == 0x2029) {
            // A paragraph separator starts the paragraph anew.
            level = 0;
            override = false;
            overflowIsolates = overflowEmbeddings = validIsolates = 0;
            lastWithContent = -1;
          }
          // Other separators Qt leaves at the level and override they end.
          break;
        case QChar::DirBN:
          if (override) Type(i) = forced();
          break;
        default:
          hasContent = true;
          if (override) Type(i) = forced();
          if (FSpacing > 0 && Type(i) == QChar::DirL && level == 0 && stack.size() == 1 && !validIsolates &&
              !overflowIsolates && !overflowEmbeddings) {
            // After the last such letter of every stretch of FSpacing.
            if (FRestarts.empty() || (i + 1) / FSpacing != FRestarts.back() / FSpacing) FRestarts.push_back(i + 1);
            else FRestarts.back() = i + 1;
          }
          break;
      }
    }
    endRun(n - 1);
    closeAll();
  }

  // Rule X10 and the implicit rules for the sequence that starts with run r.
  void ResolveSequence(int r) {
    const int level = Run(r).level;
    int before = r - 1;
    while (before >= 0 && !Run(before).hasContent) --before;
    const int levelBefore = before >= 0 ? Run(before).level : 0;
    int after = r;
    while (Run(after).next >= 0) after = Run(after).next;
    if (Run(after).next == -2) {
      after = int(FRuns.size());
    } else {
      ++after;
      while (after < int(FRuns.size()) && !Run(after).hasContent) ++after;
    }
    const int levelAfter = after < int(FRuns.size()) ? Run(after).level : 0;
    const TDir sos = DirOfLevel(std::max(levelBefore, level));
    const TDir eos = DirOfLevel(std::max(levelAfter, level));
    // Rules with nothing to act on in the paragraph are left out.
    auto any = [&](std::initializer_list<TDir> dirs) {
      for (const TDir d : dirs)
        if (FClasses & (1u << d)) return true;
      return false;
    };
    if (any({QChar::DirNSM, QChar::DirAL})) ResolveW1ToW3(r, sos);
    if (any({QChar::DirES, QChar::DirCS})) ResolveW4(r, sos);
    if (any({QChar::DirET})) ResolveW5(r);
    if (any({QChar::DirEN, QChar::DirET, QChar::DirES, QChar::DirCS})) ResolveW6W7(r, sos);
    if (FClasses & kBracketsBit) ResolveN0(r, sos);
    ResolveN1N2(r, sos, eos);
    for (TWalk w(FRuns, r); !w.AtEnd(); ++w) {
      quint8& l = FLevels[*w];
      switch (Type(*w)) {
        case QChar::DirL: l = quint8((level + 1) & ~1); break;
        case QChar::DirR: l = quint8(level | 1); break;
        case QChar::DirAN: case QChar::DirEN: l = quint8((level + 2) & ~1); break;
        default: break;  // BN: levelled afterwards
      }
    }
  }

  void ResolveW1ToW3(int r, TDir sos) {
    TDir last = sos, lastStrong = sos;
    for (TWalk w(FRuns, r); !w.AtEnd(); ++w) {
      TDir current = Type(*w);
      if (current == QChar::DirNSM) {
        current = last;
        Type(*w) = current;  // after an isolate mark, that mark's neutral class
      } else if (current == QChar::DirBN) {
        current = last;  // BN is skipped, though what follows may write to it
      }
      if (current == QChar::DirEN && lastStrong == QChar::DirAL) {
        current = QChar::DirAN;
        Type(*w) = current;
      }
      if (Strong(current)) {
        lastStrong = current;
      } else if (current == QChar::DirAL) {
        lastStrong = current;
        Type(*w) = QChar::DirR;
      }
      last = current;
    }
  }

  void ResolveW4(int r, TDir sos) {
    TWalk w(FRuns, r);
    TDir secondLast = sos;
    qsizetype lastPos = *w;
    TDir last = Type(lastPos);
    for (++w; !w.AtEnd(); ++w) {
      const TDir current = Type(*w);
      if (current == QChar::DirBN) continue;
      if (last == QChar::DirES && current == QChar::DirEN && secondLast == QChar::DirEN) {
        last = Type(lastPos) = QChar::DirEN;
      } else if (last == QChar::DirCS && current == secondLast &&
                 (current == QChar::DirEN || current == QChar::DirAN)) {
        last = Type(lastPos) = current;
      }
      secondLast = last;
      last = current;
      lastPos = *w;
    }
  }

  // A sequence of ETs takes EN from an EN beside it. Where one ET run is
  // followed by several ENs with only BN between them, those BN become EN
  // too, as in Qt.
  void ResolveW5(int r) {
    TWalk w(FRuns, r);
    TWalk ets = w;  // the first ET of the run since the last other type
    TDir last = Type(*w);
    bool inEts = last == QChar::DirET || last == QChar::DirBN;
    for (++w; !w.AtEnd(); ++w) {
      TDir current = Type(*w);
      if (current == QChar::DirBN) continue;
      if (current == QChar::DirET) {
        if (last == QChar::DirEN) {
          current = Type(*w) = QChar::DirEN;
        } else if (!inEts) {
          ets = w;
          inEts = true;
        }
      } else if (inEts) {
        if (current == QChar::DirEN) {
          for (TWalk e = ets; *e != *w; ++e) Type(*e) = QChar::DirEN;
          ets = w;  // all up to here is EN already
        } else {
          inEts = false;
        }
      }
      last = current;
    }
  }

  void ResolveW6W7(int r, TDir sos) {
    TDir lastStrong = sos;
    for (TWalk w(FRuns, r); !w.AtEnd(); ++w) {
      TTypeRef current = Type(*w);
      if (current == QChar::DirET || current == QChar::DirES || current == QChar::DirCS)
        current = QChar::DirON;
      else if (Strong(current))
        lastStrong = current;
      else if (current == QChar::DirEN && lastStrong == QChar::DirL)
        current = QChar::DirL;
    }
  }

  // Rule N0: bracket pairs (BD16), found among the ON characters that are
  // mirrored and open or close, as Qt finds them (in the basic plane).
  void ResolveN0(int r, TDir sos) {
    struct TPair {
      qsizetype open, close;
    };
    struct TOpen {
      char16_t closing;
      std::size_t pair;
    };
    std::vector<TPair> pairs;
    std::vector<TOpen> opens;
    for (TWalk w(FRuns, r); !w.AtEnd(); ++w) {
      if (Type(*w) != QChar::DirON) continue;
      const char16_t c = FText[*w].unicode();
      const char16_t mirrored = char16_t(QChar::mirroredChar(c));
      if (mirrored == c) continue;
      const QChar::Category category = QChar::category(char32_t(c));
      if (category == QChar::Punctuation_Open) {
        if (opens.size() == kMaxBracketDepth) {
          // BD16 stops here, and Qt pairs nothing in the sequence.
          pairs.clear();
          FBracketsOverflowed = true;
          break;
        }
        opens.push_back({mirrored, pairs.size()});
        pairs.push_back({*w, -1});
      } else if (category == QChar::Punctuation_Close) {
        for (std::size_t k = opens.size(); k-- > 0;) {
          const char16_t closing = opens[k].closing;
          // U+2329 and U+3008 pair with either of their equivalent closers.
          if (closing == c || (closing == 0x3009 && c == 0x232A) || (closing == 0x232A && c == 0x3009)) {
            pairs[opens[k].pair].close = *w;
            opens.resize(k);
            break;
          }
        }
      }
    }
    if (Run(r).level == 0)
      for (const TPair& pair : pairs) FOpenSpans.emplace_back(pair.open, pair.close > 0 ? pair.close : FText.size());
    const TDir embedding = DirOfLevel(Run(r).level);
    TDir lastStrong = sos;
    TWalk w(FRuns, r);
    for (const TPair& pair : pairs) {
      if (pair.close <= 0) continue;
      const TDir inside = ContainedDirection(pair.open, pair.close, embedding);
      if (inside == QChar::DirON) continue;
      TDir resolved = embedding;
      if (inside != embedding) {
        // N0 c: the strong type before the opening bracket decides.
        for (; *w < pair.open; ++w) {
          const TDir t = Type(*w);
          if (t == QChar::DirL) lastStrong = QChar::DirL;
          else if (t == QChar::DirR || t == QChar::DirEN || t == QChar::DirAN) lastStrong = QChar::DirR;
        }
        resolved = lastStrong;
      }
      Type(pair.open) = Type(pair.close) = resolved;
      for (qsizetype i = pair.close + 1; i < FText.size() && FText[i].direction() == QChar::DirNSM; ++i)
        Type(i) = resolved;
    }
  }

  // The strong direction inside a bracket pair, the embedding's where both
  // occur; ON where there is none. Isolates inside are skipped.
  TDir ContainedDirection(qsizetype open, qsizetype close, TDir embedding) {
    int isolates = 0;
    TDir found = QChar::DirON;
    for (qsizetype i = open + 1; i < close; ++i) {
      const TDir d = Type(i);
      if (isolates) {
        if (d == QChar::DirPDI) --isolates;
        continue;
      }
      if (d == QChar::DirL) {
        found = d;
      } else if (d == QChar::DirR || d == QChar::DirAN || d == QChar::DirEN) {
        found = QChar::DirR;
      } else {
        if (d == QChar::DirLRI || d == QChar::DirRLI || d == QChar::DirFSI) ++isolates;
        continue;
      }
      if (found == embedding) break;
    }
    return found;
  }

  // Rules N1 and N2: a run of neutrals takes the direction of the strong
  // types around it when both agree, else the embedding's.
  void ResolveN1N2(int r, TDir sos, TDir eos) {
    const TDir embedding = DirOfLevel(Run(r).level);
    TDir lastStrong = sos;
    TWalk neutrals(FRuns, r);  // where the run of neutrals before w starts
    bool inNeutrals = false;
    for (TWalk w(FRuns, r);; ++w) {
      const TDir current = w.AtEnd() ? eos : Type(*w);
      TDir strong = current;
      switch (current) {
        case QChar::DirEN: case QChar::DirAN:
          strong = QChar::DirR;
          [[fallthrough]];
        case QChar::DirL: case QChar::DirR:
          if (inNeutrals) {
            const TDir d = lastStrong == strong ? strong : embedding;
            for (TWalk e = neutrals; *e != *w; ++e)
              if (Type(*e) != QChar::DirBN) Type(*e) = d;
            inNeutrals = false;
          }
          lastStrong = strong;
          break;
        default:
          if (!inNeutrals) {
            neutrals = w;
            inNeutrals = true;
          }
          break;
      }
      if (w.AtEnd()) break;
    }
  }

  // Explicit marks and BN take the level of the character before them, or
  // of the one after where that is lower; at the end, the paragraph's.
  void LevelRemovedCharacters() {
    const qsizetype n = FText.size();
    quint8 lastLevel = 0;
    qsizetype removedFrom = -1;
    for (qsizetype i = 0; i < n; ++i) {
      if (Flags(i) & kRemovedByX9) {
        if (removedFrom < 0) removedFrom = i;
        FLevels[i] = lastLevel;
        continue;
      }
      const quint8 l = FLevels[i];
      if (removedFrom >= 0 && l < lastLevel) std::fill(FLevels + removedFrom, FLevels + i, l);
      removedFrom = -1;
      lastLevel = l;
    }
    if (removedFrom >= 0 && lastLevel > 0) std::fill(FLevels + removedFrom, FLevels + n, quint8(0));
  }

  // Rule L1: separators, and whitespace before them or at the end, at the
  // paragraph's level.
  void ApplyL1() {
    bool reset = true;
    for (qsizetype i = FText.size(); i-- > 0;) {
      const quint8 flags = Flags(i);
      if (flags & kResetToBase) {
        FLevels[i] = 0;
        reset = true;
      } else if (reset && (flags & kResetBeforeBreak)) {
        FLevels[i] = 0;
      } else {
        reset = false;
      }
    }
  }

  QStringView FText;
  quint8* FLevels;
  std::vector<quint8> FUnits;  // class and flags of each code unit
  // The original classes in the paragraph, one bit each, and whether any
  // neutral is mirrored (a bracket, perhaps).
  static constexpr quint32 kBracketsBit = 1u << 31;
  quint32 FClasses = 0;
  std::vector<std::pair<qsizetype, qsizetype>> FFsiEnds;  // each first-strong isolate's end
  std::vector<TRun> FRuns;
  qsizetype FSpacing;
  std::vector<qsizetype> FRestarts;
  std::vector<std::pair<qsizetype, qsizetype>> FOpenSpans;  // bracket pairs at level 0, open to close
  bool FBracketsOverflowed = false;
};

bool IsMark(char32_t c) {
  switch (QChar::category(c)) {
    case QChar::Mark_NonSpacing: case QChar::Mark_SpacingCombining: case QChar::Mark_Enclosing:
      return true;
    default:
      return false;
  }
}

// The code point at `at` and the position after it.
char32_t CodePointAt(QStringView text, qsizetype at, qsizetype& next) {
  const char16_t c = text[at].unicode();
  next = at + 1;
  if (QChar::isHighSurrogate(c) && next < text.size() && QChar::isLowSurrogate(text[next].unicode()))
    return QChar::surrogateToUcs4(c, text[next++].unicode());
  return c;
}

bool PrintableAscii(char16_t c) { return c >= 0x20 && c < 0x7F; }
bool IsAsciiLetter(char16_t c) { return (c | 0x20) >= u'a' && (c | 0x20) <= u'z'; }

TLineItem::TKind KindOf(char16_t c) {
  switch (c) {
    case u'\t': return TLineItem::Tab;
    case 0x2028: case 0x2029: return TLineItem::Separator;
    case 0xFFFC: return TLineItem::Object;
    default: return TLineItem::Text;
  }
}

// The first script other than Common and Inherited in [from, to), and where.
TScriptState FirstScript(QStringView text, qsizetype from, qsizetype to) {
  for (qsizetype at = from, next; at < to; at = next) {
    const QChar::Script s = ScriptOf(CodePointAt(text, at, next));
    if (s > QChar::Script_Common) return {s, at};
  }
  return {};
}

}  // namespace

bool NeedsBidi(QStringView text) {
  const TBasicPlane& plane = BasicPlane();
  for (const QChar c : text) {
    if (c.unicode() < 0x590) continue;
    switch (TDir(plane.direction[c.unicode()])) {
      case QChar::DirR: case QChar::DirAN: case QChar::DirAL:
      case QChar::DirLRE: case QChar::DirLRO: case QChar::DirRLE: case QChar::DirRLO: case QChar::DirPDF:
      case QChar::DirLRI: case QChar::DirRLI: case QChar::DirFSI: case QChar::DirPDI:
        return true;
      default:
        break;
    }
  }
  return false;
}

void ResolveLevels(QStringView text, quint8* levels) { ResolveLevelsWithRestarts(text, levels, 0); }

TLevelRestarts ResolveLevelsWithRestarts(QStringView text, quint8* levels, qsizetype spacing) {
  TLevelRestarts restarts;
  if (NeedsBidi(text)) {
    TBidiParagraph paragraph(text, levels, spacing);
    paragraph.Resolve();
    restarts = paragraph.Restarts();
  } else {
    // No places to start again: text still to come could pair a bracket
    // here with one there.
    std::fill(levels, levels + text.size(), quint8(0));
  }
  for (qsizetype i = 0; i < text.size(); ++i)
    if (text[i] == u'\t') levels[i] = 0;
  return restarts;
}

std::vector<int> VisualOrder(const std::vector<quint8>& levels) {
  const int n = int(levels.size());
  std::vector<int> order(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) order[std::size_t(i)] = i;
  if (n == 0) return order;
  int low = *std::min_element(levels.begin(), levels.end());
  int high = *std::max_element(levels.begin(), levels.end());
  if (low % 2 == 0) ++low;
  for (; high >= low; --high) {
    for (int i = 0; i < n;) {
      if (levels[std::size_t(i)] < high) {
        ++i;
        continue;
      }
      int end = i;
      while (end < n && levels[std::size_t(end)] >= high) ++end;
      std::reverse(order.begin() + i, order.begin() + end);
      i = end;
    }
  }
  return order;
}

TScriptState TItemCutter::ParagraphStart(QStringView text, qsizetype paragraph, qsizetype paragraphEnd) {
  return FirstScript(text, paragraph, paragraphEnd);
}

qsizetype TItemCutter::Next(qsizetype at, qsizetype to, TScriptState& scripts, TLineItem& item) const {
  auto level = [&](qsizetype i) { return FLevels ? FLevels[i] : quint8(0); };
  // The script of the item's first code point of a script other than Common
  // and Inherited: alone, the item's text would take it.
  QChar::Script first = QChar::Script_Common;
  // Moves the script state over the code point at i into `state`; its
  // script, and the position after it.
  auto step = [&](qsizetype i, TScriptState& state, QChar::Script& s) {
    qsizetype next;
    const char32_t c = CodePointAt(FText, i, next);
    s = ScriptOf(c);
    if (s > QChar::Script_Common && s != state.script && (state.script <= QChar::Script_Common || !IsMark(c)))
      state = {s, i};
    return next;
  };
  auto note = [&](QChar::Script s) {
    if (first <= QChar::Script_Common) first = s;
  };
  const TLineItem::TKind kind = KindOf(FText[at].unicode());
  QChar::Script s;
  qsizetype end = step(at, scripts, s);
  note(s);
  item.start = at;
  item.level = level(at);
  item.kind = kind;
  item.script = scripts.script;
  item.printableAscii = PrintableAscii(FText[at].unicode());
  const qsizetype runSource = scripts.source;
  if (kind == TLineItem::Text || kind == TLineItem::Separator) {
    const qsizetype limit = std::min(to, at + kMaxItemLength);
    if (kind == TLineItem::Text && !FLevels && scripts.script == QChar::Script_Latin) {
      // ASCII in a Latin run at level 0, the most of most lines: nothing in
      // it moves the script state or ends the item but a tab.
      const char16_t* units = FText.utf16();
      bool letters = false, printable = item.printableAscii;
      for (; end < limit && units[end] < 0x80 && units[end] != u'\t'; ++end) {
        letters |= IsAsciiLetter(units[end]);
        printable &= PrintableAscii(units[end]);
      }
      if (letters) note(QChar::Script_Latin);
      item.printableAscii = printable;
    }
    while (end < limit && level(end) == item.level) {
      const char16_t c = FText[end].unicode();
      if (c < 0x80 && c != u'\t' && kind == TLineItem::Text) {
        // ASCII: only a letter, of a Latin run, can move the script state.
        if (IsAsciiLetter(c)) {
          if (scripts.script != QChar::Script_Latin) break;  // a Latin run starts
          note(QChar::Script_Latin);
        }
        item.printableAscii &= PrintableAscii(c);
        ++end;
        continue;
      }
      if (KindOf(c) != kind) break;
      TScriptState trial = scripts;
      const qsizetype next = step(end, trial, s);
      // A full stop stays in the item whatever its run.
      if (trial.script != item.script && c != u'.') break;
      scripts = trial;
      note(s);
      item.printableAscii = false;
      end = next;
    }
    // The cap parts a surrogate pair as Qt's does; the pair's run goes on.
    end = std::min(end, limit);
  }
  item.end = end;
  const QChar::Script alone = first > QChar::Script_Common ? first : QChar::Script_Common;
  item.scriptSource = alone == item.script ? -1 : runSource;
  return end;
}
