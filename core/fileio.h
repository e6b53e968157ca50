#pragma once
// File helpers shared by the families that read and write users' files:
// BASIC path text, the system's documents folder, whole-file reads and the
// atomic replace every write of a user's file goes through.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// A path as a BASIC program gives it, with "\" taken as a separator like "/".
QString NativePath(QStringView basicPath);

// The user's documents folder (XDG), and "TovikBasic" inside it (neither
// is created here).
QString DocumentsFolder();
QString TovikDocumentsFolder();

// Reads a whole file; 0 on success, else the errno of the failure.
int ReadWholeFile(const QString& path, QByteArray& data);

// Replaces (or makes) the file at `path` with `data`: the bytes go to an
// exclusively created temporary file beside it, which is then renamed over
// the target, so a failed write leaves the old content. A symbolic link at
// `path` is kept and its target replaced; an existing file's permissions are
// kept. 0 on success, else the errno of the failure.
int WriteFileAtomic(const QString& path, QByteArrayView data);

// Text of a failure to open or create a file, as raising families show it:
// "Cannot open file \"path\". reason" / "Cannot create file \"path\". reason".
QString FileOpenErrorText(const QString& path, int err);
QString FileCreateErrorText(const QString& path, int err);
// A short English reason for an errno, independent of the locale.
QString ErrnoText(int err);
