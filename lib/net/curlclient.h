#pragma once
// A thin synchronous HTTP(S) client over libcurl: the one layer through
// which everything talks to web servers (the HTTP and AI families, the web
// loaders, the host's start-up download). It sends exactly the headers it is
// given: libcurl's own defaults (Accept, Content-Type, Expect,
// Accept-Encoding) are suppressed, and a Cookie header given is merged with
// the session's stored cookies into one header.
// Only http and https URLs are fetched; certificates are always validated.
// Redirects are followed here, hop by hop, so that credentials (Authorization,
// Proxy-Authorization and given cookies) never travel to another origin.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QIODevice;

// The body cap of the BASIC-facing clients unless a program sets its own.
inline constexpr qint64 kDefaultMaxBodyBytes = qint64(512) << 20;

struct TCurlHeader {
  QByteArray name;
  QByteArray value;
};
using TCurlHeaders = std::vector<TCurlHeader>;

// First header of that name (ASCII case ignored), or nullptr.
const QByteArray* FindCurlHeader(const TCurlHeaders& headers, QByteArrayView name);

// One part of a multipart/form-data body.
struct TCurlPart {
  QByteArray name;
  QByteArray data;         // content of a part without a file
  QString filePath;        // when set: the content is this file, read while sending
  QByteArray fileName;     // filename= of the part; empty: none
  QByteArray contentType;  // empty: none, or for a file part the type libcurl picks
};

struct TCurlRequest {
  QByteArray method = "GET";  // upper case; POST, PUT and PATCH always carry a body
  QByteArray url;             // absolute http:// or https:// URL
  TCurlHeaders headers;       // sent in this order, exactly as given

  // The body: the parts when `multipart` is set (Content-Type is then the
  // multipart type with its boundary, whatever the headers say), else
  // `bodyDevice` when set (open, seekable, read from its start), else `body`.
  QByteArray body;
  QIODevice* bodyDevice = nullptr;
  bool multipart = false;
  std::vector<TCurlPart> parts;

  long connectTimeoutMs = 30000;
  long idleTimeoutMs = 60000;  // longest wait for the next byte once the request is sent; 0: none
  // Longest time for the whole request, redirects included, however busy
  // the peer keeps it (a server that trickles bytes); 0: none.
  long totalTimeoutMs = 0;
  bool followRedirects = true;
  long maxRedirects = 5;
  // When set, a redirect to another scheme, host or port fails the request
  // instead of being followed (for requests that carry keys in any header).
  bool redirectsWithinOrigin = false;

  // Proxy: host (and port) of an HTTP proxy; empty host: no proxy at all,
  // whatever the environment says.
  QByteArray proxyHost;
  long proxyPort = 0;
  QByteArray proxyUser;
  QByteArray proxyPassword;

  // When set, the content of the final response goes here instead of into
  // TCurlResponse::body, as it arrives; returning false aborts the transfer.
  std::function<bool(QByteArrayView)> onData;
  // Largest content of the final response accepted, counted after
  // decompression; more fails the request (TCurlResponse::tooLarge). 0: no
  // limit.
  qint64 maxBodyBytes = 0;
  // When set, polled while the request runs (every few milliseconds);
  // returning true abandons it and closes its connection.
  std::function<bool()> abortRequested;
};

struct TCurlResponse {
  int status = 0;
  QByteArray reason;       // reason phrase; the standard one when the server sent none
  TCurlHeaders headers;    // headers of the final response, in the order received
  QByteArray body;         // content (decoded from gzip/deflate), unless onData took it
  QByteArray effectiveUrl; // URL of the final response
  bool tooLarge = false;   // the request failed because the content passed maxBodyBytes
};

// Initialises libcurl once per process. Sessions call it themselves; a
// program that first uses a session on a worker thread calls it on the main
// thread before starting that thread.
void CurlGlobalInit();

// One client with its own connections and cookie store. Not thread-safe: use
// a session from one thread at a time.
class TCurlSession {
public:
  TCurlSession();
  ~TCurlSession();
  TCurlSession(const TCurlSession&) = delete;
  TCurlSession& operator=(const TCurlSession&) = delete;

  // Sends one request (and the requests of its redirects). True when a
  // response arrived, whatever its status; false with `error` set when the
  // request failed. Error texts never hold header values or credentials.
  bool Perform(const TCurlRequest& request, TCurlResponse& response, QString& error);

  // Forgets the cookies servers have set.
  void ClearCookies();

private:
  struct TState;
  std::unique_ptr<TState> F;
};

// Sets a request header: the first header of that name (ASCII case ignored)
// takes the value, else one is appended. Both are sent as UTF-8.
void SetCurlHeader(TCurlHeaders& headers, const QString& name, const QString& value);

// Text of a body: decoded by the charset a Content-Type value names, else
// as UTF-8.
QString CurlBodyText(const QByteArray& bytes, const QString& contentType);
// The same, or nothing when the text would be longer than maxLength UTF-16
// code units. A long UTF-8 body is measured before it is decoded, so a
// refused body never takes the memory of its whole text.
std::optional<QString> CurlBodyTextWithin(const QByteArray& bytes, const QString& contentType,
                                          qint64 maxLength);
// True when the text of the body is known to be within maxLength without
// decoding it: read as UTF-8 (declared or by default), it never has more
// UTF-16 code units than the body has bytes. False does not mean it passes.
bool CurlBodyTextSurelyWithin(const QByteArray& bytes, const QString& contentType, qint64 maxLength);
// The final response's body as text, by its Content-Type header.
QString CurlResponseText(const TCurlResponse& response);

// A URL as a program wrote it, in the form sent: UTF-8, with blanks, control
// characters and non-ASCII characters after the host percent-encoded.
QByteArray CurlUrlBytes(const QString& url);

// Standard reason phrase of a status code; empty when unknown.
QByteArray StandardReasonPhrase(int status);
