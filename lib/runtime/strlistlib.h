#pragma once
// String lists: ordered texts with sorting, duplicate handling, name=value
// items, delimited and line-broken text forms, loading and saving with a
// text encoding. TStrList is the plain list (also what the regular-expression
// built-ins return); TBasStringList, made by strings#@, adds the change
// events that call BASIC back.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>

#include "core/eventbridge.h"
#include "core/handles.h"
#include "core/interrupt.h"
#include "core/textencoding.h"
#include "core/value.h"

class TBasicEngine;
class TLineList;

extern const THandleKind kStringListKind;     // any string list
extern const THandleKind kBasStringListKind;  // lists made by strings#@

enum class TDuplicates : std::uint8_t { Ignore, Accept, Error };

class TStrList : public THandleObject {
public:
  QString ClassName() const override { return QStringLiteral("TStringList"); }

  int Count() const { return int(FItems.size()); }
  const QString& At(int i) const { return FItems.at(i); }
  const QStringList& Items() const { return FItems; }

  // Failures raise EBasicError with the list's own messages.
  int Add(const QString& s);  // sorted place in a sorted list; the index
  void Insert(int index, const QString& s);
  void Put(int index, const QString& s);
  void Delete(int index);
  void Clear();
  void Exchange(int a, int b);
  void Move(int from, int to);
  // A run's stop can cut the long steps short: a sort (Sort, Assign to a
  // sorted list, SetSorted, SetCaseSensitive) then leaves the list and its
  // settings as they were; a load (SetText, SetDelimitedText) keeps the
  // items of the first lines read that it had placed, each placed as Add
  // places it.
  bool Sort();  // false when a stop cut it short
  void Assign(const QStringList& items);  // replaces all items in one change
  void BeginUpdate();
  void EndUpdate();

  int IndexOf(const QString& s) const;
  bool Find(const QString& s, int& index) const;  // binary search
  int IndexOfName(const QString& name) const;
  QString NameAt(int i) const;       // empty without a separator
  QString KeyNameAt(int i) const;    // whole item without a separator
  QString ValueAt(int i) const;      // empty without a separator
  QString Value(const QString& name) const;
  void SetValue(const QString& name, const QString& value);
  void SetValueAt(int i, const QString& value);

  QString Text() const;
  void SetText(QStringView text);
  QString DelimitedText(QChar delimiter, QChar quote, bool strict) const;
  void SetDelimitedText(QStringView text, QChar delimiter, QChar quote, bool strict);

  // Bytes of the line text form, with the byte-order mark when WriteBOM;
  // nothing when a run's stop cut a long one short.
  std::optional<QByteArray> SaveToBytes(TTextEncoding enc) const;
  // A stop while the bytes are decoded leaves the list as it was; one while
  // they are split keeps the lines made so far.
  void LoadFromBytes(QByteArrayView bytes, TTextEncoding enc);
  // The lines of a text read in `enc`, which becomes the list's Encoding.
  void LoadText(QStringView text, TTextEncoding enc);

  int Capacity() const { return FCapacity; }
  void SetCapacity(int capacity);
  bool CaseSensitive() const { return FCaseSensitive; }
  void SetCaseSensitive(bool on);
  bool Sorted() const { return FSorted; }
  void SetSorted(bool on);

  TDuplicates Duplicates = TDuplicates::Ignore;
  QChar Delimiter = u',';
  QChar QuoteChar = u'"';
  QChar NameValueSeparator = u'=';
  bool StrictDelimiter = false;
  QString LineBreak = QStringLiteral("\r\n");
  bool TrailingLineBreak = true;
  bool WriteBOM = true;
  TTextEncoding DefaultEncoding = TTextEncoding::Ansi;
  std::optional<TTextEncoding> Encoding;  // of the last load

protected:
  // Change notifications; sent only outside update brackets.
  virtual void Changing() {}
  virtual void Changed() {}

private:
  int Compare(QStringView a, QStringView b) const;
  void NotifyChanging() { if (FUpdateCount == 0) Changing(); }
  void NotifyChanged() { if (FUpdateCount == 0) Changed(); }
  void InsertItem(int index, const QString& s);
  void Grow();
  bool SortItems(QStringList& items) const;  // false when stopped, `items` untouched
  class TLoad;  // the adds of a load
  // The line text form, into an empty r; false when stoppable and the run
  // is being stopped.
  bool JoinItems(QString& r, bool stoppable) const;

  QStringList FItems;
  int FCapacity = 0;
  int FUpdateCount = 0;
  bool FCaseSensitive = false;
  bool FSorted = false;
};

class TBasStringList final : public TStrList {
public:
  explicit TBasStringList(TEventTarget target) : FTarget(target) {}
  QString ClassName() const override { return QStringLiteral("TBasStringList"); }

  const QString& EvtOnChange() const { return FOnChangeFunc; }
  const QString& EvtOnChanging() const { return FOnChangingFunc; }
  void SetEvtOnChange(const QString& key) { FOnChangeFunc = key; }
  void SetEvtOnChanging(const QString& key) { FOnChangingFunc = key; }
  bool CallbackExists(const QString& key) const;

  // Events of one list nested deeper than this are dropped.
  static constexpr int kMaxEventDepth = 4;

protected:
  void Changing() override { FireEvent(FOnChangingFunc); }
  void Changed() override { FireEvent(FOnChangeFunc); }

private:
  void FireEvent(const QString& key);
  QString FOnChangeFunc;
  QString FOnChangingFunc;
  TEventTarget FTarget;  // the engine and console line list of its rebuild
  int FEventNesting = 0;
};

// Makes a plain list registered under `tag` (when a registry exists).
TStrList* NewRegisteredStrList(const QString& tag);
// The string list a handle names, any kind; nullptr otherwise.
inline TStrList* ResolveStrList(THandle h) { return ResolveHandle<TStrList>(h, kStringListKind); }

void RegisterStrListLib(TFunctionTable& table, TBasicEngine* engine, TLineList* console);
