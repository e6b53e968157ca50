/*
 * Fetches an http or https address into memory with libcurl and turns the bytes into an image or
 * lines of text. Both loaders go through FetchUrl, which blocks until the transfer ends and keeps
 * the body only if curl reports success. They assign the caller's result last, so a failed load
 * leaves the old image or lines in place.
 */
#include "lib/runtime/webload.h"

#include <QStringDecoder>
#include <curl/curl.h>

#include <mutex>

#include "core/utils.h"

namespace {

struct TSink {
  QByteArray* body;
  qint64 maxBytes;
};

// Curl calls this for each piece of the body. With maxBytes 100 and 90 bytes held, 10 more are
// kept but 11 end the transfer.
size_t WriteBody(char* data, size_t size, size_t count, void* user) {
  auto* sink = static_cast<TSink*>(user);
  const size_t n = size * count;
  if (sink->body->size() + qint64(n) > sink->maxBytes) return 0;  // aborts the transfer
  sink->body->append(data, qsizetype(n));
  return n;
}

bool IsWebUrl(const QString& url) {
  return url.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
         url.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
}

}  // namespace

bool FetchUrl(const QString& url, QByteArray& body, const TWebFetchLimits& limits) {
  body.clear();
  if (!IsWebUrl(url)) return false;
  static std::once_flag once;
  // Must finish before the first handle is made; simultaneous first fetches wait here.
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  CURL* curl = curl_easy_init();
  if (!curl) return false;
  const QByteArray u = url.toUtf8();
  TSink sink{&body, limits.maxBytes};
  curl_easy_setopt(curl, CURLOPT_URL, u.constData());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 10L);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, limits.connectTimeoutMs);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, limits.totalTimeoutMs);
  // Refuses early when the server announces too large a body; WriteBody still counts what arrives.
  curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(limits.maxBytes));
  curl_easy_setopt(curl, CURLOPT_USERAGENT, "TovikBasic");
  curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, WriteBody);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
  const CURLcode rc = curl_easy_perform(curl);
  curl_easy_cleanup(curl);
  // Drops what came before a failure. A status such as 404 is no curl error here, so its page
  // counts as a body.
  if (rc != CURLE_OK) body.clear();
  return rc == CURLE_OK;
}

bool LoadImageFromWeb(const QString& url, QImage& image, const TWebFetchLimits& limits) {
  QByteArray body;
  if (!FetchUrl(url, body, limits)) return false;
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
  // Without a mark the bytes are read as UTF-8.
  QStringDecoder decoder(enc.value_or(QStringConverter::Utf8), QStringConverter::Flag::Default);
  const QString text = decoder.decode(body);
  lines = TUtils::SplitLines(text);
  return true;
}
