#pragma once
// The console's line list: program output, host messages and the error
// lines of event functions. The console control watches it through
// OnChanged and repaints lazily.

#include <QString>
#include <QStringList>
#include <functional>

class TLineList {
public:
  int Count() const { return int(FLines.size()); }
  const QString& At(int i) const { return FLines.at(i); }
  const QStringList& Lines() const { return FLines; }

  void Add(const QString& line) { FLines.append(line); Changed(); }
  void AppendToLast(const QString& text) {
    if (FLines.isEmpty()) FLines.append(text); else FLines.last() += text;
    Changed();
  }
  void SetLast(const QString& text) {
    if (FLines.isEmpty()) FLines.append(text); else FLines.last() = text;
    Changed();
  }
  void Clear() { FLines.clear(); Changed(); }
  QString Text() const { return FLines.join(QLatin1Char('\n')); }

  // Called after every change; keep it cheap.
  std::function<void()> OnChanged;

private:
  void Changed() { if (OnChanged) OnChanged(); }
  QStringList FLines;
};
