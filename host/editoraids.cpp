/*
 * Reshapes BASIC program text and searches it, holding nothing that changes between calls.
 * Re-indenting passes each line through the keyword pass, then asks for its block effect at the
 * level reached so far. The search routines take and return 1-based positions while QString
 * indexes from 0, so they convert between the two.
 */
#include "host/editoraids.h"

#include <QSet>

#include "core/names.h"

namespace {

bool IsLetter(QChar c) {
  const char16_t u = c.unicode();
  return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
}
bool IsDigit(QChar c) { return c.unicode() >= '0' && c.unicode() <= '9'; }

// Text before the first space, and the trimmed text after it up to its own
// first space, both upper-cased (ASCII).
void FirstWords(const QString& t, QString& first, QString& second) {
  const qsizetype sp = t.indexOf(QLatin1Char(' '));
  if (sp < 0) {
    first = UpperName(t);
    second.clear();
    return;
  }
  first = UpperName(QStringView(t).left(sp));
  const QStringView rest = QStringView(t).mid(sp + 1).trimmed();
  const qsizetype sp2 = rest.indexOf(QLatin1Char(' '));
  second = UpperName(sp2 < 0 ? rest : rest.left(sp2));
}

bool OneOf(const QString& w, std::initializer_list<const char*> words) {
  for (const char* x : words)
    if (w == QLatin1String(x)) return true;
  return false;
}

}  // namespace

bool IsBasicKeyword(QStringView word) {
  static const QSet<QString> words = {
      "IF",       "DO",       "ON",        "OR",         "TO",          "AND",
      "END",      "MOD",      "REM",       "CLS",        "LET",         "FOR",
      "NOT",      "DATA",     "CALL",      "CASE",       "READ",        "ELSE",
      "WEND",     "THEN",     "DUMP",      "GOTO",       "LOOP",        "NULL",
      "STEP",     "NEXT",     "TRUE",      "BREAK",      "ENDIF",       "LOCAL",
      "FALSE",    "TRACE",    "WATCH",     "WHILE",      "GOSUB",       "UNTIL",
      "PRINT",    "INPUT",    "ENDFOR",    "SELECT",     "REPEAT",      "ASSERT",
      "RETURN",   "TRACEON",  "UNWATCH",   "RESTORE",    "PRINTLN",     "TRACEOFF",
      "ENDWHILE", "CONTINUE", "FUNCTION",  "ENDSELECT",  "BREAKPOINT",  "REFRESHRATE",
      "ENDFUNCTION"};
  return words.contains(UpperName(word));
}

// Walks the line once, copying strings and comment text untouched. Letters, digits and underscores
// form one word, so print1 stays as typed, but 10print becomes 10PRINT because a digit cannot
// start a word.
QString NormalizeKeywords(const QString& line) {
  QString out;
  out.reserve(line.size());
  const qsizetype n = line.size();
  qsizetype i = 0;
  while (i < n) {
    const QChar c = line.at(i);
    if (c == QLatin1Char('\'')) {
      out += QStringView(line).mid(i);
      break;
    }
    // A bare rem at the end of the line fails this test and gets its upper case from the keyword
    // branch below. Words are consumed whole, so the rem inside theorem is not tested.
    if (n - i >= 3 && UpperName(QStringView(line).mid(i, 4)) == QLatin1String("REM ")) {
      out += QLatin1String("REM") + QStringView(line).mid(i + 3);
      break;
    }
    if (c == QLatin1Char('"')) {
      const qsizetype close = line.indexOf(QLatin1Char('"'), i + 1);
      const qsizetype end = close < 0 ? n : close + 1;
      out += QStringView(line).mid(i, end - i);
      i = end;
      continue;
    }
    if (IsLetter(c) || c == QLatin1Char('_')) {
      qsizetype j = i;
      while (j < n && (IsLetter(line.at(j)) || IsDigit(line.at(j)) || line.at(j) == QLatin1Char('_')))
        ++j;
      const QStringView word = QStringView(line).mid(i, j - i);
      if (IsBasicKeyword(word))
        out += UpperName(word);
      else
        out += word;
      i = j;
      continue;
    }
    out += c;
    ++i;
  }
  return out;
}

TBlockEffect BlockEffect(const QString& t, int level) {
  TBlockEffect e;
  QString first, second;
  FirstWords(t, first, second);
  // A lone END closes a block only when one is open; at level 0 it leaves the indent alone.
  e.Closes = OneOf(first, {"LOOP", "NEXT", "WEND", "ENDWHILE", "ENDFOR", "ENDIF", "ENDFUNCTION",
                           "ENDSELECT", "UNTIL"}) ||
             (first == QLatin1String("END") &&
              (OneOf(second, {"FUNCTION", "IF", "WHILE", "FOR", "SELECT"}) ||
               (second.isEmpty() && level > 0)));
  e.Continues = OneOf(first, {"ELSE", "CASE"});
  bool opens = OneOf(first, {"FOR", "DO", "WHILE", "SELECT", "REPEAT", "FUNCTION"});
  // IF A THEN opens a block, also with an apostrophe comment behind it, while IF A THEN PRINT B is
  // complete on its line. The 5 below skips the space and THEN.
  if (!opens && first == QLatin1String("IF")) {
    const QString upper = UpperName(t);
    const qsizetype then = upper.indexOf(QLatin1String(" THEN"));
    if (then >= 0) {
      const QStringView after = QStringView(t).mid(then + 5).trimmed();
      opens = after.isEmpty() || after.front() == QLatin1Char('\'');
    }
  }
  e.Opens = opens || e.Continues;
  return e;
}

// Rewrites the lines in place and leaves blank ones as they are. FOR, PRINT, NEXT come out with 0,
// 2 and 0 spaces.
void IndentProgram(QStringList& lines) {
  int level = 0;
  for (QString& line : lines) {
    const QString t = NormalizeKeywords(line.trimmed()).trimmed();
    if (t.isEmpty()) continue;
    if (t.front() == QLatin1Char('\'')) {
      line = QString(2 * level, QLatin1Char(' ')) + t;
      continue;
    }
    const TBlockEffect e = BlockEffect(t, level);
    // ELSE steps out before it is written and back in afterwards, so it lines up with its IF. The
    // test against 0 keeps a surplus NEXT from making the space count negative.
    if ((e.Closes || e.Continues) && level > 0) --level;
    line = QString(2 * level, QLatin1Char(' ')) + t;
    if (e.Opens) ++level;
  }
}

QStringList NonBlankLines(QStringView text) {
  QStringList lines;
  const qsizetype n = text.size();
  qsizetype start = 0;
  auto take = [&](qsizetype end) {
    const QStringView piece = text.mid(start, end - start);
    if (!piece.trimmed().isEmpty()) lines.append(piece.toString());
  };
  for (qsizetype i = 0; i < n; ++i) {
    const QChar c = text.at(i);
    if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
      take(i);
      // Skips the LF of a CR LF pair so that start lands behind both.
      if (c == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n')) ++i;
      start = i + 1;
    }
  }
  if (start < n) take(n);
  return lines;
}

int LineCountOf(QStringView text) { return int(text.count(QLatin1Char('\n'))) + 1; }

// Finds aa twice in aaa, where ReplaceAllMatches replaces it once.
int CountMatches(const QString& pattern, const QString& text) {
  if (pattern.isEmpty()) return 0;
  int count = 0;
  qsizetype from = 0;
  while ((from = text.indexOf(pattern, from, Qt::CaseInsensitive)) >= 0) {
    ++count;
    ++from;  // overlapping matches count
  }
  return count;
}

// The 1-based lastPos serves as a 0-based start index, which is one character past the start of
// the last match. With lastPos 0 the search begins at the top.
int FindNextMatch(const QString& pattern, const QString& text, int lastPos) {
  if (pattern.isEmpty()) return 0;
  qsizetype at = text.indexOf(pattern, std::max(0, lastPos), Qt::CaseInsensitive);
  if (at < 0) at = text.indexOf(pattern, 0, Qt::CaseInsensitive);
  return at < 0 ? 0 : int(at) + 1;
}

// For ab in "ab ab" with lastPos 4, limit is 3 and lastStart is 1, so the match at index 0 is
// found and 1 returned.
int FindPreviousMatch(const QString& pattern, const QString& text, int lastPos) {
  if (pattern.isEmpty()) return 0;
  const qsizetype limit = lastPos >= 2 ? lastPos - 1 : text.size();  // last 1-based position allowed
  qsizetype at = -1;
  const qsizetype lastStart = limit - pattern.size();  // 0-based start of a match ending at limit
  // lastIndexOf counts a negative start from the end of the text, so a negative lastStart must
  // skip this call.
  if (lastStart >= 0) at = text.lastIndexOf(pattern, lastStart, Qt::CaseInsensitive);
  if (at < 0) at = text.lastIndexOf(pattern, -1, Qt::CaseInsensitive);
  return at < 0 ? 0 : int(at) + 1;
}

// Searches the original text and builds the result apart, so a replacement that contains the
// pattern is not matched again. An empty pattern returns the text unchanged.
QString ReplaceAllMatches(const QString& text, const QString& pattern, const QString& replacement,
                          int& count) {
  count = 0;
  if (pattern.isEmpty()) return text;
  QString out;
  qsizetype from = 0;
  qsizetype at;
  while ((at = text.indexOf(pattern, from, Qt::CaseInsensitive)) >= 0) {
    out += QStringView(text).mid(from, at - from);
    out += replacement;
    from = at + pattern.size();
    ++count;
  }
  out += QStringView(text).mid(from);
  return out;
}
