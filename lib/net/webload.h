#pragma once
// Blocking downloads for the GUI families: an image into a QImage, a text
// into lines. Only http and https URLs are fetched, with certificate checks,
// a time-out and a size cap; every failure ends as false.

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>
#include <functional>

struct TWebFetchLimits {
  long connectTimeoutMs = 15000;
  long totalTimeoutMs = 60000;
  qint64 maxBytes = 64 * 1024 * 1024;
};

// GET `url` into `body`, whatever the HTTP status. False for a URL that is
// not http(s), a connection, time-out or size failure.
bool FetchUrl(const QString& url, QByteArray& body, const TWebFetchLimits& limits = {});
// The same, with the body handed to `sink` piece by piece as it arrives (a
// download straight into a file); `sink` returning false ends it as a failure.
bool FetchUrlTo(const QString& url, const std::function<bool(QByteArrayView)>& sink,
                const TWebFetchLimits& limits = {});

// The body decoded by Qt's image readers (format from the data).
bool LoadImageFromWeb(const QString& url, QImage& image, const TWebFetchLimits& limits = {});
// The body as lines: a byte-order mark selects UTF-8 or UTF-16, otherwise
// UTF-8. `lines` is replaced only on success.
bool LoadFromWeb(const QString& url, QStringList& lines, const TWebFetchLimits& limits = {});
