#pragma once
// Program files: ".bas" texts in UTF-8 in the programs folder ("TovikBasic"
// in the documents folder). Reading skips a byte-order mark, refuses text
// that is not valid UTF-8 and splits at CR LF, LF or CR; writing puts a
// byte-order mark first, ends every line with CR LF and replaces the file
// atomically.

#include <QList>
#include <QString>
#include <QStringList>

// "TovikBasic" inside documentsFolder (the XDG documents folder when empty),
// made with its parents when missing.
QString ProgramsFolderIn(const QString& documentsFolder);

// Trims; removes one pair of double quotes around a text longer than one
// character.
QString UnquoteArg(const QString& text);

// The path a LOAD or SAVE argument names: the folder joined with the
// unquoted name (an absolute name as it is), ".bas" added when the name has
// no extension. Empty for an empty name.
QString ResolveProgramPath(const QString& folder, const QString& argument);

struct TProgramText {
  bool Ok = false;
  QStringList Lines;  // every line as stored, blank ones included
  QString Error;      // why reading failed
};
TProgramText ReadProgramFile(const QString& path);

// Writes through a temporary file beside the target, then renames it into
// place; on failure the old file stays whole and error says why.
bool WriteProgramFile(const QString& path, const QStringList& lines, QString* error);

struct TProgramFileInfo {
  QString Name;  // file name without folder
  qint64 Size = 0;
};
// The "*.bas" files directly in folder, sorted by name with ASCII letters
// folded. False when the folder cannot be listed.
bool ListProgramFiles(const QString& folder, QList<TProgramFileInfo>& files);
