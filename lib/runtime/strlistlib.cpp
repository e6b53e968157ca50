/*
 * Implements the string list behind the strings_ built-ins of BASIC. Apart from creating and
 * freeing a list, a built-in wraps argument 1 in TListCall, which resolves the list and holds it,
 * then converts the other arguments and calls a TStrList method. Edits of single items run between
 * NotifyChanging and NotifyChanged, and checks are repeated after the first because an event
 * handler may have edited the list. Sorting, searching and duplicate checks share Compare, so they
 * agree on which texts are equal. Loads of whole texts go through TLoad inside an update bracket.
 * RegisterStrListLib must run before lists are made, since StringsNew reads gTarget.
 */
#include "lib/runtime/strlistlib.h"

#include <QCollator>

#include <algorithm>
#include <climits>
#include <string_view>
#include <vector>

#include "core/args.h"
#include "core/engine.h"
#include "core/errors.h"
#include "core/fileio.h"
#include "core/interrupt.h"
#include "core/names.h"
#include "core/numtext.h"
#include "core/registry.h"
#include "core/textslices.h"
#include "core/utils.h"
#include "lib/runtime/ioutilslib.h"

const THandleKind kStringListKind{"TStringList"};
// Names kStringListKind as its parent, so built-ins asking for the parent kind also take the lists
// StringsNew makes, while the event built-ins ask for this kind alone.
const THandleKind kBasStringListKind{"TBasStringList", &kStringListKind};

namespace {

TEventTarget gTarget;  // what the last RegisterStrListLib was given

EBasicError ListIndexError(int index) {
  return EBasicError(QStringLiteral("List index out of bounds (%1)").arg(index));
}
EBasicError SortedListError() {
  return EBasicError(QStringLiteral("Operation not allowed on sorted list"));
}

// Sorting and searching follow the user's locale; the C locale compares code units.
const QCollator& Collator(bool caseSensitive) {
  static const QCollator sensitive = [] {
    QCollator c;
    c.setCaseSensitivity(Qt::CaseSensitive);
    return c;
  }();
  static const QCollator insensitive = [] {
    QCollator c;
    c.setCaseSensitivity(Qt::CaseInsensitive);
    return c;
  }();
  return caseSensitive ? sensitive : insensitive;
}

EBasicError DuplicateError() { return EBasicError(QStringLiteral("String list does not allow duplicates")); }

// Leaves a sort that a stop cut short.
struct TSortStopped {};

// Keys naming each text's characters and position are sorted, not the
// texts: they are trivially copyable, so a stop can leave the sort by an
// exception with the texts untouched, and at sixteen bytes (a text is at
// most 2^28 characters) the merges move less than with the texts.
struct TSortKey {
  // Borrowed from the text the key was made from: that text must stay alive and unchanged for as
  // long as the key is compared.
  const QChar* Chars;
  int Size;
  int Pos;
  QStringView Text() const { return QStringView(Chars, Size); }
};

template <class Texts>
std::vector<TSortKey> SortKeys(const Texts& texts) {
  std::vector<TSortKey> keys;
  keys.reserve(std::size_t(texts.size()));
  // Pos is the count of keys before the push, so the first text gets 0. Callers use it both to
  // break ties and to find the text again after the sort.
  for (const QString& s : texts) keys.push_back({s.constData(), int(s.size()), int(keys.size())});
  return keys;
}

// Sorts by `compare` (three-way), equal texts by position, the later first
// when `laterFirst`; false when a stop cut it short, the keys then in no
// particular order.
template <class Compare>
bool SortInPlace(std::vector<TSortKey>& keys, Compare compare, bool laterFirst) {
  // An exception is the only way to leave std::stable_sort early, so the comparison throws
  // TSortStopped and the catch below turns it into false.
  TStopPoll stop(4096);
  try {
    std::stable_sort(keys.begin(), keys.end(), [&](const TSortKey& a, const TSortKey& b) {
      if (stop()) throw TSortStopped();
      const int c = compare(a.Text(), b.Text());
      // Equal texts are ordered by position, so no two keys compare equal. With equal texts at
      // positions 2 and 5, the one at 5 comes first when laterFirst is set, otherwise the one at
      // 2.
      return c != 0 ? c < 0 : laterFirst ? a.Pos > b.Pos : a.Pos < b.Pos;
    });
  } catch (const TSortStopped&) {
    return false;
  }
  return true;
}

// How often a load asks for a stop. A stop in a sorted load still merges
// the lines read since the last merge when that takes few comparisons, so
// it is asked for often there.
TStopPoll LoadPoll(bool sorted) { return TStopPoll(sorted ? 64 : 4096); }

// Keeps an update bracket open for a scope; closing never throws out.
class TUpdateBracket {
public:
  // If BeginUpdate throws from its changing event, the update count has not been raised yet and
  // this destructor will not run, so the count stays balanced.
  explicit TUpdateBracket(TStrList& l) : FList(l) { FList.BeginUpdate(); }
  // EndUpdate may run an event handler that throws. Leaving a destructor by an exception ends the
  // program, above all while another exception is already unwinding the scope.
  ~TUpdateBracket() {
    try {
      FList.EndUpdate();
    } catch (...) {
    }
  }
  // A copy would call EndUpdate a second time for one BeginUpdate and close an outer bracket too
  // early.
  TUpdateBracket(const TUpdateBracket&) = delete;
  TUpdateBracket& operator=(const TUpdateBracket&) = delete;

private:
  TStrList& FList;
};

}  // namespace

// ---- TStrList ----

int TStrList::Compare(QStringView a, QStringView b) const {
  return Collator(FCaseSensitive).compare(a, b);
}

// FCapacity is a number kept beside the list, raised in steps: starting from 0 it goes 4, 8, 12,
// 28, 44, 60, 76, and from there by a quarter, so 76 becomes 95.
void TStrList::Grow() {
  const int delta = FCapacity > 64 ? FCapacity / 4 : FCapacity > 8 ? 16 : 4;
  FCapacity += delta;
}

// The shared end of Add and Insert. It checks neither order nor duplicates, so callers must pass
// an index that fits a sorted list.
void TStrList::InsertItem(int index, const QString& s) {
  NotifyChanging();
  // A changing event may have changed the list under us.
  if (index > Count()) index = Count();
  if (Count() >= FCapacity) Grow();
  FItems.insert(index, s);
  NotifyChanged();
}

// An unsorted list skips Find, so index stays at Count() and the item is appended without looking
// at Duplicates. On a sorted list Find sets index even when nothing matches, to the place that
// keeps the order. An ignored duplicate returns the index of the item already there and fires no
// event.
int TStrList::Add(const QString& s) {
  int index = Count();
  if (FSorted && Find(s, index)) {
    if (Duplicates == TDuplicates::Ignore) return index;
    if (Duplicates == TDuplicates::Error) throw DuplicateError();
  }
  InsertItem(index, s);
  return index;
}

void TStrList::Insert(int index, const QString& s) {
  if (FSorted) throw SortedListError();
  if (index < 0 || index > Count()) throw ListIndexError(index);
  InsertItem(index, s);
}

// Refused on a sorted list, since a replaced text could break the order Find relies on. SetValue
// and SetValueAt therefore delete and add again there.
void TStrList::Put(int index, const QString& s) {
  if (FSorted) throw SortedListError();
  if (index < 0 || index >= Count()) throw ListIndexError(index);
  NotifyChanging();
  // The changing event may have removed items, so the index is checked again before FItems is
  // touched. Delete and Exchange do the same.
  if (index >= Count()) throw ListIndexError(index);
  FItems[index] = s;
  NotifyChanged();
}

void TStrList::Delete(int index) {
  if (index < 0 || index >= Count()) throw ListIndexError(index);
  NotifyChanging();
  if (index >= Count()) throw ListIndexError(index);
  FItems.removeAt(index);
  NotifyChanged();
}

// An already empty list returns at once, without events and with its capacity unchanged; otherwise
// the capacity falls back to 0.
void TStrList::Clear() {
  if (FItems.isEmpty()) return;
  NotifyChanging();
  FItems.clear();
  FCapacity = 0;
  NotifyChanged();
}

void TStrList::Exchange(int a, int b) {
  if (a < 0 || a >= Count()) throw ListIndexError(a);
  if (b < 0 || b >= Count()) throw ListIndexError(b);
  NotifyChanging();
  if (a >= Count() || b >= Count()) throw ListIndexError(std::max(a, b));
  FItems.swapItemsAt(a, b);
  NotifyChanged();
}

// The target index counts in the list after the removal. Moving item 0 of a, b, c to 2 leaves b, c
// and then inserts at 2, giving b, c, a. The outer bracket joins the delete and the insert into
// one update.
void TStrList::Move(int from, int to) {
  if (from == to) return;
  // Checked before anything changes: deleting first would lose the item.
  if (FSorted) throw SortedListError();
  TUpdateBracket bracket(*this);
  if (from >= Count()) throw ListIndexError(from);
  // Taken as a copy, because Delete removes the item that a reference would point to.
  const QString s = FItems.at(from);
  Delete(from);
  Insert(std::min(to, Count()), s);
}

// Sorts keys first and moves the texts only once the order is complete, so a stop returns false
// with items as they were. Equal texts keep their relative order.
bool TStrList::SortItems(QStringList& items) const {
  std::vector<TSortKey> keys = SortKeys(items);
  if (!SortInPlace(keys, [&](QStringView a, QStringView b) { return Compare(a, b); }, false)) return false;
  // Moved, not copied: a copy would touch each text's shared count.
  QStringList sorted(items.size());
  QString* from = items.data();
  QString* to = sorted.data();
  // The reads jump about the old list: each is fetched a few keys ahead.
  constexpr std::size_t ahead = 16;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (i + ahead < keys.size()) __builtin_prefetch(from + keys[i + ahead].Pos);
    *to++ = std::move(from[keys[i].Pos]);
  }
  items = std::move(sorted);
  return true;
}

// Returns true without events when there is nothing to do, which includes a list already kept
// sorted. A stopped sort returns false with the old order, though both notifications have still
// been sent.
bool TStrList::Sort() {
  if (FSorted || Count() < 2) return true;
  NotifyChanging();
  const bool done = SortItems(FItems);
  NotifyChanged();
  return done;
}

// Sorting happens on a copy, so a stop leaves the present items in place. The duplicate rule is
// not applied here: equal items in the input all stay. The capacity is raised straight to the
// count if it was lower, and never lowered.
void TStrList::Assign(const QStringList& items) {
  TUpdateBracket bracket(*this);
  QStringList kept = items;
  if (FSorted && !SortItems(kept)) return;
  FItems = std::move(kept);
  FCapacity = std::max(FCapacity, Count());
}

// Brackets nest: only the outermost one reports the change. Changing is called before the count
// goes up, so an exception from it leaves no bracket open.
void TStrList::BeginUpdate() {
  if (FUpdateCount == 0) Changing();
  ++FUpdateCount;
}

// An end without a matching begin is ignored, which keeps the count from going below zero when a
// script calls it once too often.
void TStrList::EndUpdate() {
  if (FUpdateCount == 0) return;
  if (--FUpdateCount == 0) Changed();
}

// Binary search, so the items must be in Compare order. With no match, index is where the text
// belongs, possibly Count().
bool TStrList::Find(const QString& s, int& index) const {
  bool found = false;
  int lo = 0, hi = Count() - 1;
  while (lo <= hi) {
    const int mid = lo + (hi - lo) / 2;
    const int c = Compare(FItems.at(mid), s);
    if (c < 0) {
      lo = mid + 1;
    } else {
      hi = mid - 1;
      if (c == 0) {
        found = true;
        // Without Accept, the first hit ends the loop, as lo now exceeds hi. With Accept, the
        // search goes on to the left for the first of the equal items: looking for b in a, b, b,
        // b, c hits 2, then 0 is too small, then 1 hits, and index ends at 1.
        if (Duplicates != TDuplicates::Accept) lo = mid;
      }
    }
  }
  index = lo;
  return found;
}

// Equality is that of Compare, so it follows the case setting. Both ways return the first match
// when duplicates are accepted.
int TStrList::IndexOf(const QString& s) const {
  if (FSorted) {
    int index = 0;
    return Find(s, index) ? index : -1;
  }
  for (int i = 0; i < Count(); ++i)
    if (Compare(FItems.at(i), s) == 0) return i;
  return -1;
}

// Goes through the items in order even in a sorted list and returns the first match. Items without
// the separator have no name and are passed over, while an item that starts with the separator has
// the empty name.
int TStrList::IndexOfName(const QString& name) const {
  for (int i = 0; i < Count(); ++i) {
    const QString& s = FItems.at(i);
    const qsizetype p = s.indexOf(NameValueSeparator);
    if (p >= 0 && Compare(s.left(p), name) == 0) return i;
  }
  return -1;
}

// An item without a separator gives an empty text here, whereas KeyNameAt gives the whole item.
// The index is not checked; the built-ins do that first.
QString TStrList::NameAt(int i) const {
  const QString& s = FItems.at(i);
  const qsizetype p = s.indexOf(NameValueSeparator);
  return p < 0 ? QString() : s.left(p);
}

QString TStrList::KeyNameAt(int i) const {
  const QString& s = FItems.at(i);
  const qsizetype p = s.indexOf(NameValueSeparator);
  return p < 0 ? s : s.left(p);
}

// Cuts at the first separator only: with = as the separator, a=b=c has the name a and the value
// b=c.
QString TStrList::ValueAt(int i) const {
  const QString& s = FItems.at(i);
  const qsizetype p = s.indexOf(NameValueSeparator);
  return p < 0 ? QString() : s.mid(p + 1);
}

QString TStrList::Value(const QString& name) const {
  const int i = IndexOfName(name);
  return i < 0 ? QString() : ValueAt(i);
}

// An empty value removes the first item of that name, and does nothing when there is none. To keep
// a name with an empty value, use SetValueAt.
void TStrList::SetValue(const QString& name, const QString& value) {
  const int i = IndexOfName(name);
  if (value.isEmpty()) {
    if (i >= 0) Delete(i);
    return;
  }
  const QString item = name + NameValueSeparator + value;
  if (i < 0) {
    Add(item);
  } else if (!FSorted) {
    Put(i, item);
  } else {
    // A sorted list refuses Put, so the item is taken out and added at the place its new text
    // belongs, which may be another index. The bracket makes this one update.
    TUpdateBracket bracket(*this);
    Delete(i);
    Add(item);
  }
}

// Unlike SetValue, this keeps the item when value is empty. KeyNameAt serves items without a
// separator too: with = as the separator, abc given the value 1 becomes abc=1.
void TStrList::SetValueAt(int i, const QString& value) {
  const QString item = KeyNameAt(i) + NameValueSeparator + value;
  if (!FSorted) {
    Put(i, item);
    return;
  }
  TUpdateBracket bracket(*this);
  Delete(i);
  Add(item);
}

QString TStrList::Text() const {
  QString r;
  JoinItems(r, false);
  return r;
}

// Returns false when a stop cut it short, and r then holds only part of the text, so callers must
// drop it.
bool TStrList::JoinItems(QString& r, bool stoppable) const {
  // Tells whether a line break follows item i: always between items, after the last only with
  // TrailingLineBreak. Items ab and c with a two-character break make 7 characters with it and 5
  // without.
  const auto broken = [&](int i) { return i + 1 < Count() || TrailingLineBreak; };
  // Summing the sizes of millions of items reads them all: a stoppable join
  // asks for a stop as it goes.
  TStopPoll stopped(stoppable ? 1u << 16 : UINT_MAX);
  qsizetype total = 0;
  for (int i = 0; i < Count(); ++i) {
    if (stopped()) return false;
    total += FItems.at(i).size() + (broken(i) ? LineBreak.size() : 0);
  }
  // Reserved whole, so that no growth copies all made so far; a stoppable
  // join copies in slices, the longest item as well.
  r.reserve(total);
  TSlicedAppend append(r, stoppable);
  for (int i = 0; i < Count(); ++i)
    if (!append(FItems.at(i)) || (broken(i) && !append(LineBreak))) return false;
  return true;
}

// The adds of a load (SetText, SetDelimitedText), made inside its update
// bracket: to an unsorted list one by one, to a sorted one in batches, each
// sorted and merged into the list with the same outcome as adding its items
// one by one (the place of each, the items a duplicate rule ignores, the
// error of the first duplicate that the rule refuses). A batch is as long
// as the list, so the load takes about n log n comparisons rather than a
// search and a shift of the list a line. A stop that cuts a merge short
// drops its batch: the list keeps the items of the batches merged before.
class TStrList::TLoad {
public:
  explicit TLoad(TStrList& list) : FList(list) {}

  void Add(QString s) {
    if (!FList.FSorted) {
      FList.Add(s);
      return;
    }
    // After a stop the loader still accepts calls but drops the texts, so the reading loops need
    // no check of their own.
    if (FStopped) return;
    FBatch.push_back(std::move(s));
    // With no duplicates dropped, a load into an empty list merges after 4096 items, again after
    // 4096 more, then after 8192, so the list doubles with each merge.
    if (FBatch.size() >= std::max(kFirstBatch, std::size_t(FList.Count()))) Merge();
  }

  // After the last Add, or when a stop ends the load: a merge that a stop
  // cuts short drops the batch.
  void End() {
    if (!FBatch.empty()) Merge();
  }

private:
  static constexpr std::size_t kFirstBatch = 4096;
  void Merge();
  void Drop() {
    FStopped = true;
    FBatch.clear();
  }

  TStrList& FList;
  std::vector<QString> FBatch;  // in the order read
  bool FStopped = false;
};

// Works in three steps: sort the batch, weed out repeats within it, then merge it with the list.
// Only after the last comparison is any text moved.
void TStrList::TLoad::Merge() {
  const auto compare = [this](QStringView a, QStringView b) { return FList.Compare(a, b); };
  const TDuplicates rule = FList.Duplicates;
  std::vector<TSortKey> keys = SortKeys(FBatch);
  // An add puts a text before the equal ones already there: of equal texts
  // the later read comes first.
  if (!SortInPlace(keys, compare, rule == TDuplicates::Accept)) return Drop();
  // Where the first text read that equals an earlier one stands: an add
  // ignores it, or refuses it and the load ends there.
  int repeat = INT_MAX;
  TStopPoll stop(4096);
  // The sort put the earliest read of each group of equal texts first, so that one is kept. For x,
  // y, x the keys stand as x at 0, x at 2, y at 1; the second x is dropped and repeat becomes 2.
  if (rule != TDuplicates::Accept && !keys.empty()) {
    std::size_t kept = 1;
    for (std::size_t i = 1; i < keys.size(); ++i) {
      if (stop()) return Drop();
      if (compare(keys[kept - 1].Text(), keys[i].Text()) == 0) {
        repeat = std::min(repeat, keys[i].Pos);
      } else {
        keys[kept++] = keys[i];
      }
    }
    keys.resize(kept);
  }
  // The merged order, item i of the list as i, key k of the batch as ~k;
  // nothing moves until it is complete, so a stop leaves the list whole.
  const QStringList& items = FList.FItems;
  const int count = FList.Count(), added = int(keys.size());
  // Complementing tells the two sources apart by sign, key 0 included, which becomes -1. A list of
  // b, d and batch keys a, c give -1, 0, -2, 1.
  std::vector<int> order;
  order.reserve(std::size_t(count) + keys.size());
  int i = 0, k = 0;
  while (i < count && k < added) {
    if (stop()) return Drop();
    const int c = compare(items.at(i), keys[k].Text());
    if (c < 0) {
      order.push_back(i++);
    } else if (c > 0 || rule == TDuplicates::Accept) {
      order.push_back(~k++);
    } else {
      // Only k moves on: the list item stays to be compared with the next key, which differs from
      // this one because repeats within the batch are already gone.
      repeat = std::min(repeat, keys[k++].Pos);
    }
  }
  while (i < count) order.push_back(i++);
  while (k < added) order.push_back(~k++);
  // Moved, not copied: a copy would touch each text's shared count.
  const int end = rule == TDuplicates::Error ? repeat : INT_MAX;  // read before the refusal
  QStringList merged;
  merged.reserve(qsizetype(order.size()));
  for (const int j : order) {
    if (j >= 0) merged.append(std::move(FList.FItems[j]));
    else if (keys[~j].Pos < end) merged.append(std::move(FBatch[keys[~j].Pos]));
  }
  FList.FItems = std::move(merged);
  FBatch.clear();
  while (FList.FCapacity < FList.Count()) FList.Grow();
  if (end != INT_MAX) {
    // Clears the batch and marks the load as ended before throwing, so the refused texts cannot be
    // merged later.
    Drop();
    throw DuplicateError();
  }
}

// Replaces the items with the lines of text. The list is cleared before reading, so a stop leaves
// the lines loaded so far, not the old items.
void TStrList::SetText(QStringView text) {
  TUpdateBracket bracket(*this);
  Clear();
  // An empty line break can separate nothing, and searching for it would match at every position
  // without moving on, so the whole text becomes one item.
  if (LineBreak.isEmpty()) {
    if (!text.isEmpty()) Add(text.toString());
    return;
  }
  TLoad load(*this);
  TStopPoll stop = LoadPoll(FSorted);
  if (LineBreak == u"\r\n") {
    // Line by line as TUtils::SplitLines cuts them, each added as it is cut.
    for (qsizetype start = 0; start < text.size() && !stop();) {
      const TPieceEnd line = TUtils::LineEnd(text, start);
      load.Add(text.sliced(start, line.end - start).toString());
      if (line.next < 0) break;
      start = line.next;
    }
    load.End();
    return;
  }
  // A break at the very end starts no further item, while two in a row give an empty one: with ;
  // as the break, a;;b; yields a, an empty item and b.
  qsizetype pos = 0;
  while (pos < text.size() && !stop()) {
    qsizetype end = text.indexOf(LineBreak, pos);
    if (end < 0) end = text.size();
    load.Add(text.mid(pos, end - pos).toString());
    pos = std::min(text.size(), end + LineBreak.size());
  }
  load.End();
}

namespace {
// The blanks of the delimited form when the delimiter is not strict: they
// end an unquoted item and are skipped around items. U+0000 is an ordinary
// character, so reading always moves on.
bool IsDelimitedBlank(QChar c) { return c.unicode() >= 1 && c.unicode() <= 32; }
}  // namespace

QString TStrList::DelimitedText(QChar delimiter, QChar quote, bool strict) const {
  // A single empty item would otherwise give an empty text, the same as an empty list. As a pair
  // of quotes, SetDelimitedText reads it back as one empty item.
  if (Count() == 1 && FItems.at(0).isEmpty()) return QString(2, quote);
  QString r;
  for (int i = 0; i < Count(); ++i) {
    const QString& s = FItems.at(i);
    bool needsQuote = false;
    for (QChar c : s) {
      if (c == quote || c == delimiter || (!strict && IsDelimitedBlank(c))) {
        needsQuote = true;
        break;
      }
    }
    if (needsQuote) {
      QString q = s;
      // Quotes inside a quoted item are doubled, which SetDelimitedText undoes. With comma and
      // double quote, the items a b and c"d are written as "a b","c""d" when not strict.
      q.replace(quote, QString(2, quote));
      r += quote + q + quote;
    } else {
      r += s;
    }
    if (i + 1 < Count()) r += delimiter;
  }
  return r;
}

// The inverse of DelimitedText. When not strict, blanks separate items as the delimiter does, so a
// b gives two items; when strict, they are part of the text. Like SetText, it clears the list
// first.
void TStrList::SetDelimitedText(QStringView text, QChar delimiter, QChar quote, bool strict) {
  TUpdateBracket bracket(*this);
  Clear();
  const qsizetype n = text.size();
  qsizetype p = 0;
  auto skipBlanks = [&] {
    if (!strict)
      while (p < n && IsDelimitedBlank(text[p])) ++p;
  };
  skipBlanks();
  TLoad load(*this);
  TStopPoll stop = LoadPoll(FSorted);
  while (p < n && !stop()) {
    QString s;
    if (text[p] == quote) {
      ++p;
      while (p < n) {
        if (text[p] == quote) {
          // Two quotes in a row stand for one quote in the item; a single one closes it. If the
          // closing quote never comes, the item runs to the end of the text.
          if (p + 1 < n && text[p + 1] == quote) {
            s += quote;
            p += 2;
            continue;
          }
          ++p;
          break;
        }
        s += text[p++];
      }
    } else {
      const qsizetype start = p;
      while (p < n && text[p] != delimiter && (strict || !IsDelimitedBlank(text[p]))) ++p;
      s = text.mid(start, p - start).toString();
    }
    load.Add(std::move(s));
    skipBlanks();
    if (p < n && text[p] == delimiter) {
      // The loop ends with the text, so the empty item after a closing delimiter has to be added
      // here: a, followed by nothing gives a and an empty item.
      if (p + 1 == n) load.Add(QString());
      ++p;
      skipBlanks();
    }
  }
  load.End();
}

// Returns nothing when a stop cuts the joining or the encoding short, so a caller never gets half
// a text.
std::optional<QByteArray> TStrList::SaveToBytes(TTextEncoding enc) const {
  QString text;
  if (!JoinItems(text, true)) return std::nullopt;
  QByteArray bytes = WriteBOM ? EncodingPreamble(enc) : QByteArray();
  if (!AppendEncodedUnlessStopped(bytes, text, enc)) return std::nullopt;
  return bytes;
}

void TStrList::LoadFromBytes(QByteArrayView bytes, TTextEncoding enc) {
  // A stop while the bytes are decoded leaves the list as it was.
  const std::optional<QString> text = DecodeTextSkippingPreambleUnlessStopped(bytes, enc);
  if (text) LoadText(*text, enc);
}

void TStrList::LoadText(QStringView text, TTextEncoding enc) {
  TUpdateBracket bracket(*this);
  // Remembered for strings_encoding$, which reports DefaultEncoding until a load has set this.
  Encoding = enc;
  SetText(text);
}

// Can shrink the number down to the count, but no further; a negative value is refused even for an
// empty list.
void TStrList::SetCapacity(int capacity) {
  if (capacity < Count())
    throw EBasicError(QStringLiteral("List capacity out of bounds (%1)").arg(capacity));
  FCapacity = capacity;
}

void TStrList::SetCaseSensitive(bool on) {
  if (on == FCaseSensitive) return;
  FCaseSensitive = on;
  if (FSorted) {
    // Sort returns at once on a list marked sorted, so the mark is taken off while the items are
    // put in the order of the new rule.
    FSorted = false;
    // A stopped sort leaves the order of the old rule, so the old rule stays.
    if (!Sort()) FCaseSensitive = !on;
    FSorted = true;
  }
}

// The mark is set only after a complete sort, because Find depends on the order; a stopped sort
// leaves the list unsorted. Turning it off keeps the present order, and duplicates already in the
// list are not removed.
void TStrList::SetSorted(bool on) {
  if (on == FSorted) return;
  if (on && !Sort()) return;
  FSorted = on;
}

// ---- TBasStringList ----

bool TBasStringList::CallbackExists(const QString& key) const {
  return FTarget.Engine && FTarget.Engine->UserFunctionExists(key);
}

void TBasStringList::FireEvent(const QString& key) {
  // A handler that edits the list fires the event again from within itself; the nesting limit ends
  // such a chain instead of letting it exhaust the stack.
  if (key.isEmpty() || FEventNesting >= kMaxEventDepth) return;
  TEventScope scope(this);  // the counter below outlives a free by the event
  ++FEventNesting;
  // Lowers the counter on an exception as well. Declared after scope, it is destroyed before it,
  // while the list is still held.
  struct TNesting {
    int& n;
    ~TNesting() { --n; }
  } nesting{FEventNesting};
  const TAsmData sender = TAsmData::Handle(Handle());
  FireDirectEvent(FTarget, this, key, std::span<const TAsmData>(&sender, 1), TEventReport{u"", true, true});
}

// Makes a plain list without events: its kind is kStringListKind, so the onchange and onchanging
// built-ins refuse it.
TStrList* NewRegisteredStrList(const QString& tag) {
  auto* l = RegisterHandle(new TStrList, kStringListKind);
  if (GarbageCollector) GarbageCollector->Add(l, tag);
  return l;
}

// ---- built-ins ----

namespace {

// Turns argument letters into words, the first # being the list and later ones plain handles. For
// #n$ the text ends in "string list, number, and text"; for two arguments it is "string list and
// number".
QString RequiresText(const char* name, std::u16string_view letters) {
  QStringList parts;
  for (std::size_t i = 0; i < letters.size(); ++i) {
    switch (letters[i]) {
      case u'#': parts.append(i == 0 ? QStringLiteral("string list") : QStringLiteral("handle")); break;
      case u'$': parts.append(QStringLiteral("text")); break;
      default: parts.append(QStringLiteral("number")); break;
    }
  }
  QString list = parts.join(QStringLiteral(", "));
  if (parts.size() == 2) list = parts[0] + QStringLiteral(" and ") + parts[1];
  else if (parts.size() > 2) list.insert(list.lastIndexOf(QStringLiteral(", ")) + 2, QStringLiteral("and "));
  return QString::fromUtf8(name) + QStringLiteral(" requires ") + list;
}

// Resolves the list of argument 1 after the argument-count check, and keeps
// it alive until the built-in returns even when one of its events frees it.
class TListCall {
public:
  // The arguments are checked in order: their number, a nil handle, then the kind. Later code may
  // therefore read as many arguments as letters has characters.
  TListCall(TArgs a, std::u16string_view letters, const char* name, const THandleKind& kind = kStringListKind)
      : FList(Resolve(a, letters, name, kind)), FScope(FList) {}
  TStrList* operator->() const { return FList; }
  TStrList& operator*() const { return *FList; }
  TStrList* get() const { return FList; }

private:
  static TStrList* Resolve(TArgs a, std::u16string_view letters, const char* name,
                           const THandleKind& kind) {
    if (a.size() < letters.size()) throw EBasicError(RequiresText(name, letters));
    if (!a[0].p) throw NamedError(name, QStringLiteral("Undefined or nil string list"));
    auto* l = ResolveHandle<TStrList>(a[0].p, kind);
    if (l) return l;
    // Compared by address, so the caller must pass the global kBasStringListKind itself. The
    // second lookup only picks a clearer message for a real list that has no events.
    if (&kind == &kBasStringListKind && ResolveStrList(a[0].p))
      throw NamedError(name, QStringLiteral("String list does not support events"));
    throw NamedError(name, QStringLiteral("Invalid string list object"));
  }
  // Must stay declared before FScope: members are set up in this order, and FScope takes the
  // resolved pointer.
  TStrList* FList;
  TEventScope FScope;
};

int CheckListIndex(const TStrList& l, double arg, const char* name) {
  const int index = TruncToInt32(arg);
  if (index < 0 || index >= l.Count())
    throw NamedError(name, QStringLiteral("Index out of bounds: %1 (count: %2)").arg(index).arg(l.Count()));
  return index;
}

bool Flag(double v) { return TruncToInt32(v) != 0; }
TAsmData Num(double v) { return TAsmData::Number(v); }
TAsmData Txt(const QString& s) { return TAsmData::Text(s); }
TAsmData One() { return TAsmData::Number(1); }

QChar CharArg(const QString& s, const char* name) {
  if (s.isEmpty()) throw NamedError(name, QStringLiteral("Empty string provided where character expected"));
  return s.at(0);
}

// StringsNew registers a list with the garbage collector under this tag and StringsFree builds the
// same tag from the handle, so both must use this function. Handle 7 gives BASIC_STRLIST_7.
QString StrListTag(THandle h) { return QStringLiteral("BASIC_STRLIST_") + QString::number(h); }

TAsmData StringsNew(TArgs) {
  auto* l = RegisterHandle(new TBasStringList(gTarget), kBasStringListKind);
  if (GarbageCollector) GarbageCollector->Add(l, StrListTag(l->Handle()));
  return TAsmData::Handle(l->Handle());
}

TAsmData StringsFree(TArgs a) {
  if (a.empty()) throw EBasicError(RequiresText("strings_free", u"#"));
  if (!a[0].p) throw EBasicError(QStringLiteral("strings_free: Undefined or nil string list"));
  if (GarbageCollector) GarbageCollector->Collect(StrListTag(a[0].p));
  return One();
}

// Settings
TAsmData SetFlagField(TArgs a, const char* name, bool TStrList::*field) {
  TListCall l(a, u"#n", name);
  (*l).*field = Flag(a[1].n);
  return One();
}
TAsmData GetFlagField(TArgs a, const char* name, bool TStrList::*field) {
  // The temporary TListCall lives to the end of the full expression, so the list is held until the
  // field has been read.
  return Num(TListCall(a, u"#", name).get()->*field ? 1 : 0);
}
TAsmData SetCharField(TArgs a, const char* name, QChar TStrList::*field) {
  TListCall l(a, u"#$", name);
  (*l).*field = CharArg(a[1].s, name);
  return One();
}
TAsmData GetCharField(TArgs a, const char* name, QChar TStrList::*field) {
  return Txt(TListCall(a, u"#", name).get()->*field);
}

TAsmData SetCapacity(TArgs a) {
  TListCall l(a, u"#n", "strings_capacity");
  l->SetCapacity(TruncToInt32(a[1].n));
  return One();
}
TAsmData GetCapacity(TArgs a) { return Num(TListCall(a, u"#", "strings_capacity")->Capacity()); }
TAsmData SetCaseSensitive(TArgs a) {
  TListCall l(a, u"#n", "strings_casesensitive");
  l->SetCaseSensitive(Flag(a[1].n));
  return One();
}
TAsmData GetCaseSensitive(TArgs a) { return Num(TListCall(a, u"#", "strings_casesensitive")->CaseSensitive()); }
TAsmData SetSorted(TArgs a) {
  TListCall l(a, u"#n", "strings_sorted");
  l->SetSorted(Flag(a[1].n));
  return One();
}
TAsmData GetSorted(TArgs a) { return Num(TListCall(a, u"#", "strings_sorted")->Sorted()); }
// Case is ignored, and a word other than accept or error selects ignore without an error. The rule
// affects later adds only; items already in the list stay.
TAsmData SetDuplicates(TArgs a) {
  TListCall l(a, u"#$", "strings_duplicates");
  const QString d = a[1].s.toLower();
  l->Duplicates = d == u"accept" ? TDuplicates::Accept
                  : d == u"error" ? TDuplicates::Error
                                  : TDuplicates::Ignore;
  return One();
}
TAsmData GetDuplicates(TArgs a) {
  switch (TListCall(a, u"#", "strings_duplicates$")->Duplicates) {
    case TDuplicates::Accept: return Txt(QStringLiteral("accept"));
    case TDuplicates::Error: return Txt(QStringLiteral("error"));
    default: return Txt(QStringLiteral("ignore"));
  }
}
TAsmData SetDelimiter(TArgs a) { return SetCharField(a, "strings_delimiter", &TStrList::Delimiter); }
TAsmData GetDelimiter(TArgs a) { return GetCharField(a, "strings_delimiter$", &TStrList::Delimiter); }
TAsmData SetQuoteChar(TArgs a) { return SetCharField(a, "strings_quotechar", &TStrList::QuoteChar); }
TAsmData GetQuoteChar(TArgs a) { return GetCharField(a, "strings_quotechar$", &TStrList::QuoteChar); }
TAsmData SetNameValueSeparator(TArgs a) {
  return SetCharField(a, "strings_namevalueseparator", &TStrList::NameValueSeparator);
}
TAsmData GetNameValueSeparator(TArgs a) {
  return GetCharField(a, "strings_namevalueseparator$", &TStrList::NameValueSeparator);
}
TAsmData SetStrictDelimiter(TArgs a) {
  return SetFlagField(a, "strings_strictdelimiter", &TStrList::StrictDelimiter);
}
TAsmData GetStrictDelimiter(TArgs a) {
  return GetFlagField(a, "strings_strictdelimiter", &TStrList::StrictDelimiter);
}
TAsmData SetLineBreak(TArgs a) {
  TListCall l(a, u"#$", "strings_linebreak");
  l->LineBreak = a[1].s;
  return One();
}
TAsmData GetLineBreak(TArgs a) { return Txt(TListCall(a, u"#", "strings_linebreak$")->LineBreak); }
TAsmData SetTrailingLineBreak(TArgs a) {
  return SetFlagField(a, "strings_trailinglinebreak", &TStrList::TrailingLineBreak);
}
TAsmData GetTrailingLineBreak(TArgs a) {
  return GetFlagField(a, "strings_trailinglinebreak", &TStrList::TrailingLineBreak);
}
TAsmData SetWriteBOM(TArgs a) { return SetFlagField(a, "strings_writebom", &TStrList::WriteBOM); }
TAsmData GetWriteBOM(TArgs a) { return GetFlagField(a, "strings_writebom", &TStrList::WriteBOM); }
TAsmData SetDefaultEncoding(TArgs a) {
  TListCall l(a, u"#$", "strings_defaultencoding");
  l->DefaultEncoding = EncodingFromName(a[1].s);
  return One();
}
TAsmData GetDefaultEncoding(TArgs a) {
  return Txt(EncodingToName(TListCall(a, u"#", "strings_defaultencoding$")->DefaultEncoding));
}
TAsmData GetEncoding(TArgs a) {
  TListCall l(a, u"#", "strings_encoding$");
  // The encoding of the last load if there was one, otherwise the default one.
  return Txt(EncodingToName(l->Encoding.value_or(l->DefaultEncoding)));
}

// Text forms
TAsmData SetText(TArgs a) {
  TListCall l(a, u"#$", "strings_text");
  l->SetText(a[1].s);
  return One();
}
TAsmData GetText(TArgs a) { return Txt(TListCall(a, u"#", "strings_text$")->Text()); }
// Comma text has fixed rules, whatever Delimiter, QuoteChar and StrictDelimiter are set to;
// strings_delimitedtext uses those settings instead.
TAsmData SetCommaText(TArgs a) {
  TListCall l(a, u"#$", "strings_commatext");
  l->SetDelimitedText(a[1].s, u',', u'"', false);
  return One();
}
TAsmData GetCommaText(TArgs a) {
  return Txt(TListCall(a, u"#", "strings_commatext$")->DelimitedText(u',', u'"', false));
}
TAsmData SetDelimitedText(TArgs a) {
  TListCall l(a, u"#$", "strings_delimitedtext");
  l->SetDelimitedText(a[1].s, l->Delimiter, l->QuoteChar, l->StrictDelimiter);
  return One();
}
TAsmData GetDelimitedText(TArgs a) {
  TListCall l(a, u"#", "strings_delimitedtext$");
  return Txt(l->DelimitedText(l->Delimiter, l->QuoteChar, l->StrictDelimiter));
}

// Items
TAsmData Count(TArgs a) { return Num(TListCall(a, u"#", "strings_count")->Count()); }
TAsmData PutItem(TArgs a) {
  TListCall l(a, u"#n$", "strings_strings");
  l->Put(CheckListIndex(*l, a[1].n, "strings_strings"), a[2].s);
  return One();
}
TAsmData GetItem(TArgs a) {
  TListCall l(a, u"#n", "strings_strings$");
  return Txt(l->At(CheckListIndex(*l, a[1].n, "strings_strings$")));
}
// Returns the index of the item, which in a sorted list need not be the last one, whereas
// AppendItem returns the new count.
TAsmData AddItem(TArgs a) {
  TListCall l(a, u"#$", "strings_add");
  return Num(l->Add(a[1].s));
}
TAsmData AppendItem(TArgs a) {
  TListCall l(a, u"#$", "strings_append");
  l->Add(a[1].s);
  return Num(l->Count());
}
TAsmData InsertItem(TArgs a) {
  TListCall l(a, u"#n$", "strings_insert");
  const int index = TruncToInt32(a[1].n);
  // The count itself is a valid index here and means appending, so CheckListIndex, which refuses
  // it, cannot be used.
  if (index < 0 || index > l->Count())
    throw EBasicError(QStringLiteral("strings_insert: Index out of bounds: %1 (valid: 0..%2)")
                          .arg(index)
                          .arg(l->Count()));
  l->Insert(index, a[2].s);
  return Num(l->Count());
}
TAsmData DeleteItem(TArgs a) {
  TListCall l(a, u"#n", "strings_delete");
  l->Delete(CheckListIndex(*l, a[1].n, "strings_delete"));
  return Num(l->Count());
}
TAsmData ClearItems(TArgs a) {
  TListCall(a, u"#", "strings_clear")->Clear();
  return One();
}
TAsmData Exchange(TArgs a) {
  TListCall l(a, u"#nn", "strings_exchange");
  const int i = CheckListIndex(*l, a[1].n, "strings_exchange (index1)");
  const int j = CheckListIndex(*l, a[2].n, "strings_exchange (index2)");
  l->Exchange(i, j);
  return One();
}
TAsmData MoveItem(TArgs a) {
  TListCall l(a, u"#nn", "strings_move");
  const int i = CheckListIndex(*l, a[1].n, "strings_move (current index)");
  const int j = CheckListIndex(*l, a[2].n, "strings_move (new index)");
  l->Move(i, j);
  return One();
}
TAsmData SortItems(TArgs a) {
  TListCall(a, u"#", "strings_sort")->Sort();
  return One();
}
// The bracket stays open after the built-in returns, until the script makes the matching
// strings_endupdate call.
TAsmData BeginUpdate(TArgs a) {
  TListCall(a, u"#", "strings_beginupdate")->BeginUpdate();
  return One();
}
TAsmData EndUpdate(TArgs a) {
  TListCall(a, u"#", "strings_endupdate")->EndUpdate();
  return One();
}

// Names and values
TAsmData SetValues(TArgs a) {
  TListCall l(a, u"#$$", "strings_values");
  l->SetValue(a[1].s, a[2].s);
  return One();
}
TAsmData GetValues(TArgs a) { return Txt(TListCall(a, u"#$", "strings_values$")->Value(a[1].s)); }
TAsmData SetValueFromIndex(TArgs a) {
  TListCall l(a, u"#n$", "strings_valuefromindex");
  l->SetValueAt(CheckListIndex(*l, a[1].n, "strings_valuefromindex"), a[2].s);
  return One();
}
TAsmData GetValueFromIndex(TArgs a) {
  TListCall l(a, u"#n", "strings_valuefromindex$");
  return Txt(l->ValueAt(CheckListIndex(*l, a[1].n, "strings_valuefromindex$")));
}
TAsmData GetNames(TArgs a) {
  TListCall l(a, u"#n", "strings_names$");
  return Txt(l->NameAt(CheckListIndex(*l, a[1].n, "strings_names$")));
}
TAsmData GetKeyNames(TArgs a) {
  TListCall l(a, u"#n", "strings_keynames$");
  return Txt(l->KeyNameAt(CheckListIndex(*l, a[1].n, "strings_keynames$")));
}
TAsmData IndexOfName(TArgs a) { return Num(TListCall(a, u"#$", "strings_indexofname")->IndexOfName(a[1].s)); }

// Search and comparison
TAsmData IndexOf(TArgs a) { return Num(TListCall(a, u"#$", "strings_indexof")->IndexOf(a[1].s)); }
// Goes straight to the binary search without looking at Sorted(), so the result is meaningful only
// for items in order. IndexOf chooses the search that suits the list.
TAsmData FindItem(TArgs a) {
  int index = 0;
  return Num(TListCall(a, u"#$", "strings_find")->Find(a[1].s, index) ? index : -1);
}
// Compares the items in order and character by character, so the case setting plays no part,
// unlike in strings_indexof. A nil second handle gives 0, but a handle that is not a string list
// is an error.
TAsmData Equals(TArgs a) {
  TListCall l(a, u"##", "strings_equals");
  if (!a[1].p) return Num(0);
  const TStrList* other = ResolveStrList(a[1].p);
  if (!other) throw NamedError("strings_equals", QStringLiteral("Invalid string list object"));
  return Num(l->Items() == other->Items() ? 1 : 0);
}

// Files and streams
int LoadFile(TStrList& l, const QString& basicPath, TTextEncoding enc) {
  const QString path = NativePath(basicPath);
  QString text;
  if (const int err = ReadTextFile(path, enc, text)) throw EBasicError(FileOpenErrorText(path, err));
  l.LoadText(text, enc);
  return l.Count();
}
int SaveFile(TStrList& l, const QString& basicPath, TTextEncoding enc) {
  const QString path = NativePath(basicPath);
  const std::optional<QByteArray> bytes = l.SaveToBytes(enc);
  // A stop fails the save as it fails the write.
  if (const int err = bytes ? SaveWholeFile(path, *bytes) : EINTR)
    throw EBasicError(FileCreateErrorText(path, err));
  return l.Count();
}
TAsmData LoadFromFile(TArgs a) {
  TListCall l(a, u"#$$", "strings_loadfromfile");
  return Num(LoadFile(*l, a[1].s, EncodingFromName(a[2].s)));
}
TAsmData SaveToFile(TArgs a) {
  TListCall l(a, u"#$$", "strings_savetofile");
  return Num(SaveFile(*l, a[1].s, EncodingFromName(a[2].s)));
}
TAsmData Load(TArgs a) {
  TListCall l(a, u"#$", "strings_load");
  return Num(LoadFile(*l, a[1].s, TTextEncoding::Utf8));
}
TAsmData Save(TArgs a) {
  TListCall l(a, u"#$", "strings_save");
  return Num(SaveFile(*l, a[1].s, TTextEncoding::Utf8));
}
// Reads argument 2 without a check of its own, so it must come after TListCall has confirmed the
// argument count.
TBasMemoryStream* StreamArg(TArgs a, const char* name) {
  TBasMemoryStream* s = ResolveMemoryStream(a[1].p);
  if (!s) throw NamedError(name, QStringLiteral("Invalid stream"));
  return s;
}
TAsmData LoadFromStream(TArgs a) {
  TListCall l(a, u"##$", "strings_loadfromstream");
  TBasMemoryStream* s = StreamArg(a, "strings_loadfromstream");
  l->LoadFromBytes(s->ReadToEnd(), EncodingFromName(a[2].s));
  return Num(l->Count());
}
TAsmData SaveToStream(TArgs a) {
  TListCall l(a, u"##$", "strings_savetostream");
  TBasMemoryStream* s = StreamArg(a, "strings_savetostream");
  // Nothing is written after a stop.
  if (const std::optional<QByteArray> bytes = l->SaveToBytes(EncodingFromName(a[2].s))) s->Write(*bytes);
  return Num(l->Count());
}

// Events
bool ValidIdentifier(const QString& s) {
  if (s.isEmpty() || !(s[0].isLetter() || s[0] == u'_')) return false;
  for (QChar c : s)
    if (!c.isLetter() && !c.isDigit() && c != u'_') return false;
  return true;
}
// A blank name gives an empty key, which FireEvent takes as no handler. Otherwise the key has the
// form used in kBuiltins: mychange becomes mychange#@#, a function that is passed one handle, the
// list.
QString EventKeyArg(const QString& raw, const char* name) {
  const QStringView t = TUtils::TrimBlanks(raw);
  if (t.isEmpty()) return QString();
  if (!ValidIdentifier(t.toString()))
    throw NamedError(name, QStringLiteral("Invalid callback function name: ") + t.toString());
  return LowerName(t) + QStringLiteral("#@#");
}
// The cast holds only because the callers resolve their list with kBasStringListKind; a TListCall
// with the default kind may hold a plain TStrList.
TBasStringList& EventList(const TListCall& l) { return static_cast<TBasStringList&>(*l); }
TAsmData SetOnChange(TArgs a) {
  TListCall l(a, u"#$", "strings_onchange", kBasStringListKind);
  EventList(l).SetEvtOnChange(EventKeyArg(a[1].s, "strings_onchange"));
  return One();
}
TAsmData GetOnChange(TArgs a) {
  TListCall l(a, u"#", "strings_onchange$", kBasStringListKind);
  return Txt(EventList(l).EvtOnChange());
}
TAsmData SetOnChanging(TArgs a) {
  TListCall l(a, u"#$", "strings_onchanging", kBasStringListKind);
  EventList(l).SetEvtOnChanging(EventKeyArg(a[1].s, "strings_onchanging"));
  return One();
}
TAsmData GetOnChanging(TArgs a) {
  TListCall l(a, u"#", "strings_onchanging$", kBasStringListKind);
  return Txt(EventList(l).EvtOnChanging());
}

// Each key is the name, with $ for a text result or # for a handle, then @ and one letter per
// argument: # handle, n number, $ text. Setter and getter can so share a name: strings_sorted@#n
// sets, strings_sorted@# reads. The letters must match those the function gives to TListCall.
constexpr TBuiltin kBuiltins[] = {
    {"strings#@", StringsNew},
    {"strings_free@#", StringsFree},
    {"strings_capacity@#n", SetCapacity},
    {"strings_capacity@#", GetCapacity},
    {"strings_casesensitive@#n", SetCaseSensitive},
    {"strings_casesensitive@#", GetCaseSensitive},
    {"strings_sorted@#n", SetSorted},
    {"strings_sorted@#", GetSorted},
    {"strings_duplicates@#$", SetDuplicates},
    {"strings_duplicates$@#", GetDuplicates},
    {"strings_delimiter@#$", SetDelimiter},
    {"strings_delimiter$@#", GetDelimiter},
    {"strings_quotechar@#$", SetQuoteChar},
    {"strings_quotechar$@#", GetQuoteChar},
    {"strings_namevalueseparator@#$", SetNameValueSeparator},
    {"strings_namevalueseparator$@#", GetNameValueSeparator},
    {"strings_strictdelimiter@#n", SetStrictDelimiter},
    {"strings_strictdelimiter@#", GetStrictDelimiter},
    {"strings_linebreak@#$", SetLineBreak},
    {"strings_linebreak$@#", GetLineBreak},
    {"strings_trailinglinebreak@#n", SetTrailingLineBreak},
    {"strings_trailinglinebreak@#", GetTrailingLineBreak},
    {"strings_writebom@#n", SetWriteBOM},
    {"strings_writebom@#", GetWriteBOM},
    {"strings_defaultencoding@#$", SetDefaultEncoding},
    {"strings_defaultencoding$@#", GetDefaultEncoding},
    {"strings_encoding$@#", GetEncoding},
    {"strings_text@#$", SetText},
    {"strings_text$@#", GetText},
    {"strings_commatext@#$", SetCommaText},
    {"strings_commatext$@#", GetCommaText},
    {"strings_delimitedtext@#$", SetDelimitedText},
    {"strings_delimitedtext$@#", GetDelimitedText},
    {"strings_count@#", Count},
    {"strings_strings@#n$", PutItem},
    {"strings_strings$@#n", GetItem},
    {"strings_add@#$", AddItem},
    {"strings_append@#$", AppendItem},
    {"strings_insert@#n$", InsertItem},
    {"strings_delete@#n", DeleteItem},
    {"strings_clear@#", ClearItems},
    {"strings_exchange@#nn", Exchange},
    {"strings_move@#nn", MoveItem},
    {"strings_sort@#", SortItems},
    {"strings_beginupdate@#", BeginUpdate},
    {"strings_endupdate@#", EndUpdate},
    {"strings_values@#$$", SetValues},
    {"strings_values$@#$", GetValues},
    {"strings_valuefromindex@#n$", SetValueFromIndex},
    {"strings_valuefromindex$@#n", GetValueFromIndex},
    {"strings_names$@#n", GetNames},
    {"strings_keynames$@#n", GetKeyNames},
    {"strings_indexofname@#$", IndexOfName},
    {"strings_indexof@#$", IndexOf},
    {"strings_find@#$", FindItem},
    {"strings_equals@##", Equals},
    {"strings_loadfromfile@#$$", LoadFromFile},
    {"strings_savetofile@#$$", SaveToFile},
    {"strings_load@#$", Load},
    {"strings_save@#$", Save},
    {"strings_loadfromstream@##$", LoadFromStream},
    {"strings_savetostream@##$", SaveToStream},
    {"strings_onchange@#$", SetOnChange},
    {"strings_onchange$@#", GetOnChange},
    {"strings_onchanging@#$", SetOnChanging},
    {"strings_onchanging$@#", GetOnChanging},
};

}  // namespace

void RegisterStrListLib(TFunctionTable& table, TBasicEngine* engine, TLineList* console) {
  // Read by StringsNew when it makes a list, so lists made from now on send their events to this
  // engine and console.
  gTarget = TEventTarget{engine, console};
  RegisterBuiltins(table, kBuiltins);
}
