#pragma once
// The console's line list: program output, host messages and the error
// lines of event functions. The console control watches it through
// OnChanged and repaints lazily.

#include <QString>
#include <QStringList>
#include <QStringView>
#include <functional>

class TLineList {
public:
  int Count() const { return int(FLines.size()); }
  const QString& At(int i) const { return FLines.at(i); }
  const QStringList& Lines() const { return FLines; }

  void Add(const QString& line) { FLines.append(line); Changed(); }
  // Continues the last line, or starts a new one when there is none or the
  // last line is closed. A view is copied once, into the line.
  void AppendToLast(const QString& text) { Continue(text); }
  void AppendToLast(QStringView text) { Continue(text); }
  void SetLast(const QString& text) {
    if (FLines.isEmpty()) FLines.append(text); else FLines.last() = text;
    ++FRewrites;
    Changed();
  }
  void Clear() { FLines.clear(); ++FRewrites; Changed(); }
  // Changes that were not additions at the end (SetLast, Clear), counted:
  // a watcher that follows appends learns when to look again.
  quint64 Rewrites() const { return FRewrites; }
  // The last line is finished: text that would continue it starts a new line
  // (the host's own lines are not continued by program output). Any change
  // of the list reopens the end.
  void CloseLast() { FLastClosed = !FLines.isEmpty(); }
  bool LastClosed() const { return FLastClosed; }
  QString Text() const { return FLines.join(QLatin1Char('\n')); }

  // Called after every change; keep it cheap. Between BeginBatch and
  // EndBatch (nested or not) it is called once, at the last EndBatch, when
  // anything changed.
  std::function<void()> OnChanged;
  void BeginBatch() { ++FBatch; }
  void EndBatch() {
    if (--FBatch > 0 || !FBatchChanged) return;
    FBatchChanged = false;
    if (OnChanged) OnChanged();
  }

private:
  static const QString& Own(const QString& text) { return text; }
  static QString Own(QStringView text) { return text.toString(); }
  template <class TText>
  void Continue(const TText& text) {
    if (FLastClosed && text.isEmpty()) return;  // nothing to start a line with
    if (FLines.isEmpty() || FLastClosed) FLines.append(Own(text));
    else FLines.last().append(text);
    Changed();
  }
  void Changed() {
    FLastClosed = false;
    if (FBatch > 0) FBatchChanged = true;
    else if (OnChanged) OnChanged();
  }
  QStringList FLines;
  bool FLastClosed = false;
  quint64 FRewrites = 0;
  int FBatch = 0;
  bool FBatchChanged = false;
};

// A batch of a line list's changes for a scope.
class TLineBatch {
public:
  explicit TLineBatch(TLineList& list) : FList(list) { FList.BeginBatch(); }
  ~TLineBatch() { FList.EndBatch(); }
  TLineBatch(const TLineBatch&) = delete;
  TLineBatch& operator=(const TLineBatch&) = delete;

private:
  TLineList& FList;
};
