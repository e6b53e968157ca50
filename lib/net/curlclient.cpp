/*
 * Performs HTTP requests through libcurl and turns the answers into headers, text and error
 * messages. A session's Perform checks the request, then runs one fresh easy handle per hop on the
 * session's multi handle, while the static callbacks of TState write headers and content into the
 * caller's response. Redirects are followed by Perform's own loop, so method, body and credentials
 * are decided anew at each hop. TState holds the cookie share, the multi handle and the
 * bookkeeping of a single transfer, so calls on one session must not overlap. The free functions
 * around it compare and edit header lists, escape URLs and decode bodies by their charset.
 */
#include "lib/net/curlclient.h"

#include <curl/curl.h>

#include <QElapsedTimer>
#include <QIODevice>
#include <QRegularExpression>
#include <QUrl>
#include <cstring>
#include <mutex>
#include <optional>

#include "core/fileio.h"
#include "core/textencoding.h"

namespace {

bool SameName(QByteArrayView a, QByteArrayView b) {
  return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The ranges are spelled out so that the locale plays no part. strchr also finds the terminating
// zero of its string, hence the extra test that keeps a NUL from counting as a token character.
bool IsTokenChar(char c) {
  if (c >= 'a' && c <= 'z') return true;
  if (c >= 'A' && c <= 'Z') return true;
  if (c >= '0' && c <= '9') return true;
  return std::strchr("!#$%&'*+-.^_`|~", c) != nullptr && c != 0;
}

bool ValidHeaderName(const QByteArray& name) {
  if (name.isEmpty()) return false;
  for (char c : name)
    if (!IsTokenChar(c)) return false;
  return true;
}

// A CR or LF would end the header line and start another one, and a NUL would cut the C string
// libcurl receives. An empty value is valid; Perform writes it in a special form.
bool ValidHeaderValue(const QByteArray& value) {
  for (char c : value)
    if (c == '\r' || c == '\n' || c == '\0') return false;
  return true;
}

bool HasHttpScheme(const QByteArray& url) {
  return url.startsWith("http://") || url.startsWith("https://") ||
         url.left(7).toLower() == "http://" || url.left(8).toLower() == "https://";
}

// Scheme, host and port of a URL, to tell whether a redirect leaves the origin.
QString Origin(const QByteArray& url) {
  const QUrl u(QString::fromUtf8(url));
  const QString scheme = u.scheme().toLower();
  const int port = u.port(scheme == QLatin1String("https") ? 443 : 80);
  return scheme + QLatin1String("://") + u.host().toLower() + QLatin1Char(':') +
         QString::number(port);
}

// Other 3xx answers, such as 304, are handed to the caller as they are.
bool IsFollowedStatus(int status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

}  // namespace

// Sessions may be created from several places; call_once makes the later calls do nothing and lets
// concurrent ones wait for the first.
void CurlGlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The first match wins when a name occurs twice. The pointer leads into `headers`, so it holds
// only until that list is changed or destroyed.
const QByteArray* FindCurlHeader(const TCurlHeaders& headers, QByteArrayView name) {
  for (const TCurlHeader& h : headers)
    if (SameName(h.name, name)) return &h.value;
  return nullptr;
}

// Replaces the value of the first match and keeps the spelling of its name; further headers of the
// same name stay untouched. Without a match the header goes to the end.
void SetCurlHeader(TCurlHeaders& headers, const QString& name, const QString& value) {
  const QByteArray n = name.toUtf8();
  const QByteArray v = value.toUtf8();
  for (TCurlHeader& h : headers)
    if (SameName(h.name, n)) {
      h.value = v;
      return;
    }
  headers.push_back({n, v});
}

namespace {

// The charset a Content-Type value names; empty when none.
QByteArray CharsetOf(const QString& contentType) {
  // The quote is optional and the name ends at a quote, semicolon or blank: both "text/html;
  // charset=latin1" and "text/html; Charset=\"latin1\"" give latin1.
  static const QRegularExpression charsetRe(QStringLiteral("charset\\s*=\\s*\"?([^\";\\s]+)"),
                                            QRegularExpression::CaseInsensitiveOption);
  const QRegularExpressionMatch m = charsetRe.match(contentType);
  return m.hasMatch() ? m.captured(1).toLatin1() : QByteArray();
}

bool IsUtf8Name(const QByteArray& charset) {
  return qstricmp(charset.constData(), "utf-8") == 0 || qstricmp(charset.constData(), "utf8") == 0;
}

}  // namespace

// Gives nullopt when the text is longer than `maxLength`; a negative limit means none. A charset
// that DecodeCharset gives no text for falls through to UTF-8, as does a missing one.
std::optional<QString> CurlBodyTextWithin(const QByteArray& bytes, const QString& contentType,
                                          qint64 maxLength) {
  const QByteArray charset = CharsetOf(contentType);
  auto within = [&](QString text) -> std::optional<QString> {
    // The size counts UTF-16 units, so a character outside the basic plane counts as two.
    if (maxLength >= 0 && text.size() > maxLength) return std::nullopt;
    return text;
  };
  if (!charset.isEmpty() && !IsUtf8Name(charset))
    if (std::optional<QString> text = DecodeCharset(bytes, charset.constData())) return within(std::move(*text));
  // A UTF-8 text is never longer than its bytes; a longer body is measured
  // first (the measure is at most one short, the decoded text decides).
  if (maxLength >= 0 && bytes.size() > maxLength && Utf8TextLength(bytes) > maxLength) return std::nullopt;
  return within(QString::fromUtf8(bytes));
}

// A cheap test without decoding: false means "not certain", not "too long". Six two-byte
// characters against a limit of 10 give false, for 12 bytes exceed it, though the text has length
// 6. Other charsets give false because only UTF-8 is known here not to grow in decoding. A
// negative limit gives false too, unlike in CurlBodyTextWithin.
bool CurlBodyTextSurelyWithin(const QByteArray& bytes, const QString& contentType, qint64 maxLength) {
  if (bytes.size() > maxLength) return false;
  const QByteArray charset = CharsetOf(contentType);
  return charset.isEmpty() || IsUtf8Name(charset);
}

QString CurlBodyText(const QByteArray& bytes, const QString& contentType) {
  // With the limit -1 no path returns nullopt, so the dereference always has a value.
  return *CurlBodyTextWithin(bytes, contentType, -1);
}

QString CurlResponseText(const TCurlResponse& response) {
  const QByteArray* type = FindCurlHeader(response.headers, "Content-Type");
  return CurlBodyText(response.body, type ? QString::fromUtf8(*type) : QString());
}

QByteArray CurlUrlBytes(const QString& url) {
  const QByteArray utf8 = url.toUtf8();
  const qsizetype scheme = utf8.indexOf("://");
  const qsizetype pathStart = scheme < 0 ? 0 : utf8.indexOf('/', scheme + 3);
  if (pathStart < 0) return utf8;
  QByteArray out = utf8.left(pathStart);
  static const char hex[] = "0123456789ABCDEF";
  for (qsizetype i = pathStart; i < utf8.size(); ++i) {
    // Unsigned, so that bytes from 0x80 up compare as large numbers and the shift gives an index
    // of 0 to 15: 0xC3 yields "C" and "3".
    const auto b = static_cast<unsigned char>(utf8[i]);
    if (b <= 0x20 || b >= 0x7F) {
      out += '%';
      out += hex[b >> 4];
      out += hex[b & 15];
    } else {
      out += char(b);
    }
  }
  return out;
}

// Perform falls back on this when the status line carried no phrase, as in HTTP/2. A status not
// listed gives an empty phrase.
QByteArray StandardReasonPhrase(int status) {
  switch (status) {
    case 100: return "Continue";
    case 101: return "Switching Protocols";
    case 200: return "OK";
    case 201: return "Created";
    case 202: return "Accepted";
    case 203: return "Non-Authoritative Information";
    case 204: return "No Content";
    case 205: return "Reset Content";
    case 206: return "Partial Content";
    case 300: return "Multiple Choices";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 304: return "Not Modified";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 402: return "Payment Required";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 406: return "Not Acceptable";
    case 407: return "Proxy Authentication Required";
    case 408: return "Request Timeout";
    case 409: return "Conflict";
    case 410: return "Gone";
    case 411: return "Length Required";
    case 412: return "Precondition Failed";
    case 413: return "Content Too Large";
    case 414: return "URI Too Long";
    case 415: return "Unsupported Media Type";
    case 416: return "Range Not Satisfiable";
    case 422: return "Unprocessable Content";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    case 505: return "HTTP Version Not Supported";
    default: return QByteArray();
  }
}

// Passed to the libcurl callbacks as their user pointer. `request` and `response` point at
// Perform's arguments and are meaningful only while it runs.
struct TCurlSession::TState {
  CURLSH* share = nullptr;  // the cookie store, kept across requests
  CURLM* multi = nullptr;   // runs each transfer; keeps connections for reuse

  // Per transfer.
  const TCurlRequest* request = nullptr;
  TCurlResponse* response = nullptr;
  bool following = false;   // this hop's answer is a redirect that will be followed
  bool sinkRefused = false; // onData returned false
  bool tooLarge = false;    // the content passed maxBodyBytes
  qint64 received = 0;      // content bytes of this hop so far
  QElapsedTimer clock;
  // Milliseconds on `clock`, which restarts with each hop; the idle timeout is measured from here.
  qint64 lastActivity = 0;
  curl_off_t lastDown = 0;
  curl_off_t lastUp = 0;

  void Touch() { lastActivity = clock.elapsed(); }

  // libcurl calls this once per header line, line break included. Anything but `n` as the result
  // would make it fail the transfer.
  static size_t OnHeader(char* data, size_t size, size_t count, void* user) {
    auto* s = static_cast<TState*>(user);
    const size_t n = size * count;
    s->Touch();
    QByteArray line(data, qsizetype(n));
    while (line.endsWith('\n') || line.endsWith('\r')) line.chop(1);
    TCurlResponse& r = *s->response;
    if (line.startsWith("HTTP/")) {
      // A new response (an interim 1xx or the next hop) starts over.
      r.headers.clear();
      r.reason.clear();
      s->following = false;
      const QList<QByteArray> parts = line.split(' ');
      r.status = parts.size() > 1 ? parts[1].toInt() : 0;
      // Finds the second space, since the phrase may itself contain spaces: in "HTTP/1.1 404 Not
      // Found" it is at 12 and the rest is "Not Found". Without a second space the phrase stays
      // empty.
      const qsizetype sp = line.indexOf(' ', line.indexOf(' ') + 1);
      if (sp > 0) r.reason = line.mid(sp + 1).trimmed();
    } else if (line.isEmpty()) {
      // The blank line ends the headers and comes before any content, so OnWrite already knows
      // whether to drop the body. A redirect status without Location is an ordinary answer.
      s->following = s->request->followRedirects && IsFollowedStatus(r.status) &&
                     FindCurlHeader(r.headers, "Location") != nullptr;
    } else if ((line.front() == ' ' || line.front() == '\t') && !r.headers.empty()) {
      // A line beginning with a blank continues the header before it; the two are joined with one
      // space.
      r.headers.back().value += ' ' + line.trimmed();
    } else {
      const qsizetype colon = line.indexOf(':');
      if (colon > 0) r.headers.push_back({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
    }
    return n;
  }

  // Returning 0 for a non-empty block makes libcurl stop with a write error; the flags set here
  // let Perform name the real reason.
  static size_t OnWrite(char* data, size_t size, size_t count, void* user) {
    auto* s = static_cast<TState*>(user);
    const size_t n = size * count;
    s->Touch();
    if (s->following) return n;  // the body of a redirect we follow is dropped
    s->received += qint64(n);
    // Checked before delivery, so the block that crosses the limit reaches neither the sink nor
    // the body: with a limit of 100 and 60 bytes received, a block of 50 stops the transfer and 60
    // bytes remain.
    if (s->request->maxBodyBytes > 0 && s->received > s->request->maxBodyBytes) {
      s->tooLarge = true;
      return 0;
    }
    if (s->request->onData) {
      if (!s->request->onData(QByteArrayView(data, qsizetype(n)))) {
        s->sinkRefused = true;
        return 0;
      }
    } else {
      s->response->body.append(data, qsizetype(n));
    }
    return n;
  }

  // The user pointer is the body device here, not the TState. A result of 0 tells libcurl that the
  // body has ended, while a read error aborts the transfer.
  static size_t OnRead(char* buffer, size_t size, size_t count, void* user) {
    auto* dev = static_cast<QIODevice*>(user);
    const qint64 got = dev->read(buffer, qint64(size * count));
    return got < 0 ? CURL_READFUNC_ABORT : size_t(got);
  }

  // Lets libcurl rewind the body when it has to send it again, for example after a reused
  // connection turned out to be closed.
  static int OnSeek(void* user, curl_off_t offset, int origin) {
    auto* dev = static_cast<QIODevice*>(user);
    if (origin != SEEK_SET) return CURL_SEEKFUNC_CANTSEEK;
    return dev->seek(offset) ? CURL_SEEKFUNC_OK : CURL_SEEKFUNC_FAIL;
  }

  // libcurl also calls this when nothing moves, so only changed counters count as activity. It is
  // what keeps a long upload from looking idle, as OnRead does not touch the clock.
  static int OnProgress(void* user, curl_off_t, curl_off_t dlnow, curl_off_t, curl_off_t ulnow) {
    auto* s = static_cast<TState*>(user);
    if (dlnow != s->lastDown || ulnow != s->lastUp) {
      s->lastDown = dlnow;
      s->lastUp = ulnow;
      s->Touch();
    }
    return 0;
  }
};

// A failed allocation leaves a null pointer here; Perform reports it at its start.
TCurlSession::TCurlSession() : F(std::make_unique<TState>()) {
  CurlGlobalInit();
  F->share = curl_share_init();
  if (F->share) curl_share_setopt(F->share, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
  F->multi = curl_multi_init();
}

TCurlSession::~TCurlSession() {
  if (F->multi) curl_multi_cleanup(F->multi);
  if (F->share) curl_share_cleanup(F->share);
}

// The cookies live in the share, which is reached through an easy handle; a temporary one is
// attached just to give the "ALL" command that erases them.
void TCurlSession::ClearCookies() {
  if (!F->share) return;
  if (CURL* e = curl_easy_init()) {
    curl_easy_setopt(e, CURLOPT_SHARE, F->share);
    curl_easy_setopt(e, CURLOPT_COOKIELIST, "ALL");
    curl_easy_cleanup(e);
  }
}

namespace {

// What a redirect may change; the caller's request itself stays constant.
struct THop {
  QByteArray method;
  QByteArray url;
  bool withBody = false;
  bool sendCredentials = true;  // false once a redirect has left the first origin
};

// libcurl keeps a pointer to a header list and does not copy it, so the owner must live until the
// transfer is over.
struct TSlist {
  curl_slist* list = nullptr;
  ~TSlist() { curl_slist_free_all(list); }
  bool Add(const QByteArray& line) {
    // On failure the append returns null and leaves the old list intact, so `list` is replaced
    // only on success and is still freed.
    curl_slist* n = curl_slist_append(list, line.constData());
    if (!n) return false;
    list = n;
    return true;
  }
};

struct TEasy {
  CURL* handle = curl_easy_init();
  ~TEasy() { curl_easy_cleanup(handle); }
};

struct TMime {
  curl_mime* mime = nullptr;
  ~TMime() { curl_mime_free(mime); }
};

// `out` owns the structure from the first step, so a part that fails halfway is freed by its
// destructor in the caller.
bool BuildMime(CURL* easy, const std::vector<TCurlPart>& parts, TMime& out, QString& error) {
  out.mime = curl_mime_init(easy);
  if (!out.mime) {
    error = QStringLiteral("Out of memory");
    return false;
  }
  for (const TCurlPart& p : parts) {
    curl_mimepart* part = curl_mime_addpart(out.mime);
    CURLcode rc = curl_mime_name(part, p.name.constData());
    if (rc == CURLE_OK) {
      if (!p.filePath.isEmpty()) {
        rc = curl_mime_filedata(part, EncodePath(p.filePath).constData());
        // curl_mime_filedata has already set a file name taken from the local path. This replaces
        // it with the given one, or removes it when none is given.
        if (rc == CURLE_OK)
          rc = curl_mime_filename(part, p.fileName.isEmpty() ? nullptr : p.fileName.constData());
      } else {
        // The explicit size lets the data contain NUL bytes.
        rc = curl_mime_data(part, p.data.constData(), size_t(p.data.size()));
        if (rc == CURLE_OK && !p.fileName.isEmpty()) rc = curl_mime_filename(part, p.fileName.constData());
      }
    }
    if (rc == CURLE_OK && !p.contentType.isEmpty()) rc = curl_mime_type(part, p.contentType.constData());
    if (rc != CURLE_OK) {
      error = QString::fromUtf8(curl_easy_strerror(rc));
      return false;
    }
  }
  return true;
}

}  // namespace

// True means that an answer arrived in full, whatever its status: a 404 is a success here. On
// false, `error` gives the reason and `response` may hold the part that had arrived.
bool TCurlSession::Perform(const TCurlRequest& request, TCurlResponse& response, QString& error) {
  response = TCurlResponse();
  error.clear();
  if (!F->share || !F->multi) {
    error = QStringLiteral("The HTTP client could not be initialised");
    return false;
  }
  for (const TCurlHeader& h : request.headers) {
    if (!ValidHeaderName(h.name)) {
      error = QStringLiteral("Invalid request header name");
      return false;
    }
    if (!ValidHeaderValue(h.value)) {
      error = QStringLiteral("Invalid value of request header ") + QString::fromLatin1(h.name);
      return false;
    }
  }
  if (!HasHttpScheme(request.url)) {
    error = QStringLiteral("Only http and https URLs can be fetched");
    return false;
  }

  const QByteArray method = request.method.toUpper();
  THop hop;
  hop.method = method;
  hop.url = request.url;
  // POST, PUT and PATCH count as having a body even when it is empty, so that a length of 0 is
  // announced. A GET given a body sends it too.
  hop.withBody = request.multipart || request.bodyDevice || !request.body.isEmpty() ||
                 method == "POST" || method == "PUT" || method == "PATCH";
  const QString firstOrigin = Origin(request.url);
  // A negative number means 50. With 0 the first redirect is an error; to receive the redirect
  // answer itself, followRedirects must be off.
  const long maxRedirects = request.maxRedirects < 0 ? 50 : request.maxRedirects;

  F->request = &request;
  F->response = &response;
  char errbuf[CURL_ERROR_SIZE];
  // Runs across all hops for the total timeout, unlike F->clock, which restarts for each.
  QElapsedTimer sinceStart;
  sinceStart.start();

  for (long redirects = 0;; ++redirects) {
    // A fresh handle per hop; the cookie store and the connections live on
    // in the share and the multi handle.
    TEasy easy;
    CURL* e = easy.handle;
    if (!e) {
      error = QStringLiteral("Out of memory");
      return false;
    }
    // libcurl fills the buffer only when it has something to say, so it is emptied for the
    // fallback text to work. The response is emptied as well, lest a hop that fails before its
    // status line show the values of the previous one.
    errbuf[0] = 0;
    response.headers.clear();
    response.status = 0;
    response.reason.clear();
    response.body.clear();
    F->following = false;
    F->sinkRefused = false;
    F->tooLarge = false;
    F->received = 0;
    F->lastDown = F->lastUp = 0;

    // Headers: given ones in order; libcurl's own defaults switched off.
    TSlist slist;
    // Cookie headers are gathered into one value, "a=1" and "b=2" giving "a=1; b=2", and set
    // through CURLOPT_COOKIE, so that libcurl sends them together with those of its store.
    QByteArray cookies;
    bool hasAccept = false, hasExpect = false, hasContentType = false, hasEncoding = false;
    for (const TCurlHeader& h : request.headers) {
      const bool isAuth = SameName(h.name, "Authorization") || SameName(h.name, "Proxy-Authorization");
      const bool isCookie = SameName(h.name, "Cookie");
      if ((isAuth || isCookie) && !hop.sendCredentials) continue;
      if (isCookie) {
        if (!cookies.isEmpty()) cookies += "; ";
        cookies += h.value;
        continue;
      }
      if (SameName(h.name, "Content-Type")) {
        // The multipart type must name the boundary libcurl generates, so a given Content-Type is
        // left out.
        if (request.multipart) continue;
        hasContentType = true;
      }
      hasAccept |= SameName(h.name, "Accept");
      hasExpect |= SameName(h.name, "Expect");
      hasEncoding |= SameName(h.name, "Accept-Encoding");
      // "Name;" is libcurl's notation for a header with an empty value; "Name:" would instead
      // remove the header.
      slist.Add(h.value.isEmpty() ? QByteArray(h.name + ';') : QByteArray(h.name + ": " + h.value));
    }
    // A name with a colon and no value removes the header libcurl would add by itself. For Expect
    // this also avoids the wait for a 100 answer before a large body.
    if (!hasAccept) slist.Add("Accept:");
    if (!hasExpect) slist.Add("Expect:");
    if (!hasEncoding) slist.Add("Accept-Encoding:");
    // Otherwise libcurl would label the body application/x-www-form-urlencoded.
    if (hop.withBody && !request.multipart && !hasContentType) slist.Add("Content-Type:");

    curl_easy_setopt(e, CURLOPT_URL, hop.url.constData());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, errbuf);
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, slist.list);
    curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");  // decode what the server compressed
    curl_easy_setopt(e, CURLOPT_SHARE, F->share);
    curl_easy_setopt(e, CURLOPT_COOKIEFILE, "");  // cookie engine on, no file
    if (!cookies.isEmpty()) curl_easy_setopt(e, CURLOPT_COOKIE, cookies.constData());
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
    // 0 selects libcurl's own default limit, not an endless wait.
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, request.connectTimeoutMs > 0 ? request.connectTimeoutMs : 0L);
    // Lets libcurl refuse by the announced length before content arrives; OnWrite counts what
    // really comes, for answers that announce none.
    if (request.maxBodyBytes > 0)
      curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(request.maxBodyBytes));
    // The given headers go to the server only, never into a CONNECT to a proxy.
    curl_easy_setopt(e, CURLOPT_HEADEROPT, long(CURLHEADER_SEPARATE));
    curl_easy_setopt(e, CURLOPT_PROXY, request.proxyHost.constData());
    TSlist proxyHeaders;
    if (!request.proxyHost.isEmpty()) {
      proxyHeaders.Add("Proxy-Connection:");
      curl_easy_setopt(e, CURLOPT_PROXYHEADER, proxyHeaders.list);
      curl_easy_setopt(e, CURLOPT_NOPROXY, "");
      if (request.proxyPort > 0) curl_easy_setopt(e, CURLOPT_PROXYPORT, request.proxyPort);
      if (!request.proxyUser.isEmpty() || !request.proxyPassword.isEmpty()) {
        curl_easy_setopt(e, CURLOPT_PROXYUSERNAME, request.proxyUser.constData());
        curl_easy_setopt(e, CURLOPT_PROXYPASSWORD, request.proxyPassword.constData());
      }
      // Otherwise the proxy's reply to CONNECT would reach OnHeader and be read as an answer of
      // the server.
      curl_easy_setopt(e, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    }
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &TState::OnHeader);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, F.get());
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &TState::OnWrite);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, F.get());
    // Progress calls are off by default; without this OnProgress would not run.
    curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &TState::OnProgress);
    curl_easy_setopt(e, CURLOPT_XFERINFODATA, F.get());

    // Method and body. POST-style transfers carry the body with its length.
    TMime mime;
    // Tested first, so a HEAD request sends no body even if one was given.
    if (hop.method == "HEAD") {
      curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
    } else if (hop.withBody) {
      if (request.multipart) {
        if (!BuildMime(e, request.parts, mime, error)) return false;
        curl_easy_setopt(e, CURLOPT_MIMEPOST, mime.mime);
      } else if (request.bodyDevice) {
        QIODevice* dev = request.bodyDevice;
        // Every hop that sends the body starts from its beginning, since a 307 or 308 sends it
        // again. A device that cannot seek is refused.
        if (!dev->seek(0)) {
          error = QStringLiteral("The request body cannot be read");
          return false;
        }
        curl_easy_setopt(e, CURLOPT_POST, 1L);
        curl_easy_setopt(e, CURLOPT_READFUNCTION, &TState::OnRead);
        curl_easy_setopt(e, CURLOPT_READDATA, dev);
        curl_easy_setopt(e, CURLOPT_SEEKFUNCTION, &TState::OnSeek);
        curl_easy_setopt(e, CURLOPT_SEEKDATA, dev);
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(dev->size()));
      } else {
        // The size is set so that NUL bytes in the body do not end it. CURLOPT_POSTFIELDS does not
        // copy the data; `request.body` outlives the transfer.
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.body.size()));
        curl_easy_setopt(e, CURLOPT_POSTFIELDS, request.body.constData());
      }
      // Replaces only the method word: a PUT runs as libcurl's POST transfer under the name PUT.
      if (hop.method != "POST") curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, hop.method.constData());
    } else {
      curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
      if (hop.method != "GET") curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, hop.method.constData());
    }

    // Run it, watching for a silent peer once the request is on its way,
    // and for the whole request's deadline.
    CURLcode result = CURLE_OK;
    bool idleExpired = false;
    bool deadlinePassed = false;
    bool aborted = false;
    F->clock.start();
    F->Touch();
    bool idleClockRunning = false;
    curl_multi_add_handle(F->multi, e);
    int running = 1;
    CURLMcode multiResult = CURLM_OK;
    while (running) {
      if (request.abortRequested && request.abortRequested()) {
        aborted = true;
        break;
      }
      multiResult = curl_multi_perform(F->multi, &running);
      if (multiResult != CURLM_OK) break;
      // Tested before the time limits, so a transfer that has just finished is not reported as
      // timed out.
      if (!running) break;
      if (request.totalTimeoutMs > 0 && sinceStart.elapsed() > request.totalTimeoutMs) {
        deadlinePassed = true;
        break;
      }
      if (request.idleTimeoutMs > 0) {
        if (!idleClockRunning) {
          // This time stays 0 until name lookup, connection and TLS handshake are done, so they do
          // not count as idle; the connect timeout covers them.
          curl_off_t pre = 0;
          curl_easy_getinfo(e, CURLINFO_PRETRANSFER_TIME_T, &pre);
          if (pre > 0) {
            idleClockRunning = true;
            F->Touch();
          }
        } else if (F->clock.elapsed() - F->lastActivity > request.idleTimeoutMs) {
          idleExpired = true;
          break;
        }
      }
      // Waits for socket activity, but at most 20 ms, so that an abort request or an expired limit
      // is noticed soon.
      curl_multi_poll(F->multi, nullptr, 0, 20, nullptr);
    }
    int queued = 0;
    while (CURLMsg* msg = curl_multi_info_read(F->multi, &queued))
      if (msg->msg == CURLMSG_DONE && msg->easy_handle == e) result = msg->data.result;
    // The handle must leave the multi before TEasy destroys it; the connection stays behind for
    // reuse.
    curl_multi_remove_handle(F->multi, e);

    // These flags must be looked at before `result`: after an early break there is no DONE
    // message, `result` is still CURLE_OK and an unfinished transfer would pass as a success.
    if (aborted) {
      error = QStringLiteral("The request was abandoned");
      return false;
    }
    if (idleExpired) {
      error = QStringLiteral("Operation timed out: no answer for %1 ms").arg(request.idleTimeoutMs);
      return false;
    }
    if (deadlinePassed) {
      error = QStringLiteral("Operation timed out: the request took longer than %1 ms")
                  .arg(request.totalTimeoutMs);
      return false;
    }
    if (multiResult != CURLM_OK) {
      error = QString::fromUtf8(curl_multi_strerror(multiResult));
      return false;
    }
    // Also before `result`, which would only tell of a failed write.
    if (F->sinkRefused) {
      error = QStringLiteral("The transfer was stopped by its receiver");
      return false;
    }
    if (F->tooLarge || result == CURLE_FILESIZE_EXCEEDED) {
      error = QStringLiteral("The response is larger than %1 bytes").arg(request.maxBodyBytes);
      response.tooLarge = true;
      return false;
    }
    if (result != CURLE_OK) {
      error = QString::fromUtf8(errbuf[0] ? errbuf : curl_easy_strerror(result)).trimmed();
      return false;
    }

    char* redirect = nullptr;
    // libcurl gives the target as an absolute URL, with a relative Location already resolved. The
    // string belongs to the easy handle, hence the copy in `next` before this hop ends.
    if (F->following) curl_easy_getinfo(e, CURLINFO_REDIRECT_URL, &redirect);
    if (!redirect) {
      char* eff = nullptr;
      curl_easy_getinfo(e, CURLINFO_EFFECTIVE_URL, &eff);
      response.effectiveUrl = eff ? QByteArray(eff) : hop.url;
      if (response.reason.isEmpty()) response.reason = StandardReasonPhrase(response.status);
      return true;
    }
    // With a maximum of 2, two redirects are followed and the third one fails here, when
    // `redirects` is 2.
    if (redirects >= maxRedirects) {
      error = QStringLiteral("Maximum (%1) redirects followed").arg(maxRedirects);
      return false;
    }
    const QByteArray next(redirect);
    if (!HasHttpScheme(next)) {
      error = QStringLiteral("Redirect to a URL that is not http or https refused");
      return false;
    }
    const int status = response.status;
    // 303 turns any method but HEAD into a GET without body, 301 and 302 only a POST. A PUT
    // answered with 302 is repeated as PUT with its body, and 307 and 308 change nothing.
    if ((status == 303 && hop.method != "HEAD") ||
        ((status == 301 || status == 302) && hop.method == "POST")) {
      hop.method = "GET";
      hop.withBody = false;
    }
    // Compared with the first origin, not the previous hop. The flag is never set back, so a chain
    // that returns to the first origin still goes without the given Authorization and Cookie
    // headers.
    if (Origin(next) != firstOrigin) {
      if (request.redirectsWithinOrigin) {
        error = QStringLiteral("Redirect to another origin refused");
        return false;
      }
      hop.sendCredentials = false;
    }
    hop.url = next;
  }
}
