#pragma once
// Text aids of the program editor: the keyword normaliser, the re-indenter,
// line splitting and the case-insensitive search used by the search bar.
// Pure functions; the editor widgets themselves live with the main window.

#include <QString>
#include <QStringList>
#include <QStringView>

// One of the editor's 55 keywords (letter case ignored, ASCII only).
bool IsBasicKeyword(QStringView word);

// Puts keywords outside strings and comments into upper case.
QString NormalizeKeywords(const QString& line);

// How a trimmed, normalised program line affects the block level.
struct TBlockEffect {
  bool Closes = false;     // ends a block: LOOP, NEXT, END IF, ...
  bool Continues = false;  // stands one level out: ELSE, CASE
  bool Opens = false;      // starts a block (continuing lines open too)
};
TBlockEffect BlockEffect(const QString& trimmedLine, int level);

// Re-indents every line by 2 spaces per block level, keywords upper-cased.
void IndentProgram(QStringList& lines);

// Splits text at CR LF, LF or CR and keeps the lines that are not blank.
QStringList NonBlankLines(QStringView text);

// Number of LF characters plus one.
int LineCountOf(QStringView text);

// Case-insensitive search (letter case folded per character, so positions
// match the text). Positions are 1-based; 0 means none.
int CountMatches(const QString& pattern, const QString& text);
// Next match after lastPos, wrapping to the start.
int FindNextMatch(const QString& pattern, const QString& text, int lastPos);
// Last match ending before lastPos (the whole text when lastPos < 2),
// wrapping to the last match of the text.
int FindPreviousMatch(const QString& pattern, const QString& text, int lastPos);
// Replaces every non-overlapping match from the start; count receives the
// number of replacements.
QString ReplaceAllMatches(const QString& text, const QString& pattern, const QString& replacement,
                          int& count);
