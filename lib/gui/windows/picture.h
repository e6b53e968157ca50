#pragma once
// Picture files of the GUI families: read by content and suffix, written in
// the format the suffix names (GIF through giflib, since Qt reads GIF but
// cannot write it), the file replaced atomically. Web pictures come through
// lib/net/webload.h. Also the pure placement of a picture in a box by
// wrap mode, which image controls draw with.

#include <QImage>
#include <QRectF>
#include <QString>
#include <QStringView>

// A text names a web picture when, trimmed of blanks and control characters
// at both ends and lowered, it begins with "http://" or "https://".
bool IsWebUrl(QStringView text);

enum class TPictureLoad { Loaded, NotFound, Failed };

// Reads the picture file at a BASIC path ("\" a separator). NotFound when no
// regular file is there (links followed); Failed with `error` when it cannot
// be read or decoded. `picture` changes only on success.
TPictureLoad LoadPictureFile(const QString& basicPath, QImage& picture, QString& error);

// Writes `picture` to a BASIC path in the format its suffix names. False
// with `error` for an empty picture, a suffix without an encoder or a
// failed write (the old file then stays as it was).
bool SavePictureFile(const QString& basicPath, const QImage& picture, QString& error);

// The bytes of a GIF file of `picture`: up to 256 colours (more are reduced
// by Qt's quantiser); pixels under half opacity become the one transparent
// colour. Empty with `error` on failure.
QByteArray EncodeGif(const QImage& picture, QString& error);

// How a picture is fitted into a box; the numbers are BASIC's.
enum class TWrapMode { Original = 0, Fit = 1, Stretch = 2, Tile = 3, Center = 4, Place = 5 };

// Where a picture of `picture` size lands in a box at (0, 0) of `box` size:
// Original at its size from the top left; Fit scaled with its proportions
// kept to touch the box, centred; Stretch filling the box; Center at its
// size, centred; Place as Center when it fits, else as Fit. Tile answers
// the first tile, at the top left. Empty for an empty picture or box.
QRectF WrapTarget(TWrapMode mode, QSizeF picture, QSizeF box);
