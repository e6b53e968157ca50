#pragma once
// Files, folders and paths: whole-file text and bytes, copying, moving and
// deleting, listings, time stamps and path text. No built-in raises; each
// leaves a code in the family's error state (ioerror@, iostrerror$@).

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include "core/handles.h"
#include "core/value.h"

extern const THandleKind kMemoryStreamKind;

// A growable block of bytes with a position, handed out by
// file_readallbytes#@$ and read or written by the string-list stream
// built-ins.
class TBasMemoryStream : public THandleObject {
public:
  QString ClassName() const override { return QStringLiteral("TMemoryStream"); }
  // The bytes from the position to the end; the position ends at the end.
  QByteArray ReadToEnd();
  // Writes at the position (filling a gap beyond the end with zeros) and
  // moves the position past the bytes written.
  void Write(QByteArrayView bytes);

  QByteArray Data;
  qint64 Position = 0;
};

// The memory stream a handle names; nullptr for nil or any other object.
inline TBasMemoryStream* ResolveMemoryStream(THandle h) {
  return ResolveHandle<TBasMemoryStream>(h, kMemoryStreamKind);
}

// The family's error code (0 = none) and its fixed text.
int IOLastError();
QString IOErrorText(int code);

void RegisterIOUtilsLib(TFunctionTable& table);
