/*
 * Each download is one blocking GET through a TCurlSession that lives only for that call, so no
 * cookies or connections pass from one download to the next. The content either gathers in memory
 * or streams to a sink, and the image and line loaders decode the gathered bytes afterwards. The
 * HTTP status is not looked at, so the text of an error page counts as a successful load.
 */
#include "lib/net/webload.h"

#include <QStringDecoder>

#include "core/interrupt.h"
#include "core/utils.h"
#include "lib/net/curlclient.h"

namespace {

bool Fetch(const QString& url, const std::function<bool(QByteArrayView)>& sink, QByteArray* body,
           const TWebFetchLimits& limits) {
  TCurlRequest request;
  request.url = CurlUrlBytes(url);
  request.headers = {{"User-Agent", "TovikBasic"}, {"Accept", "*/*"}, {"Accept-Encoding", "gzip, deflate"}};
  request.connectTimeoutMs = limits.connectTimeoutMs;
  // Without an idle limit, a stalled transfer is ended by totalTimeoutMs or by a stop request.
  request.idleTimeoutMs = 0;
  request.totalTimeoutMs = limits.totalTimeoutMs;
  request.maxRedirects = 10;
  request.maxBodyBytes = limits.maxBytes;
  request.abortRequested = [] { return PollStopRequest(); };
  // An empty sink leaves the content in response.body, from where it is moved to the caller.
  request.onData = sink;
  TCurlSession session;
  TCurlResponse response;
  QString error;
  if (!session.Perform(request, response, error)) return false;
  if (body) *body = std::move(response.body);
  return true;
}

}  // namespace

bool FetchUrl(const QString& url, QByteArray& body, const TWebFetchLimits& limits) {
  body.clear();
  return Fetch(url, nullptr, &body, limits);
}

bool FetchUrlTo(const QString& url, const std::function<bool(QByteArrayView)>& sink,
                const TWebFetchLimits& limits) {
  return Fetch(url, sink, nullptr, limits);
}

bool LoadImageFromWeb(const QString& url, QImage& image, const TWebFetchLimits& limits) {
  QByteArray body;
  if (!FetchUrl(url, body, limits)) return false;
  // Decoding into a local keeps the caller's picture when the data is not a readable image.
  QImage decoded;
  if (!decoded.loadFromData(body)) return false;
  image = std::move(decoded);
  return true;
}

bool LoadFromWeb(const QString& url, QStringList& lines, const TWebFetchLimits& limits) {
  QByteArray body;
  if (!FetchUrl(url, body, limits)) return false;
  // A byte-order mark picks the encoding; bytes that do not decode become
  // replacement characters rather than losing the page.
  auto enc = QStringConverter::encodingForData(body);
  QStringDecoder decoder(enc.value_or(QStringConverter::Utf8), QStringConverter::Flag::Default);
  const QString text = decoder.decode(body);
  lines = TUtils::SplitLines(text);
  return true;
}
