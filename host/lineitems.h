#pragma once
// The items QPainter::drawText cuts a line into, worked out as Qt 6 does it,
// so that a long line drawn item by item looks as one drawText of it: the
// bidirectional levels of a left-to-right paragraph (UAX #9 as Qt applies
// it), Qt's script runs, and the cuts at level and script changes, at tabs
// and every kMaxItemLength code units. Qt shapes every item on its own, in
// its direction and script, and draws the items in the order their levels
// give; an item drawn alone with its direction and script forced looks as
// it does inside the line.

#include <QChar>
#include <QStringView>
#include <vector>

inline constexpr qsizetype kMaxItemLength = 4096;

// Whether the bidirectional algorithm has anything to do in `text`: a
// right-to-left letter, an Arabic number or an explicit embedding, override
// or isolate among its code units (Qt looks at code units: a right-to-left
// letter outside the basic plane alone leaves every level at 0).
bool NeedsBidi(QStringView text);

// The level of every code unit of `text` as one left-to-right paragraph, as
// Qt's items get them: the resolved levels, explicit formatting characters
// and boundary neutrals at the level beside them, whitespace before a tab
// and at the end at 0 (rule L1), and a tab at 0. `levels` holds text.size()
// entries.
void ResolveLevels(QStringView text, quint8* levels);

// Resolves as ResolveLevels does, and tells where a resolution may start
// again as at the start of a paragraph and give the same levels from there:
// after a left-to-right letter outside every embedding, override, isolate
// and bracket pair, at most one such place in every `spacing` code units.
// None where the text needs no bidirectional algorithm (text to come could
// pair a bracket in it), nor where its brackets overflowed Qt's stack for
// them: Qt then pairs none in the whole paragraph.
struct TLevelRestarts {
  std::vector<qsizetype> positions;
  bool bracketsOverflowed = false;
};
TLevelRestarts ResolveLevelsWithRestarts(QStringView text, quint8* levels, qsizetype spacing);

// The order in which items of these levels are drawn, from the left: rule
// L2, reversing every run at or above each odd level.
std::vector<int> VisualOrder(const std::vector<quint8>& levels);

// Where the script runs of a paragraph stand at some position: the script
// of the run it is in (Common before the first character of a script other
// than Common and Inherited: the characters before it then take the script
// that comes), and the position of the character that began that run.
struct TScriptState {
  QChar::Script script = QChar::Script_Common;
  qsizetype source = -1;
  bool operator==(const TScriptState&) const = default;
};

// One item of a paragraph. `script` is the script Qt shapes it in and finds
// fallback fonts for; `scriptSource` is a character of that script when the
// item's own text would start no run of it (it only continues one), else -1.
struct TLineItem {
  enum TKind : quint8 {
    Text,
    Tab,        // drawn as nothing, as wide as to the next tab stop
    Separator,  // line separators: drawn as nothing, no width
    Object,     // object replacement characters: drawn as nothing, 1 px narrower
  };
  qsizetype start = 0;
  qsizetype end = 0;
  quint8 level = 0;
  TKind kind = Text;
  QChar::Script script = QChar::Script_Common;
  qsizetype scriptSource = -1;
  bool printableAscii = false;  // every code unit from space to tilde
  bool RightToLeft() const { return level & 1; }
};

// Cuts [from, to) of a paragraph of `text` into items: `from` is the start
// of an item, `to` at most the paragraph's end; `levels` holds the levels
// of `text`'s code units, or is null when all are 0; `scripts` is the
// script state at `from`, and is left at the state at `to`. Cut calls
// f(const TLineItem&) for each item in order; the last one ends at `to`,
// though the text may continue it.
class TItemCutter {
public:
  TItemCutter(QStringView text, const quint8* levels) : FText(text), FLevels(levels) {}
  template <class F>
  void Cut(qsizetype from, qsizetype to, TScriptState& scripts, F f) const {
    TLineItem item;
    for (qsizetype at = from; at < to;) {
      at = Next(at, to, scripts, item);
      f(item);
    }
  }

  // The item that starts at `at`, ending by `to`.
  TLineItem At(qsizetype at, qsizetype to, TScriptState& scripts) const {
    TLineItem item;
    Next(at, to, scripts, item);
    return item;
  }

  // The script state at the start of the paragraph [paragraph, paragraphEnd).
  static TScriptState ParagraphStart(QStringView text, qsizetype paragraph, qsizetype paragraphEnd);

private:
  qsizetype Next(qsizetype at, qsizetype to, TScriptState& scripts, TLineItem& item) const;

  QStringView FText;
  const quint8* FLevels;
};
