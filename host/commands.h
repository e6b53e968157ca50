#pragma once
// The command line's history and the splitting of a direct command; the
// commands themselves are TfrmMain's (commands.cpp).

#include <QString>
#include <QStringList>
#include <optional>

class TCommandHistory {
public:
  static constexpr int kMaxEntries = 100;
  // Appends unless equal to the newest entry; drops the oldest beyond 100.
  void Add(const QString& text);
  // Moves by delta (-1 older, +1 newer). The text the command line should
  // show (empty past the newest entry), or nothing when the history is empty.
  std::optional<QString> Navigate(int delta);
  int Index() const { return FIndex; }
  const QStringList& Entries() const { return FEntries; }

private:
  QStringList FEntries;
  int FIndex = -1;
};

struct TDirectCommand {
  QString Word;      // upper case (A-Z only)
  QString Argument;  // trimmed, letter case as typed
};
// Splits at the first space; the word is upper-cased independently of the
// locale.
TDirectCommand SplitDirectCommand(const QString& line);
