/*
 * Gives BASIC programs an HTTP client: the built-ins work on handles of clients and forms, and
 * ExecuteRequest turns a client's settings into one curl request and the answer into its FLast
 * fields. A client built-in first resolves its handle, then changes settings, sends a request or
 * reads the last response. Settings stay on the client between requests, while the response fields
 * are cleared at the start of each one. gError is shared by all clients; a successful request does
 * not reset it, so it keeps the last failure until http_clearerror or a newer failure replaces it.
 */
#include "lib/data/httplib.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "core/errors.h"
#include "core/fileio.h"
#include "core/interrupt.h"
#include "core/numtext.h"
#include "core/registry.h"
#include "core/utils.h"
#include "lib/data/errorcode.h"
#include "lib/data/base64lib.h"

// The kind goes to ResolveHandle together with the handle, so that a form's handle is not taken
// for a client's.
const THandleKind kHttpClientKind{"TBasHttpClient"};
const THandleKind kHttpFormKind{"TBasHttpFormData"};

namespace {

// Clients now alive, entered by the constructor and taken out by the destructor; the list does not
// own them. CheckHttpClient accepts a handle only while its object is listed. The throw-away
// clients of the simple requests are listed too, as long as they live.
std::vector<TBasHttpClient*> gClients;
TErrorState gError;

QString Latin(const char* s) { return QString::fromLatin1(s); }

QString TooLongText() {
  return QStringLiteral("Response text too large (more than %1 characters)").arg(TUtils::MaxTextLength);
}

// ASCII only. The decoders test with this before converting, so that signs, blanks or digits of
// other scripts never reach toUInt.
bool IsHexDigit(QChar c) {
  const char16_t u = c.unicode();
  return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F');
}

}  // namespace

// ---- error state ---------------------------------------------------------

int HttpLastError() { return gError.code; }
QString HttpLastErrorMsg() { return gError.message; }
void SetHttpError(int code, const QString& message) { gError.Set(code, message); }

// Fixed texts by code for http_strerror$. The message stored in gError is separate and usually
// says more, such as the built-in or the file concerned.
QString HttpErrorText(int code) {
  switch (code) {
    case 0: return QStringLiteral("No error");
    case 1: return QStringLiteral("Invalid or null client pointer");
    case 2: return QStringLiteral("Malformed URL");
    case 3: return QStringLiteral("Network connection failed");
    case 4: return QStringLiteral("Request timed out");
    case 5: return QStringLiteral("SSL/TLS certificate error");
    case 6: return QStringLiteral("Invalid function argument");
    case 7: return QStringLiteral("File read/write error");
    case 8: return QStringLiteral("Authentication failed");
    case 9: return QStringLiteral("Malformed response");
    case 10: return QStringLiteral("Invalid form data pointer");
    default: return QStringLiteral("Unknown error code: ") + QString::number(code);
  }
}

const std::vector<TBasHttpClient*>& HttpClientList() { return gClients; }

// ---- encodings -------------------------------------------------------------

QString HttpUrlEncode(const QString& text) {
  static const char hex[] = "0123456789ABCDEF";
  QString out;
  out.reserve(text.size() * 3);
  auto escapeByte = [&](unsigned b) {
    out += QLatin1Char('%');
    out += QLatin1Char(hex[b >> 4]);
    out += QLatin1Char(hex[b & 15]);
  };
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t c = text[i].unicode();
    // strchr also finds the terminating NUL of its string, so the test for 0 is needed to have a
    // NUL character escaped as %00 rather than passed through.
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
        (c < 128 && std::strchr("!$'()*-.@_", char(c)) && c != 0)) {
      out += QChar(c);
    } else if (c == ' ') {
      out += QLatin1Char('+');
    } else if (c < 128) {
      escapeByte(c);
    } else {
      qsizetype len = 1;
      // Both halves of a surrogate pair are converted together, since a half alone has no UTF-8
      // form: U+1F600 becomes %F0%9F%98%80.
      if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) len = 2;
      for (char b : text.mid(i, len).toUtf8()) escapeByte(static_cast<unsigned char>(b));
      i += len - 1;
    }
  }
  return out;
}

// Collects bytes, not characters, because one character may be spread over several escapes: %C3%A9
// is "é" only once both bytes are there. The UTF-8 decoding therefore waits until the end. A "%"
// that starts neither "%%" nor two hex digits raises EBasicError with its position, counted from
// 0.
QString HttpUrlDecode(const QString& text) {
  QByteArray bytes;
  bytes.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c == QLatin1Char('+')) {
      bytes += ' ';
    } else if (c == QLatin1Char('%')) {
      // "%%" is taken as one literal percent sign, so "100%%" gives "100%". The second sign is
      // skipped, or it would start an escape of its own.
      if (i + 1 < text.size() && text[i + 1] == QLatin1Char('%')) {
        bytes += '%';
        ++i;
      } else if (i + 2 < text.size() && IsHexDigit(text[i + 1]) && IsHexDigit(text[i + 2])) {
        bytes += char(text.mid(i + 1, 2).toUInt(nullptr, 16));
        i += 2;
      } else {
        throw EBasicError(QStringLiteral("Invalid URL encoding at position %1").arg(i));
      }
    } else if (c.unicode() < 128) {
      bytes += char(c.unicode());
    } else {
      // Characters outside ASCII are accepted unescaped and added as UTF-8, so that they fit in
      // with the bytes of decoded escapes.
      qsizetype len = 1;
      if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) len = 2;
      bytes += text.mid(i, len).toUtf8();
      i += len - 1;
    }
  }
  return QString::fromUtf8(bytes);
}

// The apostrophe passes unchanged, so the result suits plain text and attributes in double quotes,
// not attributes in single quotes.
QString HttpHtmlEncode(const QString& text) {
  QString out;
  out.reserve(text.size());
  for (QChar c : text) {
    switch (c.unicode()) {
      case '&': out += QLatin1String("&amp;"); break;
      case '<': out += QLatin1String("&lt;"); break;
      case '>': out += QLatin1String("&gt;"); break;
      case '"': out += QLatin1String("&quot;"); break;
      default: out += c;
    }
  }
  return out;
}

// One pass from left to right; decoded output is not looked at again, so "&amp;lt;" gives "&lt;"
// and not "<". Named entities must match in lower case and with their semicolon. Whatever is not
// recognised stays as it was, "&" included.
QString HttpHtmlDecode(const QString& text) {
  static const struct { const char* entity; char16_t ch; } named[] = {
      {"&amp;", '&'}, {"&apos;", '\''}, {"&gt;", '>'}, {"&lt;", '<'}, {"&quot;", '"'}};
  QString out;
  out.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] != QLatin1Char('&')) {
      out += text[i];
      continue;
    }
    bool done = false;
    for (const auto& n : named) {
      const QLatin1String e(n.entity);
      if (QStringView(text).mid(i).startsWith(e)) {
        out += QChar(n.ch);
        // One less than the entity's length, as the loop's own step adds the last character.
        i += e.size() - 1;
        done = true;
        break;
      }
    }
    // Numeric form, decimal or hexadecimal: "&#65;" and "&#x41;" both give "A".
    if (!done && i + 2 < text.size() && text[i + 1] == QLatin1Char('#')) {
      // The semicolon may lie far ahead and belong to something else. The text up to it then fails
      // the digit test below, and the "&" is kept as plain text.
      const qsizetype semi = text.indexOf(QLatin1Char(';'), i + 2);
      if (semi > 0) {
        const bool hexForm = text[i + 2] == QLatin1Char('x') || text[i + 2] == QLatin1Char('X');
        const QString digits = text.mid(i + (hexForm ? 3 : 2), semi - i - (hexForm ? 3 : 2));
        bool ok = !digits.isEmpty();
        // isDigit also accepts the digits of other scripts, hence the added ASCII test.
        for (QChar d : digits) ok = ok && (hexForm ? IsHexDigit(d) : d.isDigit() && d.unicode() < 128);
        const uint code = ok ? digits.toUInt(&ok, hexForm ? 16 : 10) : 0;
        // Zero, surrogates and values above U+10FFFF are no characters to insert. A number too
        // large for uint has already cleared `ok` in toUInt.
        if (ok && code > 0 && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF)) {
          const char32_t cp = code;
          out += QString::fromUcs4(&cp, 1);
          i = semi;
          done = true;
        }
      }
    }
    if (!done) out += text[i];
  }
  return out;
}

// Goes by the last extension alone, in any case, without looking at the content: "photo.JPG" is
// image/jpeg, while "a.tar.gz" ends in ".gz" and gets the general binary type, as does a name
// without a dot.
QString HttpContentTypeForFile(const QString& fileName) {
  const QString name = fileName.toLower();
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  const QString ext = dot < 0 ? QString() : name.mid(dot);
  if (ext == QLatin1String(".jpg") || ext == QLatin1String(".jpeg")) return Latin("image/jpeg");
  if (ext == QLatin1String(".png")) return Latin("image/png");
  if (ext == QLatin1String(".gif")) return Latin("image/gif");
  if (ext == QLatin1String(".pdf")) return Latin("application/pdf");
  if (ext == QLatin1String(".txt")) return Latin("text/plain");
  if (ext == QLatin1String(".html")) return Latin("text/html");
  if (ext == QLatin1String(".xml")) return Latin("application/xml");
  if (ext == QLatin1String(".json")) return Latin("application/json");
  return Latin("application/octet-stream");
}

// ---- name/value lines ------------------------------------------------------

QString TNameValueLines::NameAt(int i) const {
  const QString& line = FLines[i];
  // The first "=" separates, so "a=b=c" has the name "a" and the value "b=c". A line without "="
  // is all name, with an empty value.
  const qsizetype eq = line.indexOf(QLatin1Char('='));
  return eq < 0 ? line : line.left(eq);
}

QString TNameValueLines::ValueAt(int i) const {
  const QString& line = FLines[i];
  const qsizetype eq = line.indexOf(QLatin1Char('='));
  return eq < 0 ? QString() : line.mid(eq + 1);
}

// Ignores case and returns the first match, or -1. A line with no "=" or with nothing before it is
// never found, though it still counts in Count().
int TNameValueLines::IndexOfName(const QString& name) const {
  for (int i = 0; i < Count(); ++i) {
    const QString& line = FLines[i];
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (eq > 0 && QStringView(line).left(eq).compare(name, Qt::CaseInsensitive) == 0) return i;
  }
  return -1;
}

QString TNameValueLines::Value(const QString& name) const {
  const int i = IndexOfName(name);
  return i < 0 ? QString() : ValueAt(i);
}

// An empty value removes the entry, so a name cannot be kept with an empty value. Replacing keeps
// the entry's place and the first spelling of its name: setting "accept" where "Accept=x" is
// stored changes only the part after "=".
void TNameValueLines::SetValue(const QString& name, const QString& value) {
  const int i = IndexOfName(name);
  if (value.isEmpty()) {
    if (i >= 0) FLines.removeAt(i);
  } else if (i >= 0) {
    FLines[i] = NameAt(i) + QLatin1Char('=') + value;
  } else {
    FLines.append(name + QLatin1Char('=') + value);
  }
}

void TNameValueLines::Remove(const QString& name) {
  const int i = IndexOfName(name);
  if (i >= 0) FLines.removeAt(i);
}

// ---- forms -----------------------------------------------------------------

void TBasHttpFormData::AddField(const QString& name, const QString& value) {
  FFields.push_back({TFormFieldType::fftText, name, value, QString(), QString()});
}

// The three AddFile forms build on each other: this one takes the file name from the path, the
// next finds the content type from that name, and AddFileTyped stores the result.
void TBasHttpFormData::AddFile(const QString& fieldName, const QString& filePath) {
  AddFileNamed(fieldName, filePath, QFileInfo(NativePath(filePath)).fileName());
}

void TBasHttpFormData::AddFileNamed(const QString& fieldName, const QString& filePath,
                                    const QString& fileName) {
  AddFileTyped(fieldName, filePath, fileName, HttpContentTypeForFile(fileName));
}

void TBasHttpFormData::AddFileTyped(const QString& fieldName, const QString& filePath,
                                    const QString& fileName, const QString& contentType) {
  // For a file, the member that holds the value of a text field holds the path. The file is not
  // opened or checked here, only when a request is built.
  FFields.push_back({TFormFieldType::fftFile, fieldName, filePath, fileName, contentType});
}

int TBasHttpFormData::GetFieldCount() const {
  return int(std::count_if(FFields.begin(), FFields.end(),
                           [](const TFormField& f) { return f.FieldType == TFormFieldType::fftText; }));
}

// Relies on there being two field types: what is not text is a file.
int TBasHttpFormData::GetFileCount() const { return int(FFields.size()) - GetFieldCount(); }

// Makes the parts in the order in which the fields were added. File parts carry only a path, not
// the content, so the file must still be there when the request is sent.
std::vector<TCurlPart> TBasHttpFormData::BuildMultipartFormData() const {
  std::vector<TCurlPart> parts;
  for (const TFormField& f : FFields) {
    TCurlPart p;
    p.name = f.Name.toUtf8();
    if (f.FieldType == TFormFieldType::fftText) {
      p.data = f.Value.toUtf8();
    } else {
      const QString path = NativePath(f.Value);
      // A path that is not a regular file at this moment is left out, and the other parts are sent
      // without it.
      if (!IsRegularFile(path)) continue;
      p.filePath = path;
      p.fileName = f.FileName.toUtf8();
      p.contentType = f.ContentType.toUtf8();
    }
    parts.push_back(std::move(p));
  }
  return parts;
}

// Only text fields take part; files have no place in this form. Fields a=1 and b="x y" give
// "a=1&b=x+y".
QString TBasHttpFormData::BuildUrlEncoded() const {
  QStringList pairs;
  for (const TFormField& f : FFields)
    if (f.FieldType == TFormFieldType::fftText)
      pairs << HttpUrlEncode(f.Name) + QLatin1Char('=') + HttpUrlEncode(f.Value);
  return pairs.join(QLatin1Char('&'));
}

// ---- client ----------------------------------------------------------------

TBasHttpClient::TBasHttpClient() : FClient(std::make_unique<TCurlSession>()) {
  gClients.push_back(this);
}

TBasHttpClient::~TBasHttpClient() {
  // From here on CheckHttpClient turns down a handle that still refers to this client.
  gClients.erase(std::remove(gClients.begin(), gClients.end(), this), gClients.end());
}

// Empties every field that describes the last response, including the client's own error, but not
// the shared gError. The decoded text goes together with its bytes, or LastResponseBody would
// return the text of an earlier response.
void TBasHttpClient::ClearLastResponse() {
  FLastStatusCode = 0;
  FLastStatusText.clear();
  FLastResponseHeaders.clear();
  FLastResponseBody.reset();
  FLastResponseBytes.clear();
  FLastResponseCookies.clear();
  FLastContentType.clear();
  FLastContentLength = 0;
  FLastRedirectUrl.clear();
  FLastError = 0;
  FLastErrorMsg.clear();
  FLastTooLarge = false;
}

QString TBasHttpClient::BuildQueryString() const {
  QStringList pairs;
  for (int i = 0; i < FQueryParams.Count(); ++i)
    pairs << HttpUrlEncode(FQueryParams.NameAt(i)) + QLatin1Char('=') +
                 HttpUrlEncode(FQueryParams.ValueAt(i));
  return pairs.join(QLatin1Char('&'));
}

QString TBasHttpClient::BuildFullUrl(const QString& endpoint) {
  QString url;
  const bool absolute =
      endpoint.startsWith(QLatin1String("http://")) || endpoint.startsWith(QLatin1String("https://"));
  if (absolute || FBaseUrl.isEmpty()) {
    url = endpoint;
  } else {
    const bool baseSlash = FBaseUrl.endsWith(QLatin1Char('/'));
    const bool endSlash = endpoint.startsWith(QLatin1Char('/'));
    if (baseSlash && endSlash)
      url = FBaseUrl + endpoint.mid(1);
    else if (baseSlash || endSlash)
      url = FBaseUrl + endpoint;
    else
      url = FBaseUrl + QLatin1Char('/') + endpoint;
  }
  const QString query = BuildQueryString();
  // An endpoint may bring its own query; the parameters then continue it with "&" instead of
  // starting a second one with "?".
  if (!query.isEmpty()) url += (url.contains(QLatin1Char('?')) ? QLatin1Char('&') : QLatin1Char('?')) + query;
  FLastRequestUrl = url;
  return url;
}

// Returns the value of the Authorization header for the chosen scheme. An empty result means that
// ExecuteRequest sends no such header.
QString TBasHttpClient::GetAuthHeader() const {
  if (FAuthType == QLatin1String("basic")) {
    // One line, whatever its length.
    QByteArray b64 = Base64EncodeBytes((FAuthUsername + QLatin1Char(':') + FAuthPassword).toUtf8());
    // Base64EncodeBytes adds a line break after every 19 groups of three bytes, so 55 bytes of
    // name and password already get one. A header value must not contain it.
    b64.replace("\r\n", "");
    return QStringLiteral("Basic ") + QString::fromLatin1(b64);
  }
  if (FAuthType == QLatin1String("bearer")) return QStringLiteral("Bearer ") + FAuthToken;
  // The program supplies the whole value here, the name of the scheme included.
  if (FAuthType == QLatin1String("custom")) return FAuthHeader;
  return QString();
}

// Sends one request and stores the answer. True means that a response arrived and was stored,
// whatever its status, so a 404 counts as success here. POST and PUT take `multipart` first, then
// `bodyStream`, then `body`; DELETE, HEAD and OPTIONS send none of them. With GET, `download`
// receives the data as it arrives, and the body is not stored. The stream and the parts are
// borrowed, so they must live until the call returns.
bool TBasHttpClient::ExecuteRequest(const QString& method, const QString& url, const QString& body,
                                    QIODevice* bodyStream, const std::vector<TCurlPart>* multipart,
                                    const std::function<bool(QByteArrayView)>& download) {
  // Comes before anything that can fail, so that no early return leaves the previous response to
  // be read as the new one.
  ClearLastResponse();
  FLastRequestMethod = method;

  TCurlRequest req;
  req.url = CurlUrlBytes(BuildFullUrl(url));
  req.connectTimeoutMs = FTimeout;
  req.idleTimeoutMs = FResponseTimeout;
  // A program may set any number; a negative limit is passed on as 0, here and for the body size.
  req.totalTimeoutMs = std::max(FTotalTimeout, 0);
  req.maxBodyBytes = std::max<qint64>(FMaxBodyBytes, 0);
  // The windows repaint meanwhile and the stop key abandons the request.
  req.abortRequested = [] { return PollStopRequest(); };
  req.followRedirects = FFollowRedirects;
  req.maxRedirects = FMaxRedirects;
  // The other proxy settings count only while a host is set.
  if (!FProxyHost.isEmpty()) {
    req.proxyHost = FProxyHost.toUtf8();
    req.proxyPort = FProxyPort;
    req.proxyUser = FProxyUsername.toUtf8();
    req.proxyPassword = FProxyPassword.toUtf8();
  }

  // Pairs of header name and setting. An empty setting adds no header, which is how a program
  // leaves one out.
  const std::pair<const char*, const QString*> settings[] = {
      {"User-Agent", &FUserAgent},       {"Accept", &FAccept},
      {"Accept-Encoding", &FAcceptEncoding}, {"Accept-Charset", &FAcceptCharset},
      {"Accept-Language", &FAcceptLanguage}, {"Content-Type", &FContentType}};
  for (const auto& [name, value] : settings)
    if (!value->isEmpty()) SetCurlHeader(req.headers, Latin(name), *value);
  for (int i = 0; i < FHeaders.Count(); ++i) SetCurlHeader(req.headers, FHeaders.NameAt(i), FHeaders.ValueAt(i));
  const QString auth = GetAuthHeader();
  if (!auth.isEmpty()) SetCurlHeader(req.headers, QStringLiteral("Authorization"), auth);
  // All cookies go into one header, as in "a=1; b=2".
  if (FCookies.Count() > 0) {
    QStringList pairs;
    for (int i = 0; i < FCookies.Count(); ++i)
      pairs << FCookies.NameAt(i) + QLatin1Char('=') + FCookies.ValueAt(i);
    SetCurlHeader(req.headers, QStringLiteral("Cookie"), pairs.join(QLatin1String("; ")));
  }

  // Methods are matched in any case, while FLastRequestMethod keeps the caller's spelling.
  const QString m = method.toUpper();
  req.method = m.toLatin1();
  if (m == QLatin1String("GET")) {
    if (download) req.onData = download;
  } else if (m == QLatin1String("POST") || m == QLatin1String("PUT") || m == QLatin1String("PATCH")) {
    // PATCH passes over `multipart` and goes on to the stream or the text.
    if (multipart && m != QLatin1String("PATCH")) {
      req.multipart = true;
      req.parts = *multipart;
    } else if (bodyStream) {
      req.bodyDevice = bodyStream;
    } else {
      req.body = body.toUtf8();
    }
  } else if (m != QLatin1String("DELETE") && m != QLatin1String("HEAD") &&
             m != QLatin1String("OPTIONS")) {
    FLastError = 6;
    FLastErrorMsg = QStringLiteral("Unknown HTTP method: ") + method;
    return false;
  }

  TCurlResponse resp;
  QString error;
  if (!FClient->Perform(req, resp, error)) {
    // Has to come before the lines below, since it also resets the error fields that they set.
    ClearLastResponse();
    FLastError = 3;
    FLastErrorMsg = error;
    // Kept for Download, which reports a body over the limit as a file error.
    FLastTooLarge = resp.tooLarge;
    SetHttpError(3, error);
    return false;
  }
  if (!StoreResponse(resp, bool(download))) {
    // A response whose text passes the cap counts as failed as a whole: its status and headers,
    // stored by then, are dropped too.
    ClearLastResponse();
    FLastError = 3;
    FLastErrorMsg = TooLongText();
    SetHttpError(3, FLastErrorMsg);
    return false;
  }
  return true;
}

// Reads back what a download has written, so that the body can be asked for as after any other
// request. False with error 7 says only that the body is not available; the downloaded file is not
// affected.
bool TBasHttpClient::LoadBodyFromDownload(const TReplacingFile& file) {
  QByteArray bytes;
  // More bytes than the cap are not read: in the usual encodings their
  // text would pass the cap too.
  const int err = file.ReadWritten(bytes, TUtils::MaxTextLength);
  if (!err && StoreBody(std::move(bytes))) return true;
  // EFBIG stands for the cap, so it gets the same message as a body whose bytes were read but
  // whose text is too long.
  SetHttpError(7, err && err != EFBIG ? QStringLiteral("Cannot read the download. ") + ErrnoText(err) : TooLongText());
  return false;
}

// Keeps the bytes and puts off decoding where the text surely fits the cap. Otherwise the text is
// decoded now to find out, and kept so that the work is not done twice. FLastContentType must be
// set before, as the decoding depends on it. On false, neither the new bytes nor a text are
// stored.
bool TBasHttpClient::StoreBody(QByteArray bytes) {
  FLastResponseBody.reset();  // the text of these bytes, decoded when asked for
  if (!CurlBodyTextSurelyWithin(bytes, FLastContentType, TUtils::MaxTextLength)) {
    std::optional<QString> text = CurlBodyTextWithin(bytes, FLastContentType, TUtils::MaxTextLength);
    if (!text) return false;
    FLastResponseBody = std::move(*text);
  }
  FLastResponseBytes = std::move(bytes);
  return true;
}

// Decodes on the first call and keeps the result, so that programs which never ask for the text do
// not pay for it. The reference holds only until the response is cleared or replaced.
const QString& TBasHttpClient::LastResponseBody() {
  if (!FLastResponseBody) FLastResponseBody = CurlBodyText(FLastResponseBytes, FLastContentType);
  return *FLastResponseBody;
}

// Copies curl's response into the FLast fields. The Content-Type is taken first because StoreBody
// decodes by it. False means that the body's text passes the cap; the fields are then half filled,
// and ExecuteRequest clears them.
bool TBasHttpClient::StoreResponse(const TCurlResponse& response, bool download) {
  ClearLastResponse();
  FLastStatusCode = response.status;
  FLastStatusText = QString::fromUtf8(response.reason);
  if (const QByteArray* ct = FindCurlHeader(response.headers, "Content-Type"))
    FLastContentType = QString::fromUtf8(*ct);
  // A download's body has already gone to the file; LoadBodyFromDownload fetches it from there
  // later.
  if (!download && !StoreBody(response.body)) return false;
  // -1 tells a missing or unreadable length from a real 0. Chunked responses, for example, come
  // without this header.
  FLastContentLength = -1;
  if (const QByteArray* cl = FindCurlHeader(response.headers, "Content-Length")) {
    bool ok = false;
    const qint64 n = cl->trimmed().toLongLong(&ok);
    if (ok) FLastContentLength = n;
  }
  for (const TCurlHeader& h : response.headers) {
    const QString name = QString::fromUtf8(h.name);
    const QString value = QString::fromUtf8(h.value);
    // Repeated headers are all kept, in the order received, which the access by index relies on.
    FLastResponseHeaders.emplace_back(name, value);
    if (name.compare(QLatin1String("Set-Cookie"), Qt::CaseInsensitive) == 0) {
      // Only the part before the first ";" is the cookie: "id=7; Path=/; HttpOnly" gives the name
      // "id" and the value "7". A pair without a name is passed over. These cookies are for the
      // program to read; they are not copied to FCookies, which holds the ones to send.
      const QString pair = value.section(QLatin1Char(';'), 0, 0).trimmed();
      const qsizetype eq = pair.indexOf(QLatin1Char('='));
      if (eq > 0) FLastResponseCookies.emplace_back(pair.left(eq).trimmed(), pair.mid(eq + 1).trimmed());
    }
  }
  if (const QByteArray* loc = FindCurlHeader(response.headers, "Location"))
    FLastRedirectUrl = QString::fromUtf8(*loc);
  return true;
}

// ---- built-ins -------------------------------------------------------------

namespace {

using TClient = TBasHttpClient;

// Turns a handle into a living client, or sets error 1 with the built-in's name and returns null.
// Every built-in that takes a client goes through here, so the code after it need only test for
// null.
TClient* CheckHttpClient(THandle h, const char* name) {
  if (h == 0) {
    SetHttpError(1, Latin(name) + QStringLiteral(": Client is nil"));
    return nullptr;
  }
  auto* c = ResolveHandle<TClient>(h, kHttpClientKind);
  // The kind alone is not enough: the object must also still be in the list of living clients.
  if (!c || std::find(gClients.begin(), gClients.end(), c) == gClients.end()) {
    SetHttpError(1, Latin(name) + QStringLiteral(": Invalid client pointer"));
    return nullptr;
  }
  return c;
}

// The file built-ins report a bad client as a file error, keeping its message.
TClient* CheckFileClient(THandle h, const char* name) {
  TClient* c = CheckHttpClient(h, name);
  if (!c) gError.code = 7;
  return c;
}

// Returns null for a bad handle without setting an error; CheckForm is the variant that reports
// it.
TBasHttpFormData* FormOf(THandle h) { return ResolveHandle<TBasHttpFormData>(h, kHttpFormKind); }

TBasHttpFormData* CheckForm(THandle h, const char* name) {
  TBasHttpFormData* f = FormOf(h);
  if (!f) SetHttpError(10, Latin(name) + QStringLiteral(": Form is nil"));
  return f;
}

// Makes a new object reachable by handle and, where there is a garbage collector, enters it there
// under its tag. Returns the object so that the caller can go on to its Handle().
template <class T>
T* Register(T* obj, const THandleKind& kind, const QString& tag) {
  RegisterHandle(obj, kind);
  if (GarbageCollector) GarbageCollector->Add(obj, tag);
  return obj;
}

TAsmData Num(double v) { return TAsmData::Number(v); }
TAsmData Text(QString s) { return TAsmData::Text(std::move(s)); }

// Setter: runs f on a good client; returns the handle given either way.
template <class F>
TAsmData Set(TArgs a, const char* name, F f) {
  // The handle comes back even after a failure, so calls can be nested; a program learns of the
  // failure from http_error.
  if (TClient* c = CheckHttpClient(a[0].p, name)) f(*c);
  return TAsmData::Handle(a[0].p);
}
// Reader of a number or a text; the empty result for a bad client.
template <class F>
TAsmData GetNum(TArgs a, const char* name, F f) {
  // Counts, flags and lengths all become a double. A 0 may be the real value or stand for a bad
  // client; only the error state tells which.
  TClient* c = CheckHttpClient(a[0].p, name);
  return Num(c ? double(f(*c)) : 0.0);
}
template <class F>
TAsmData GetText(TArgs a, const char* name, F f) {
  TClient* c = CheckHttpClient(a[0].p, name);
  return Text(c ? f(*c) : QString());
}

// A request with a text body (or none); the result is the response body text.
TAsmData Request(TArgs a, const char* name, const char* method, bool withBody) {
  TClient* c = CheckHttpClient(a[0].p, name);
  if (!c) return Text(QString());
  // The third argument is read only with `withBody`, as the built-ins for GET, DELETE and OPTIONS
  // take just two. The outcome is not tested: after a failure the response has been cleared, and
  // the reason is in the error state.
  c->ExecuteRequest(Latin(method), a[1].s, withBody ? a[2].s : QString());
  return Text(c->LastResponseBody());
}

// The client lives for this call only, so the body is all a program gets; status and headers go
// with it. An error survives in gError.
TAsmData SimpleRequest(const char* method, const QString& url, const QString& body) {
  TClient c;
  c.ExecuteRequest(Latin(method), url, body);
  return Text(c.LastResponseBody());
}

TAsmData FormRequest(TArgs a, const char* name, const char* method, bool urlEncoded) {
  TClient* c = CheckHttpClient(a[0].p, name);
  if (!c) return Text(QString());
  TBasHttpFormData* form = CheckForm(a[2].p, name);
  if (!form) return Text(QString());
  if (urlEncoded) {
    // The setting stays on the client, so later requests send this type too until it is changed.
    c->FContentType = QStringLiteral("application/x-www-form-urlencoded");
    c->ExecuteRequest(Latin(method), a[1].s, form->BuildUrlEncoded());
  } else {
    // Held in a variable because ExecuteRequest takes only a pointer to the parts.
    const std::vector<TCurlPart> parts = form->BuildMultipartFormData();
    c->ExecuteRequest(Latin(method), a[1].s, QString(), nullptr, &parts);
  }
  return Text(c->LastResponseBody());
}

// GET into a file; 1 when the status is exactly 200. The content is saved
// as any file is, once a response arrived, whatever its status; a request
// that got no response or a write that failed leaves the old file as it
// was where the save can keep it.
double Download(TClient& c, const QString& url, const QString& path) {
  const QString target = NativePath(path);
  TReplacingFile file;
  // The target is opened before the request, so a path that cannot be written costs no transfer.
  if (const int err = file.Open(target)) {
    SetHttpError(7, FileCreateErrorText(target, err));
    return 0;
  }
  int writeErr = 0;
  const bool got = c.ExecuteRequest(QStringLiteral("GET"), url, QString(), nullptr, nullptr,
                                    [&](QByteArrayView data) { return (writeErr = file.Write(data)) == 0; });
  // Looked at before `got`: a refused write makes the callback return false, which breaks off the
  // transfer, and the program should see the file error rather than the network error that follows
  // from it.
  if (writeErr) {
    SetHttpError(7, FileCreateErrorText(target, writeErr));
    return 0;
  }
  // The file stays as it was rather than holding a cut-off body.
  if (!got) {
    // ExecuteRequest has set error 3 by now; a body over the limit is reported as a file error
    // instead, with the same message.
    if (c.FLastTooLarge) SetHttpError(7, c.FLastErrorMsg);
    return 0;
  }
  // The result is left aside on purpose: a body too long to keep as text sets error 7, but the
  // file is still committed and the return value still follows the status.
  c.LoadBodyFromDownload(file);
  if (const int err = file.Commit()) {
    SetHttpError(7, FileCreateErrorText(target, err));
    return 0;
  }
  // The page of a 404 has been saved as well by now, yet gives 0.
  return c.FLastStatusCode == 200 ? 1 : 0;
}

// POST or PUT of a file's bytes, unchanged, as the body. A FIFO or a
// device is read first, as a stream, to its end.
TAsmData Upload(TArgs a, const char* name, const char* method) {
  TClient* c = CheckFileClient(a[0].p, name);
  if (!c) return Text(QString());
  const QString path = NativePath(a[2].s);
  if (!IsFile(path)) {
    SetHttpError(7, QStringLiteral("File not found: ") + a[2].s);
    return Text(QString());
  }
  // At most one of the two is opened. Both are declared here because ExecuteRequest borrows the
  // device and reads from it until it returns.
  QFile file;
  QBuffer stream;
  int err = 0;
  // A regular file is streamed from the disk whatever its size; anything else is read into memory
  // first, up to the text cap.
  if (IsRegularFile(path)) {
    const int fd = ::open(EncodePath(path).constData(), O_RDONLY | O_CLOEXEC);
    // After a successful file.open the descriptor belongs to QFile, which closes it through
    // AutoCloseHandle. If that open fails, it still belongs to this code and is closed here.
    if (fd < 0) err = errno;
    else if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) err = EIO, ::close(fd);
  } else {
    QByteArray bytes;
    err = ReadWholeFile(path, bytes, TUtils::MaxTextLength);
    stream.setData(bytes);
    stream.open(QIODevice::ReadOnly);
  }
  if (err) {
    SetHttpError(7, FileOpenErrorText(path, err));
    return Text(QString());
  }
  // `file` is open only for a regular file, so this picks the one that was filled above.
  c->ExecuteRequest(Latin(method), a[1].s, QString(), file.isOpen() ? static_cast<QIODevice*>(&file) : &stream);
  return Text(c->LastResponseBody());
}

template <class F>
TAsmData FormSet(TArgs a, const char* name, F f) {
  // The counterpart of Set for forms: a bad handle sets error 10, and the handle is returned
  // either way.
  if (TBasHttpFormData* form = CheckForm(a[0].p, name)) f(*form);
  return TAsmData::Handle(a[0].p);
}

// One line for each pair, the last one also ending in CR LF. There is no blank after the
// separator, so headers read "Name:value".
QString JoinPairs(const std::vector<std::pair<QString, QString>>& list, QChar sep) {
  QString out;
  for (const auto& [n, v] : list) out += n + sep + v + QLatin1String("\r\n");
  return out;
}

// The first match wins and case is ignored, for cookies as well as headers. Of several Set-Cookie
// headers it finds just the first; the others can be read by index. An empty result may be a
// missing name or an empty value.
QString FindPair(const std::vector<std::pair<QString, QString>>& list, const QString& name) {
  for (const auto& [n, v] : list)
    if (n.compare(name, Qt::CaseInsensitive) == 0) return v;
  return QString();
}

// Name or value of response header `index` (from 0); empty outside the list.
QString HeaderPart(const TClient& c, double index, bool name) {
  const int i = TruncToInt32(index);
  // The negative test must come first, since the cast to std::size_t would turn -1 into a huge
  // number.
  if (i < 0 || std::size_t(i) >= c.FLastResponseHeaders.size()) return QString();
  return name ? c.FLastResponseHeaders[std::size_t(i)].first : c.FLastResponseHeaders[std::size_t(i)].second;
}

// Both ends are included. Without a response the status is 0, which lies in none of the ranges
// asked for below, so the tests for success and for errors all give 0.
bool StatusIn(const TClient& c, int lo, int hi) {
  return c.FLastStatusCode >= lo && c.FLastStatusCode <= hi;
}

// In a key, the signs after "@" stand for the arguments: "#" a handle, "$" a text and "n" a
// number, read below as p, s and n of a[]. A sign before "@" gives the kind of the result, a
// number if there is none. Two keys may share a name and differ in arguments, as http_client#
// does. A changed signature needs its a[] indexes changed with it.
const TBuiltin kHttpBuiltins[] = {
    // error state
    {"http_error@", [](TArgs) { return Num(gError.code); }},
    {"http_errormsg$@", [](TArgs) { return Text(gError.message); }},
    {"http_strerror$@n", [](TArgs a) { return Text(HttpErrorText(TruncToInt32(a[0].n))); }},
    {"http_clearerror@", [](TArgs) { SetHttpError(0, QString()); return Num(1); }},
    // clients
    {"http_client#@",
     [](TArgs) { return TAsmData::Handle(Register(new TClient, kHttpClientKind, kHttpTag)->Handle()); }},
    {"http_client#@$",
     [](TArgs a) {
       TClient* c = Register(new TClient, kHttpClientKind, kHttpTag);
       c->FBaseUrl = a[0].s;
       return TAsmData::Handle(c->Handle());
     }},
    {"http_free@#",
     [](TArgs a) {
       // A handle of 0 gives 0 without touching the error state; any other bad handle also sets
       // error 1.
       if (a[0].p == 0) return Num(0);
       TClient* c = CheckHttpClient(a[0].p, "http_free");
       if (!c) return Num(0);
       FreeRegisteredObject(c);
       return Num(1);
     }},
    {"http_reset#@#",
     [](TArgs a) {
       // Clears what belongs to single requests: headers, cookies, query parameters,
       // authentication and the last response. The base URL, timeouts, proxy, content type and the
       // other settings remain.
       return Set(a, "http_reset#", [](TClient& c) {
         c.FHeaders.Clear();
         c.FCookies.Clear();
         c.FQueryParams.Clear();
         c.ClearLastResponse();
         c.FAuthType.clear();
         c.FAuthUsername.clear();
         c.FAuthPassword.clear();
         c.FAuthToken.clear();
         c.FAuthHeader.clear();
       });
     }},
    // settings
    {"http_baseurl#@#$", [](TArgs a) { return Set(a, "http_baseurl#", [&](TClient& c) { c.FBaseUrl = a[1].s; }); }},
    {"http_baseurl$@#", [](TArgs a) { return GetText(a, "http_baseurl$", [](TClient& c) { return c.FBaseUrl; }); }},
    {"http_timeout#@#n",
     [](TArgs a) { return Set(a, "http_timeout#", [&](TClient& c) { c.FTimeout = TruncToInt32(a[1].n); }); }},
    {"http_timeout@#", [](TArgs a) { return GetNum(a, "http_timeout", [](TClient& c) { return c.FTimeout; }); }},
    {"http_responsetimeout#@#n",
     [](TArgs a) {
       // Passed on as the idle limit in milliseconds, while http_timeout# limits connecting and
       // http_totaltimeout# the request as a whole.
       return Set(a, "http_responsetimeout#", [&](TClient& c) { c.FResponseTimeout = TruncToInt32(a[1].n); });
     }},
    {"http_totaltimeout#@#n",
     [](TArgs a) {
       return Set(a, "http_totaltimeout#", [&](TClient& c) { c.FTotalTimeout = TruncToInt32(a[1].n); });
     }},
    {"http_totaltimeout@#",
     [](TArgs a) { return GetNum(a, "http_totaltimeout", [](TClient& c) { return c.FTotalTimeout; }); }},
    {"http_maxbody#@#n",
     [](TArgs a) { return Set(a, "http_maxbody#", [&](TClient& c) { c.FMaxBodyBytes = TruncToInt64(a[1].n); }); }},
    {"http_maxbody@#", [](TArgs a) { return GetNum(a, "http_maxbody", [](TClient& c) { return c.FMaxBodyBytes; }); }},
    {"http_useragent#@#$", [](TArgs a) { return Set(a, "http_useragent#", [&](TClient& c) { c.FUserAgent = a[1].s; }); }},
    {"http_contenttype#@#$",
     [](TArgs a) { return Set(a, "http_contenttype#", [&](TClient& c) { c.FContentType = a[1].s; }); }},
    {"http_accept#@#$", [](TArgs a) { return Set(a, "http_accept#", [&](TClient& c) { c.FAccept = a[1].s; }); }},
    {"http_followredirects#@#n",
     [](TArgs a) { return Set(a, "http_followredirects#", [&](TClient& c) { c.FFollowRedirects = a[1].n != 0; }); }},
    {"http_maxredirects#@#n",
     [](TArgs a) {
       return Set(a, "http_maxredirects#", [&](TClient& c) { c.FMaxRedirects = TruncToInt32(a[1].n); });
     }},
    {"http_validatessl#@#n",
     [](TArgs a) { return Set(a, "http_validatessl#", [&](TClient& c) { c.FValidateSSL = a[1].n != 0; }); }},
    // query parameters
    {"http_param#@#$$",
     [](TArgs a) { return Set(a, "http_param#", [&](TClient& c) { c.FQueryParams.SetValue(a[1].s, a[2].s); }); }},
    {"http_param$@#$",
     [](TArgs a) { return GetText(a, "http_param$", [&](TClient& c) { return c.FQueryParams.Value(a[1].s); }); }},
    {"http_paramremove#@#$",
     [](TArgs a) { return Set(a, "http_paramremove#", [&](TClient& c) { c.FQueryParams.Remove(a[1].s); }); }},
    {"http_paramclear#@#", [](TArgs a) { return Set(a, "http_paramclear#", [](TClient& c) { c.FQueryParams.Clear(); }); }},
    // request headers
    {"http_header#@#$$",
     [](TArgs a) { return Set(a, "http_header#", [&](TClient& c) { c.FHeaders.SetValue(a[1].s, a[2].s); }); }},
    {"http_header$@#$",
     [](TArgs a) { return GetText(a, "http_header$", [&](TClient& c) { return c.FHeaders.Value(a[1].s); }); }},
    {"http_headerremove#@#$",
     [](TArgs a) { return Set(a, "http_headerremove#", [&](TClient& c) { c.FHeaders.Remove(a[1].s); }); }},
    {"http_headerclear#@#", [](TArgs a) { return Set(a, "http_headerclear#", [](TClient& c) { c.FHeaders.Clear(); }); }},
    {"http_headercount@#",
     [](TArgs a) { return GetNum(a, "http_headercount", [](TClient& c) { return c.FHeaders.Count(); }); }},
    // authentication
    {"http_basicauth#@#$$",
     [](TArgs a) {
       // One scheme is in force at a time, chosen by FAuthType. The values of another scheme stay
       // stored but unused until http_clearauth# or http_reset# clears them.
       return Set(a, "http_basicauth#", [&](TClient& c) {
         c.FAuthType = QStringLiteral("basic");
         c.FAuthUsername = a[1].s;
         c.FAuthPassword = a[2].s;
       });
     }},
    {"http_bearerauth#@#$",
     [](TArgs a) {
       return Set(a, "http_bearerauth#", [&](TClient& c) {
         c.FAuthType = QStringLiteral("bearer");
         c.FAuthToken = a[1].s;
       });
     }},
    {"http_customauth#@#$",
     [](TArgs a) {
       return Set(a, "http_customauth#", [&](TClient& c) {
         c.FAuthType = QStringLiteral("custom");
         c.FAuthHeader = a[1].s;
       });
     }},
    {"http_clearauth#@#",
     [](TArgs a) {
       return Set(a, "http_clearauth#", [](TClient& c) {
         c.FAuthType.clear();
         c.FAuthUsername.clear();
         c.FAuthPassword.clear();
         c.FAuthToken.clear();
         c.FAuthHeader.clear();
       });
     }},
    // cookies to send
    {"http_cookie#@#$$",
     [](TArgs a) { return Set(a, "http_cookie#", [&](TClient& c) { c.FCookies.SetValue(a[1].s, a[2].s); }); }},
    {"http_cookie$@#$",
     [](TArgs a) { return GetText(a, "http_cookie$", [&](TClient& c) { return c.FCookies.Value(a[1].s); }); }},
    {"http_cookieremove#@#$",
     [](TArgs a) { return Set(a, "http_cookieremove#", [&](TClient& c) { c.FCookies.Remove(a[1].s); }); }},
    {"http_cookieclear#@#", [](TArgs a) { return Set(a, "http_cookieclear#", [](TClient& c) { c.FCookies.Clear(); }); }},
    {"http_cookiecount@#",
     [](TArgs a) { return GetNum(a, "http_cookiecount", [](TClient& c) { return c.FCookies.Count(); }); }},
    // proxy
    {"http_proxy#@#$n",
     [](TArgs a) {
       return Set(a, "http_proxy#", [&](TClient& c) {
         // Does not touch the proxy's name and password, so http_proxyauth# may be called before
         // or after.
         c.FProxyHost = a[1].s;
         c.FProxyPort = TruncToInt32(a[2].n);
       });
     }},
    {"http_proxyauth#@#$$",
     [](TArgs a) {
       return Set(a, "http_proxyauth#", [&](TClient& c) {
         c.FProxyUsername = a[1].s;
         c.FProxyPassword = a[2].s;
       });
     }},
    {"http_clearproxy#@#",
     [](TArgs a) {
       return Set(a, "http_clearproxy#", [](TClient& c) {
         c.FProxyHost.clear();
         c.FProxyUsername.clear();
         c.FProxyPassword.clear();
         c.FProxyPort = 0;
       });
     }},
    // requests
    {"http_get$@#$", [](TArgs a) { return Request(a, "http_get$", "GET", false); }},
    {"http_post$@#$$", [](TArgs a) { return Request(a, "http_post$", "POST", true); }},
    {"http_postformstr$@#$$",
     [](TArgs a) {
       // Sets the type only on a good client; with a bad handle, Request below checks again and
       // returns the empty text.
       if (TClient* c = CheckHttpClient(a[0].p, "http_postformstr$"))
         c->FContentType = QStringLiteral("application/x-www-form-urlencoded");
       return Request(a, "http_postformstr$", "POST", true);
     }},
    {"http_put$@#$$", [](TArgs a) { return Request(a, "http_put$", "PUT", true); }},
    {"http_patch$@#$$", [](TArgs a) { return Request(a, "http_patch$", "PATCH", true); }},
    {"http_delete$@#$", [](TArgs a) { return Request(a, "http_delete$", "DELETE", false); }},
    {"http_head@#$",
     [](TArgs a) {
       TClient* c = CheckHttpClient(a[0].p, "http_head");
       if (!c) return Num(0);
       c->ExecuteRequest(QStringLiteral("HEAD"), a[1].s);
       // A HEAD response has no body, so the status is the result; 0 means a bad client or no
       // response.
       return Num(c->FLastStatusCode);
     }},
    {"http_options$@#$", [](TArgs a) { return Request(a, "http_options$", "OPTIONS", false); }},
    // encodings
    {"http_urlencode$@$", [](TArgs a) { return Text(HttpUrlEncode(a[0].s)); }},
    {"http_urldecode$@$", [](TArgs a) { return Text(HttpUrlDecode(a[0].s)); }},
    {"http_htmlencode$@$", [](TArgs a) { return Text(HttpHtmlEncode(a[0].s)); }},
    {"http_htmldecode$@$", [](TArgs a) { return Text(HttpHtmlDecode(a[0].s)); }},
    // throw-away clients
    {"http_simpleget$@$", [](TArgs a) { return SimpleRequest("GET", a[0].s, QString()); }},
    {"http_simplepost$@$$", [](TArgs a) { return SimpleRequest("POST", a[0].s, a[1].s); }},
    // forms
    {"http_form#@",
     [](TArgs) {
       return TAsmData::Handle(Register(new TBasHttpFormData, kHttpFormKind, kHttpFormTag)->Handle());
     }},
    {"http_formfield#@#$$",
     [](TArgs a) { return FormSet(a, "http_formfield#", [&](TBasHttpFormData& f) { f.AddField(a[1].s, a[2].s); }); }},
    {"http_formfile#@#$$",
     [](TArgs a) { return FormSet(a, "http_formfile#", [&](TBasHttpFormData& f) { f.AddFile(a[1].s, a[2].s); }); }},
    {"http_formfilenamed#@#$$$",
     [](TArgs a) {
       return FormSet(a, "http_formfilenamed#", [&](TBasHttpFormData& f) { f.AddFileNamed(a[1].s, a[2].s, a[3].s); });
     }},
    {"http_formfiletype#@#$$$$",
     [](TArgs a) {
       return FormSet(a, "http_formfiletype#",
                      [&](TBasHttpFormData& f) { f.AddFileTyped(a[1].s, a[2].s, a[3].s, a[4].s); });
     }},
    {"http_formclear#@#",
     [](TArgs a) {
       // FormOf instead of CheckForm: a bad handle is passed over without an error, as in the form
       // built-ins below that count, encode and free.
       if (TBasHttpFormData* f = FormOf(a[0].p)) f->Clear();
       return TAsmData::Handle(a[0].p);
     }},
    {"http_formfieldcount@#",
     [](TArgs a) {
       TBasHttpFormData* f = FormOf(a[0].p);
       return Num(f ? f->GetFieldCount() : 0);
     }},
    {"http_formfilecount@#",
     [](TArgs a) {
       TBasHttpFormData* f = FormOf(a[0].p);
       return Num(f ? f->GetFileCount() : 0);
     }},
    {"http_formurlencoded$@#",
     [](TArgs a) {
       TBasHttpFormData* f = FormOf(a[0].p);
       return Text(f ? f->BuildUrlEncoded() : QString());
     }},
    {"http_formfree@#",
     [](TArgs a) {
       TBasHttpFormData* f = FormOf(a[0].p);
       if (!f) return Num(0);
       FreeRegisteredObject(f);
       return Num(1);
     }},
    {"http_postform$@#$#", [](TArgs a) { return FormRequest(a, "http_postform$", "POST", false); }},
    {"http_postformurl$@#$#", [](TArgs a) { return FormRequest(a, "http_postformurl$", "POST", true); }},
    {"http_putform$@#$#", [](TArgs a) { return FormRequest(a, "http_putform$", "PUT", false); }},
    // the last response
    {"http_status@#", [](TArgs a) { return GetNum(a, "http_status", [](TClient& c) { return c.FLastStatusCode; }); }},
    {"http_statustext$@#",
     [](TArgs a) { return GetText(a, "http_statustext$", [](TClient& c) { return c.FLastStatusText; }); }},
    {"http_body$@#", [](TArgs a) { return GetText(a, "http_body$", [](TClient& c) { return c.LastResponseBody(); }); }},
    {"http_bodybase64$@#",
     [](TArgs a) {
       // Encodes the bytes as received, so images and other binary content survive, which they
       // might not as the decoded text of http_body$.
       return GetText(a, "http_bodybase64$", [](TClient& c) { return Base64Encode(c.FLastResponseBytes); });
     }},
    {"http_respheader$@#$",
     [](TArgs a) {
       return GetText(a, "http_respheader$", [&](TClient& c) { return FindPair(c.FLastResponseHeaders, a[1].s); });
     }},
    {"http_respheaders$@#",
     [](TArgs a) {
       return GetText(a, "http_respheaders$",
                      [](TClient& c) { return JoinPairs(c.FLastResponseHeaders, QLatin1Char(':')); });
     }},
    {"http_respheadercount@#",
     [](TArgs a) {
       return GetNum(a, "http_respheadercount", [](TClient& c) { return c.FLastResponseHeaders.size(); });
     }},
    {"http_respheadername$@#n",
     [](TArgs a) {
       return GetText(a, "http_respheadername$", [&](TClient& c) { return HeaderPart(c, a[1].n, true); });
     }},
    {"http_respheadervalue$@#n",
     [](TArgs a) {
       return GetText(a, "http_respheadervalue$", [&](TClient& c) { return HeaderPart(c, a[1].n, false); });
     }},
    {"http_respcookie$@#$",
     [](TArgs a) {
       return GetText(a, "http_respcookie$", [&](TClient& c) { return FindPair(c.FLastResponseCookies, a[1].s); });
     }},
    {"http_respcookies$@#",
     [](TArgs a) {
       return GetText(a, "http_respcookies$",
                      [](TClient& c) { return JoinPairs(c.FLastResponseCookies, QLatin1Char('=')); });
     }},
    {"http_respcookiecount@#",
     [](TArgs a) {
       return GetNum(a, "http_respcookiecount", [](TClient& c) { return c.FLastResponseCookies.size(); });
     }},
    {"http_respcontenttype$@#",
     [](TArgs a) { return GetText(a, "http_respcontenttype$", [](TClient& c) { return c.FLastContentType; }); }},
    {"http_contentlength@#",
     [](TArgs a) { return GetNum(a, "http_contentlength", [](TClient& c) { return c.FLastContentLength; }); }},
    {"http_redirecturl$@#",
     [](TArgs a) { return GetText(a, "http_redirecturl$", [](TClient& c) { return c.FLastRedirectUrl; }); }},
    {"http_ok@#", [](TArgs a) { return GetNum(a, "http_ok", [](TClient& c) { return StatusIn(c, 200, 299); }); }},
    {"http_isredirect@#",
     [](TArgs a) { return GetNum(a, "http_isredirect", [](TClient& c) { return StatusIn(c, 300, 399); }); }},
    {"http_isclienterror@#",
     [](TArgs a) { return GetNum(a, "http_isclienterror", [](TClient& c) { return StatusIn(c, 400, 499); }); }},
    {"http_isservererror@#",
     [](TArgs a) { return GetNum(a, "http_isservererror", [](TClient& c) { return StatusIn(c, 500, 599); }); }},
    // files
    {"http_download@#$$",
     [](TArgs a) {
       TClient* c = CheckFileClient(a[0].p, "http_download");
       return Num(c ? Download(*c, a[1].s, a[2].s) : 0);
     }},
    {"http_upload$@#$$", [](TArgs a) { return Upload(a, "http_upload$", "POST"); }},
    {"http_uploadput$@#$$", [](TArgs a) { return Upload(a, "http_uploadput$", "PUT"); }},
    {"http_postfile$@#$$$",
     [](TArgs a) {
       TClient* c = CheckFileClient(a[0].p, "http_postfile$");
       if (!c) return Text(QString());
       const QString path = NativePath(a[3].s);
       if (!IsFile(path)) {
         SetHttpError(7, QStringLiteral("File not found: ") + a[3].s);
         return Text(QString());
       }
       // Sends a form with this single file part, named by the third argument, whereas
       // http_upload$ sends the file's bytes as the whole body.
       TCurlPart part;
       part.name = a[2].s.toUtf8();
       part.fileName = QFileInfo(path).fileName().toUtf8();
       // A FIFO or a device goes as the bytes it gives to its end.
       if (IsRegularFile(path)) {
         // The part gets either a path, to be read during the request, or the data read here,
         // never both.
         part.filePath = path;
       } else if (const int err = ReadWholeFile(path, part.data, TUtils::MaxTextLength)) {
         SetHttpError(7, FileOpenErrorText(path, err));
         return Text(QString());
       }
       const std::vector<TCurlPart> parts{part};
       c->ExecuteRequest(QStringLiteral("POST"), a[1].s, QString(), nullptr, &parts);
       return Text(c->LastResponseBody());
     }},
    {"http_savebody@#$",
     [](TArgs a) {
       TClient* c = CheckFileClient(a[0].p, "http_savebody");
       if (!c) return Num(0);
       const QString path = NativePath(a[1].s);
       // Writes the bytes as received, not the decoded text, so the file does not depend on the
       // character set. After a failed request these bytes are empty.
       if (const int err = SaveWholeFile(path, c->FLastResponseBytes)) {
         SetHttpError(7, FileCreateErrorText(path, err));
         return Num(0);
       }
       return Num(1);
     }},
    {"http_simpledownload@$$",
     [](TArgs a) {
       // Like SimpleRequest, uses a client of its own with default settings, so only the file, the
       // result and the error state remain.
       TClient c;
       return Num(Download(c, a[0].s, a[1].s));
     }},
};

}  // namespace

void RegisterHttpLib(TFunctionTable& table, TBasicEngine*, TLineList*) {
  RegisterBuiltins(table, kHttpBuiltins);
}
