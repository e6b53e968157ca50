// HTTP client built-ins against a scripted server on 127.0.0.1: the bytes on
// the wire, settings, responses, redirects, failures, forms and files.
#include <zlib.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <chrono>
#include <thread>

#include "builtin_caller.h"
#include "core/engine.h"
#include "core/errors.h"
#include "core/interrupt.h"
#include "fake_http_server.h"
#include "lib/data/httplib.h"
#include "test_files.h"

namespace {

// The gzip form of `piece` repeated `times` times and then `tail`, made
// piece by piece, so a large body never sits whole in memory.
QByteArray Gzip(const QByteArray& piece, int times = 1, const QByteArray& tail = {}) {
  // Zero-initialising the struct leaves zalloc, zfree and opaque null, which deflateInit2 reads to
  // choose zlib's own allocator, so they must be set before that call.
  z_stream z{};
  // A windowBits of 31 is 15 plus 16: a 32 KB window, with a gzip header and trailer instead of
  // the zlib wrapper. The tests send the result as Content-Encoding: gzip, so the wrapper matters.
  deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY);
  QByteArray out;
  char buf[65536];
  // Runs one input block through deflate and appends whatever comes out. A completely filled
  // buffer (avail_out of 0) means more output may be waiting, so the loop calls deflate again
  // until some room is left over. The state in z carries on from one call to the next.
  auto feed = [&](const QByteArray& data, int flush) {
    // The const_cast only satisfies the type of next_in; deflate reads the input and does not
    // write to it.
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    z.avail_in = uInt(data.size());
    do {
      z.next_out = reinterpret_cast<Bytef*>(buf);
      z.avail_out = sizeof buf;
      deflate(&z, flush);
      out.append(buf, qsizetype(sizeof buf - z.avail_out));
    } while (z.avail_out == 0);
  };
  // With Z_NO_FLUSH deflate may hold data back, so the pieces form one continuous stream. The
  // Z_FINISH call must come last, even for an empty tail, because it writes the final block and
  // the gzip trailer. Gzip("packed text") thus feeds 11 bytes and then none.
  for (int i = 0; i < times; ++i) feed(piece, Z_NO_FLUSH);
  feed(tail, Z_FINISH);
  deflateEnd(&z);
  return out;
}

// A port on 127.0.0.1 where nothing listens.
int ClosedPort() {
  // The return value is read while the server still exists; the server is then destroyed, which
  // leaves the number of a port that was free to bind a moment ago.
  TFakeHttpServer s;
  return s.Port();
}

// Fixture for the tests below. GoogleTest builds a new object for each test, so requests recorded
// by Server and files in Dir never carry over. The keys passed to S, N, H and Call name a built-in
// by its name and result sign, then "@", then its argument signs: "#" a handle, "$" a text, "n" a
// number. S reads the result as text, N as a number, H as a handle.
class HttpTest : public BuiltinTest {
protected:
  void SetUp() override {
    BuiltinTest::SetUp();
    // Most tests call the built-ins directly, with no program running, so engine and output are
    // null here. StopKeyAbandonsARequest registers the library again with real ones.
    RegisterHttpLib(Table, nullptr, nullptr);
    // The error code and message belong to the library, not to a client, and a successful request
    // does not clear them. Without this reset a failure in one test would still be visible in the
    // next.
    SetHttpError(0, QString());
  }
  Hd Client() { return H("http_client#@"); }
  TFakeHttpServer Server;
  QTemporaryDir Dir;
};

TEST_F(HttpTest, NewClientSendsItsDefaultHeadersAndNothingElse) {
  const Hd c = Client();
  EXPECT_EQ(S("http_get$@#$", c, Server.UrlText("/a")), QStringLiteral("ok"));
  const TFakeRequest r = Server.LastRequest();
  EXPECT_EQ(r.method, "GET");
  EXPECT_EQ(r.target, "/a");
  EXPECT_EQ(r.Header("User-Agent"), "TovikBasic-HttpLib/4.0");
  EXPECT_EQ(r.Header("Accept"), "*/*");
  EXPECT_EQ(r.Header("Accept-Encoding"), "gzip, deflate");
  EXPECT_EQ(r.Header("Accept-Charset"), "utf-8");
  EXPECT_EQ(r.Header("Accept-Language"), "en-US,en;q=0.9");
  // The names are compared as one ordered list, in lower case, so an additional header, a missing
  // one or a changed order fails the test. The checks by name above would not notice an extra
  // header.
  std::vector<QByteArray> names;
  for (const auto& h : r.headers) names.push_back(h.first.toLower());
  const std::vector<QByteArray> want{"host", "user-agent", "accept", "accept-encoding", "accept-charset",
                                     "accept-language"};
  EXPECT_EQ(names, want) << r.head.toStdString();
  EXPECT_EQ(N("http_timeout@#", c), 30000);
  EXPECT_EQ(N("http_error@"), 0);
}

TEST_F(HttpTest, BodiesGoOutExactlyAsGiven) {
  const Hd c = Client();
  const QString url = Server.UrlText("/p");
  // A large body: no Expect: 100-continue, no Content-Type of libcurl's own.
  const QString big(300000, QLatin1Char('x'));
  S("http_post$@#$$", c, url, big);
  TFakeRequest r = Server.LastRequest();
  EXPECT_EQ(r.method, "POST");
  EXPECT_EQ(r.body.size(), big.size());
  EXPECT_FALSE(r.HasHeader("Expect"));
  EXPECT_FALSE(r.HasHeader("Content-Type"));

  // Two characters become three bytes: the text goes out as UTF-8, with U+00E9 sent as C3 A9.
  S("http_post$@#$$", c, url, QStringLiteral("h\u00e9"));
  EXPECT_EQ(Server.LastRequest().body, QByteArray("h\xc3\xa9"));

  // This built-in sets the form content type on the client itself, not for one request only, which
  // is why the PUT that follows still carries it although its body is JSON.
  S("http_postformstr$@#$$", c, url, "a=1");
  r = Server.LastRequest();
  EXPECT_EQ(r.Header("Content-Type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(r.HeaderCount("Content-Type"), 1);
  S("http_put$@#$$", c, url, "{}");  // the content type stays set
  r = Server.LastRequest();
  EXPECT_EQ(r.method, "PUT");
  EXPECT_EQ(r.body, "{}");
  EXPECT_EQ(r.Header("Content-Type"), "application/x-www-form-urlencoded");

  const struct { const char* key; const char* method; } noBody[] = {
      {"http_delete$@#$", "DELETE"}, {"http_options$@#$", "OPTIONS"}, {"http_get$@#$", "GET"}};
  // The same client has just sent bodies, so these requests also show that no earlier body is left
  // behind for the next one.
  for (const auto& m : noBody) {
    S(m.key, c, url);
    r = Server.LastRequest();
    EXPECT_EQ(r.method, m.method);
    EXPECT_TRUE(r.body.isEmpty());
    // Two forms pass: no Content-Length at all, or one of 0. Only a non-zero length would announce
    // a body that does not follow.
    EXPECT_FALSE(r.HasHeader("Content-Length") && r.Header("Content-Length") != "0") << m.method;
  }
  S("http_patch$@#$$", c, url, "x=1");
  EXPECT_EQ(Server.LastRequest().method, "PATCH");
  EXPECT_EQ(Server.LastRequest().body, "x=1");
  // A HEAD answer has no body to return, so this built-in gives the status as a number where the
  // others give a text.
  EXPECT_EQ(N("http_head@#$", c, url), 200);
  EXPECT_EQ(Server.LastRequest().method, "HEAD");
  EXPECT_EQ(N("http_error@"), 0);
}

TEST_F(HttpTest, ProgramHeadersAuthorizationAndCookiesTakeTheirPlace) {
  const Hd c = Client();
  N("http_header#@#$$", c, "Accept", "application/json");  // overrides the setting
  N("http_header#@#$$", c, "X-Trace", "1");
  // The program sets its own Authorization header and basic credentials at once. The credentials
  // win and a single header goes out, as the count below checks.
  N("http_header#@#$$", c, "Authorization", "Token abc");
  // The non-ASCII letter and the colon in the password are deliberate inputs: the pair is joined
  // as "user:password", turned into UTF-8 and only then encoded as Base64. A colon in the password
  // needs no escape, since the first one ends the user name.
  N("http_basicauth#@#$$", c, "user", "p\u00e4ss:w");
  N("http_cookie#@#$$", c, "a", "1");
  N("http_cookie#@#$$", c, "b", "2");
  S("http_get$@#$", c, Server.UrlText("/"));
  TFakeRequest r = Server.LastRequest();
  EXPECT_EQ(r.Header("Accept"), "application/json");
  EXPECT_EQ(r.HeaderCount("Accept"), 1);
  EXPECT_EQ(r.Header("X-Trace"), "1");
  EXPECT_EQ(r.HeaderCount("Authorization"), 1);
  EXPECT_EQ(r.Header("Authorization"), "Basic " + QByteArray("user:p\xc3\xa4ss:w").toBase64());
  EXPECT_EQ(r.HeaderCount("Cookie"), 1);
  EXPECT_EQ(r.Header("Cookie"), "a=1; b=2");

  // A long Basic value stays on one line.
  const QString longPass(90, QLatin1Char('p'));
  // "user:" and 90 letters are 95 bytes, which make 128 Base64 characters. That is beyond the 76
  // after which http_bodybase64$ breaks its lines; a break here would split the header.
  N("http_basicauth#@#$$", c, "user", longPass);
  S("http_get$@#$", c, Server.UrlText("/"));
  EXPECT_EQ(Server.LastRequest().Header("Authorization"), "Basic " + QByteArray("user:" + longPass.toUtf8()).toBase64());

  // A removed header is no longer sent; bearer and custom values.
  N("http_headerremove#@#$", c, "x-trace");
  // Each auth setter replaces the one before it: basic gives way to bearer, and bearer to the
  // custom value, which is sent exactly as given with no scheme put in front.
  N("http_bearerauth#@#$", c, "tok");
  S("http_get$@#$", c, Server.UrlText("/"));
  r = Server.LastRequest();
  EXPECT_FALSE(r.HasHeader("X-Trace"));
  EXPECT_EQ(r.Header("Authorization"), "Bearer tok");
  N("http_customauth#@#$", c, "Digest xyz");
  S("http_get$@#$", c, Server.UrlText("/"));
  EXPECT_EQ(Server.LastRequest().Header("Authorization"), "Digest xyz");
  // Two sources can produce an Authorization header here, the auth setting and the header "Token
  // abc" from the start of the test, so both are cleared before checking that none is sent.
  N("http_clearauth#@#", c);
  N("http_headerclear#@#", c);
  S("http_get$@#$", c, Server.UrlText("/"));
  EXPECT_FALSE(Server.LastRequest().HasHeader("Authorization"));

  // A header set to a text with a line break is refused, not injected.
  N("http_header#@#$$", c, "X-Bad", "a\r\nX-Injected: 1");
  // The refusal shows as an empty result and code 3. The last request the server recorded is then
  // still the one before, and the final check makes sure no request with the extra line got
  // through.
  EXPECT_EQ(S("http_get$@#$", c, Server.UrlText("/")), QString());
  EXPECT_EQ(N("http_error@"), 3);
  EXPECT_FALSE(Server.LastRequest().HasHeader("X-Injected"));
}

TEST_F(HttpTest, ServerCookiesAreSentBackInTheSameCookieHeader) {
  // Only /login sets cookies. The answer to any other path has none, which lets the test tell the
  // cookies of the latest response from those the client keeps.
  Server.SetHandler([](const TFakeRequest& r) {
    TFakeResponse resp = TFakeResponse::Text(200, "hi");
    if (r.Path() == "/login") resp.Add("Set-Cookie", "sid=xyz; Path=/; HttpOnly").Add("Set-Cookie", "lang=en");
    return resp;
  });
  const Hd c = Client();
  S("http_get$@#$", c, Server.UrlText("/login"));
  EXPECT_EQ(N("http_respcookiecount@#", c), 2);
  // Cookie names are looked up without regard to case, and the attributes after the first
  // semicolon (Path, HttpOnly) are not part of the value.
  EXPECT_EQ(S("http_respcookie$@#$", c, "SID"), QStringLiteral("xyz"));
  EXPECT_EQ(S("http_respcookies$@#", c), QStringLiteral("sid=xyz\r\nlang=en\r\n"));
  N("http_cookie#@#$$", c, "mine", "1");
  S("http_get$@#$", c, Server.UrlText("/next"));
  const TFakeRequest r = Server.LastRequest();
  EXPECT_EQ(r.HeaderCount("Cookie"), 1) << r.head.toStdString();
  const QByteArray cookie = r.Header("Cookie");
  // The three cookies may stand in any order; what counts is that stored and program cookies share
  // the one header counted above.
  EXPECT_TRUE(cookie.contains("sid=xyz") && cookie.contains("lang=en") && cookie.contains("mine=1"))
      << cookie.toStdString();
  // The count covers the latest response alone. /next set no cookie, so it is 0 even though the
  // client has just sent back the two it had received from /login.
  EXPECT_EQ(N("http_respcookiecount@#", c), 0);
}

TEST_F(HttpTest, UrlsAreBuiltFromBaseEndpointAndParameters) {
  // Building a URL needs no server, so this part works on the client class directly and skips the
  // built-ins.
  TBasHttpClient c;
  const struct { const char* base; const char* endpoint; const char* want; } cases[] = {
      {"http://h/api/", "/x", "http://h/api/x"},
      {"http://h/api", "x", "http://h/api/x"},
      {"http://h/api", "/x", "http://h/api/x"},
      {"http://h/api/", "x", "http://h/api/x"},
      {"http://h/api", "", "http://h/api/"},
      {"http://h/api", "https://o/y", "https://o/y"},
      {"http://h/api", "HTTPS://o/y", "http://h/api/HTTPS://o/y"},
      {"", "rel", "rel"},
  };
  for (const auto& k : cases) {
    c.FBaseUrl = QString::fromLatin1(k.base);
    EXPECT_EQ(c.BuildFullUrl(QString::fromLatin1(k.endpoint)), QString::fromLatin1(k.want)) << k.endpoint;
  }
  c.FBaseUrl = QStringLiteral("http://h");
  // Parameters are added in the order they were set, with names and values both encoded: "b c"
  // becomes "b+c" and "x&y" becomes "x%26y". If the endpoint already has a query, as in "/p?z=0",
  // they follow it after "&" rather than a second "?".
  c.FQueryParams.SetValue(QStringLiteral("a"), QStringLiteral("1"));
  c.FQueryParams.SetValue(QStringLiteral("b c"), QStringLiteral("x&y"));
  EXPECT_EQ(c.BuildFullUrl(QStringLiteral("/p")), QStringLiteral("http://h/p?a=1&b+c=x%26y"));
  EXPECT_EQ(c.BuildFullUrl(QStringLiteral("/p?z=0")), QStringLiteral("http://h/p?z=0&a=1&b+c=x%26y"));
  // BuildFullUrl records its result itself, so this holds the last URL built even though nothing
  // was sent.
  EXPECT_EQ(c.FLastRequestUrl, QStringLiteral("http://h/p?z=0&a=1&b+c=x%26y"));

  // Name/value editing through the built-ins.
  const Hd h = Client();
  N("http_param#@#$$", h, "a", "1");
  // "A" replaces the entry "a", since names are matched without regard to case. Setting an empty
  // value afterwards takes the parameter out: the request at the end of this test has q alone in
  // its query.
  N("http_param#@#$$", h, "A", "2");
  EXPECT_EQ(S("http_param$@#$", h, "a"), QStringLiteral("2"));
  N("http_param#@#$$", h, "a", "");
  EXPECT_EQ(S("http_param$@#$", h, "a"), QString());
  N("http_header#@#$$", h, "X", "1");
  N("http_header#@#$$", h, "Y", "2");
  EXPECT_EQ(N("http_headercount@#", h), 2);
  // The value keeps its own "=" sign; name and value are passed separately, so nothing has to be
  // split.
  N("http_cookie#@#$$", h, "k", "v=w");
  EXPECT_EQ(S("http_cookie$@#$", h, "K"), QStringLiteral("v=w"));
  EXPECT_EQ(N("http_cookiecount@#", h), 1);

  // Parameters and a non-ASCII path reach the server encoded.
  N("http_param#@#$$", h, "q", "\u00e9 1");
  S("http_get$@#$", h, Server.UrlText("/") + QStringLiteral("s p\u00e4th"));
  EXPECT_EQ(Server.LastRequest().target, "/s%20p%C3%A4th?q=%C3%A9+1");
}

TEST_F(HttpTest, UrlAndHtmlEncodings) {
  // Each pair is checked in both directions. The emoji is a surrogate pair in a QString and has to
  // be encoded as one code point of four bytes, not as two separate halves. Note that "~" is
  // encoded while the signs in the second row stay as they are.
  const struct { const char* plain; const char* encoded; } url[] = {
      {"a b~\u00e9", "a+b%7E%C3%A9"},
      {"!$'()*-.@_", "!$'()*-.@_"},
      {"/:=&+", "%2F%3A%3D%26%2B"},
      {"\U0001F600", "%F0%9F%98%80"},
      {"", ""},
  };
  for (const auto& k : url) {
    EXPECT_EQ(S("http_urlencode$@$", k.plain), QString::fromUtf8(k.encoded));
    EXPECT_EQ(S("http_urldecode$@$", k.encoded), QString::fromUtf8(k.plain));
  }
  // A doubled percent sign decodes to a single one, and characters that are already non-ASCII pass
  // through next to decoded escapes.
  EXPECT_EQ(S("http_urldecode$@$", "100%%+sure"), QStringLiteral("100% sure"));
  EXPECT_EQ(S("http_urldecode$@$", "\u00e9%41"), QStringLiteral("\u00e9A"));
  // A malformed escape raises an error of the BASIC program, instead of setting the HTTP error
  // code as failed requests do. The three inputs are bad digits, a cut-off escape and a lone
  // percent sign.
  for (const char* bad : {"%zz", "abc%4", "%"})
    EXPECT_THROW(Call("http_urldecode$@$", bad), EBasicError) << bad;

  // The apostrophe is left alone when encoding, yet "&apos;" is understood when decoding, so the
  // two functions are not exact mirrors.
  EXPECT_EQ(S("http_htmlencode$@$", "<a href=\"x\">&'</a>"),
            QStringLiteral("&lt;a href=&quot;x&quot;&gt;&amp;'&lt;/a&gt;"));
  // Numeric references work in decimal and hexadecimal, also beyond 16 bits. What is not
  // recognised stays in the text untouched: the name "&nbsp;", the bad number "&#xZZ;", a bare "&"
  // and the empty "&#;".
  EXPECT_EQ(S("http_htmldecode$@$", "&lt;&gt;&amp;&quot;&apos;&#65;&#x42;&#X1F600;&nbsp;&#xZZ; & &#;"),
            QStringLiteral("<>&\"'AB\U0001F600&nbsp;&#xZZ; & &#;"));
}

TEST_F(HttpTest, ResponsesAreRecordedWhole) {
  Server.SetHandler([](const TFakeRequest& r) {
    if (r.Path() == "/nolen") {
      TFakeResponse resp = TFakeResponse::Text(200, "streamed");
      resp.noContentLength = true;
      return resp;
    }
    if (r.Path() == "/latin1") return TFakeResponse::Text(200, "caf\xe9", "text/plain; charset=iso-8859-1");
    if (r.Path() == "/gzip") {
      TFakeResponse resp = TFakeResponse::Text(200, Gzip("packed text"));
      resp.Add("Content-Encoding", "gzip");
      return resp;
    }
    TFakeResponse resp = TFakeResponse::Text(404, "missing", "text/html; charset=utf-8");
    resp.Add("X-A", "1");
    return resp;
  });
  const Hd c = Client();
  EXPECT_EQ(N("http_contentlength@#", c), 0);
  // A non-zero code is planted first. With 0 the check below could not tell a 404 that leaves the
  // code alone from one that resets it.
  SetHttpError(5, QStringLiteral("earlier"));
  EXPECT_EQ(S("http_get$@#$", c, Server.UrlText("/x")), QStringLiteral("missing"));
  EXPECT_EQ(N("http_error@"), 5);  // an error status is no failure
  EXPECT_EQ(N("http_status@#", c), 404);
  EXPECT_EQ(S("http_statustext$@#", c), QStringLiteral("Not Found"));
  EXPECT_EQ(S("http_respcontenttype$@#", c), QStringLiteral("text/html; charset=utf-8"));
  EXPECT_EQ(S("http_respheader$@#$", c, "content-type"), QStringLiteral("text/html; charset=utf-8"));
  // Headers come back in the order received, with no space after the colon and a line break after
  // each, the last one included.
  EXPECT_EQ(S("http_respheaders$@#", c),
            QStringLiteral("Content-Type:text/html; charset=utf-8\r\nX-A:1\r\nContent-Length:7\r\n"
                           "Connection:close\r\n"));
  EXPECT_EQ(N("http_respheadercount@#", c), 4);
  // Indexes start at 0, so 1 is the second header. A fraction is cut off (1.9 reads entry 1), and
  // an index of -1 or equal to the count of 4 gives an empty text, not an error.
  EXPECT_EQ(S("http_respheadername$@#n", c, 1), QStringLiteral("X-A"));
  EXPECT_EQ(S("http_respheadervalue$@#n", c, 1.9), QStringLiteral("1"));
  EXPECT_EQ(S("http_respheadername$@#n", c, 4), QString());
  EXPECT_EQ(S("http_respheadervalue$@#n", c, -1), QString());
  EXPECT_EQ(N("http_contentlength@#", c), 7);
  const struct { const char* key; double want; } classes[] = {
      {"http_ok@#", 0}, {"http_isredirect@#", 0}, {"http_isclienterror@#", 1}, {"http_isservererror@#", 0}};
  for (const auto& k : classes) EXPECT_EQ(N(k.key, c), k.want) << k.key;

  S("http_get$@#$", c, Server.UrlText("/nolen"));
  // Without a Content-Length header the length is reported as -1, which differs from the 0 of a
  // client that has not yet made a request. The body is still read in full.
  EXPECT_EQ(N("http_contentlength@#", c), -1);
  EXPECT_EQ(S("http_body$@#", c), QStringLiteral("streamed"));
  EXPECT_EQ(N("http_ok@#", c), 1);
  // The single byte E9 is not valid UTF-8 by itself; it becomes U+00E9 only because the charset in
  // the content type is honoured.
  EXPECT_EQ(S("http_get$@#$", c, Server.UrlText("/latin1")), QStringLiteral("caf\u00e9"));
  EXPECT_EQ(S("http_get$@#$", c, Server.UrlText("/gzip")), QStringLiteral("packed text"));
  // The stored bytes are those after decompression, so the Base64 form is of the plain text and
  // not of the gzip data.
  EXPECT_EQ(S("http_bodybase64$@#", c), QString::fromLatin1(QByteArray("packed text").toBase64()));
}

TEST_F(HttpTest, BodyBase64BreaksLinesAfter76Characters) {
  // 100 bytes make 136 Base64 characters: 76, a line break, then 60, with no break at the end.
  // Bytes of FF are not valid UTF-8, so the result would differ if it were built from the decoded
  // text.
  const QByteArray bytes(100, '\xff');
  Server.SetHandler([&](const TFakeRequest&) { return TFakeResponse::Text(200, bytes, ""); });
  const Hd c = Client();
  S("http_get$@#$", c, Server.UrlText("/"));
  const QString b64 = S("http_bodybase64$@#", c);
  const QString full = QString::fromLatin1(bytes.toBase64());
  EXPECT_EQ(b64, full.left(76) + QStringLiteral("\r\n") + full.mid(76));
}

TEST_F(HttpTest, RedirectsAreFollowedWithinLimitsAndCredentialsStayHome) {
  TFakeHttpServer other;
  // The path picks the redirect: /loop points to itself, /away to the second server, /see answers
  // 303, /keep 307, and anything else 302 to /target. /target reports the method and body it
  // received, so the returned text shows what a redirect did to the request.
  Server.SetHandler([&](const TFakeRequest& r) {
    TFakeResponse resp = TFakeResponse::Text(302, "moving");
    resp.reason = "Found";
    if (r.Path() == "/loop") resp.Add("Location", "/loop");
    else if (r.Path() == "/away") resp.Add("Location", other.Url("/there"));
    else if (r.Path() == "/see") resp.status = 303, resp.Add("Location", "/target");
    else if (r.Path() == "/keep") resp.status = 307, resp.Add("Location", "/target");
    else if (r.Path() == "/target") return TFakeResponse::Text(200, "arrived " + r.method + " " + r.body);
    else resp.Add("Location", "/target");
    return resp;
  });
  const Hd c = Client();
  N("http_bearerauth#@#$", c, "secret-token");
  N("http_cookie#@#$$", c, "session", "s1");
  // Set as an ordinary header, not through http_proxyauth#, to check that this name is held back
  // from another origin as well.
  N("http_header#@#$$", c, "Proxy-Authorization", "Basic cHU6cHc=");
  EXPECT_EQ(S("http_get$@#$", c, Server.UrlText("/start")), QStringLiteral("arrived GET "));
  EXPECT_EQ(N("http_status@#", c), 200);
  // The client describes the final answer, so after a followed redirect the status is 200 and no
  // redirect URL is left.
  EXPECT_EQ(S("http_redirecturl$@#", c), QString());
  EXPECT_EQ(Server.LastRequest().Header("Authorization"), "Bearer secret-token");

  // After a 303 the POST continues as a GET without a body, hence the text ending in a space. A
  // 307 repeats both the method and the body.
  EXPECT_EQ(S("http_post$@#$$", c, Server.UrlText("/see"), "data"), QStringLiteral("arrived GET "));
  EXPECT_EQ(S("http_post$@#$$", c, Server.UrlText("/keep"), "data"), QStringLiteral("arrived POST data"));

  // Another origin gets neither the Authorization header nor the program's cookies.
  EXPECT_EQ(S("http_get$@#$", c, Server.UrlText("/away")), QStringLiteral("ok"));
  const TFakeRequest there = other.LastRequest();
  EXPECT_EQ(there.target, "/there");
  EXPECT_FALSE(there.HasHeader("Authorization"));
  EXPECT_FALSE(there.HasHeader("Proxy-Authorization"));
  EXPECT_FALSE(there.Header("Cookie").contains("session"));

  // The requests so far are dropped so that the count below covers the loop alone. With the
  // default limit of 5 redirects, the server sees 1 + 5 = 6 requests before the client gives up.
  Server.ClearRequests();
  EXPECT_EQ(S("http_get$@#$", c, Server.UrlText("/loop")), QString());
  EXPECT_EQ(N("http_error@"), 3);
  EXPECT_EQ(Server.RequestCount(), 6);  // the first request and 5 redirects
  // Several 302 answers did arrive, but the request as a whole failed, so no status of an
  // intermediate answer is kept.
  EXPECT_EQ(N("http_status@#", c), 0);

  N("http_followredirects#@#n", c, 0);
  // With following switched off the 302 is an ordinary answer: its body and status are returned,
  // and the redirect URL is the Location value as sent, not made absolute.
  EXPECT_EQ(S("http_get$@#$", c, Server.UrlText("/start")), QStringLiteral("moving"));
  EXPECT_EQ(N("http_status@#", c), 302);
  EXPECT_EQ(N("http_isredirect@#", c), 1);
  EXPECT_EQ(S("http_redirecturl$@#", c), QStringLiteral("/target"));
  N("http_followredirects#@#n", c, 1);
  // A limit of 0 is not the same as switching redirects off: here the first redirect already
  // exceeds the limit and the request fails with an empty result.
  N("http_maxredirects#@#n", c, 0);
  EXPECT_EQ(S("http_get$@#$", c, Server.UrlText("/start")), QString());
}

TEST_F(HttpTest, FailuresSetCodeThreeUntilCleared) {
  const Hd c = Client();
  N("http_basicauth#@#$$", c, "alice", "hunter2");
  N("http_proxyauth#@#$$", c, "bob", "pr0xy-pass");
  const QString dead = QStringLiteral("http://127.0.0.1:%1/").arg(ClosedPort());
  EXPECT_EQ(S("http_get$@#$", c, dead), QString());
  EXPECT_EQ(N("http_error@"), 3);
  const QString msg = S("http_errormsg$@");
  EXPECT_FALSE(msg.isEmpty());
  // The message can be shown by a program, so neither the password nor the proxy password may
  // appear in it, although both were set on the client.
  EXPECT_FALSE(msg.contains(QLatin1String("hunter2")) || msg.contains(QLatin1String("pr0xy")));
  EXPECT_EQ(N("http_status@#", c), 0);
  EXPECT_EQ(N("http_head@#$", c, dead), 0);
  EXPECT_EQ(S("http_get$@#$", c, Server.UrlText("/")), QStringLiteral("ok"));
  EXPECT_EQ(N("http_error@"), 3);  // a success leaves the code
  EXPECT_EQ(N("http_clearerror@"), 1);
  EXPECT_EQ(N("http_error@"), 0);
  EXPECT_EQ(S("http_errormsg$@"), QString());

  // Only http and https are fetched.
  for (const char* url : {"file:///etc/passwd", "ftp://127.0.0.1/x", "127.0.0.1/x"}) {
    // Code 3 is left over from the previous round unless it is reset, so this makes each URL
    // produce its own failure. The last URL has no scheme and is refused as well.
    SetHttpError(0, QString());
    EXPECT_EQ(S("http_get$@#$", c, url), QString());
    EXPECT_EQ(N("http_error@"), 3) << url;
  }
  EXPECT_EQ(S("http_simpleget$@$", dead), QString());
  EXPECT_EQ(N("http_error@"), 3);
}

TEST_F(HttpTest, SlowAnswersTimeOut) {
  Server.SetHandler([](const TFakeRequest& r) {
    TFakeResponse resp = TFakeResponse::Text(200, "late");
    if (r.Path() == "/slow") resp.delayMs = 5000;
    if (r.Path() == "/drip") resp.chunks = {"a", "b", "c"}, resp.chunkDelayMs = 100;
    return resp;
  });
  const Hd c = Client();
  // The limit is on waiting, not on the whole request. /slow stays silent for 5000 ms and exceeds
  // the 300 ms; /drip pauses 100 ms between its pieces, so no single wait comes near the limit.
  N("http_responsetimeout#@#n", c, 300);
  EXPECT_EQ(S("http_get$@#$", c, Server.UrlText("/slow")), QString());
  EXPECT_EQ(N("http_error@"), 3);
  EXPECT_TRUE(S("http_errormsg$@").contains(QLatin1String("timed out"), Qt::CaseInsensitive));
  // Steady data within the time-out is no time-out, however long in total.
  EXPECT_EQ(S("http_get$@#$", c, Server.UrlText("/drip")), QStringLiteral("abc"));
}

TEST_F(HttpTest, TotalTimeOutBoundsATricklingServer) {
  // One byte every 100 ms never trips the response time-out; the total one
  // ends the request, redirects included in its time.
  Server.SetHandler([](const TFakeRequest& r) {
    TFakeResponse resp;
    if (r.Path() == "/hop") return TFakeResponse::Text(302, "").Add("Location", "/trickle");
    // 100 pieces at 100 ms apart take about 10 seconds if nobody stops them. The bound of 5000 ms
    // below therefore proves the request was cut off, while leaving a slow machine ample room
    // above the 600 ms.
    resp.chunks.assign(100, QByteArray("x"));
    resp.chunkDelayMs = 100;
    return resp;
  });
  const Hd c = Client();
  EXPECT_EQ(N("http_totaltimeout@#", c), 0);  // none unless set
  N("http_totaltimeout#@#n", c, 600);
  EXPECT_EQ(N("http_totaltimeout@#", c), 600);
  // /hop first redirects to /trickle. If the clock restarted for each redirect, only the first
  // path would test the total, so both run against the same limit.
  for (const char* path : {"/trickle", "/hop"}) {
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(S("http_get$@#$", c, Server.UrlText(path)), QString()) << path;
    EXPECT_LT(clock.elapsed(), 5000) << path;
    EXPECT_EQ(N("http_error@"), 3);
    EXPECT_EQ(S("http_errormsg$@"), QStringLiteral("Operation timed out: the request took longer than 600 ms"));
    // The status line had already arrived with the first bytes, yet a request that times out keeps
    // no status.
    EXPECT_EQ(N("http_status@#", c), 0);
  }
}

TEST_F(HttpTest, BodyCapCountsDecompressedBytes) {
  const QByteArray big(4000, 'z');
  // The three paths deliver the same 4000 bytes differently: /plain with its length announced,
  // /chunked as two pieces of 2000, and /gzip as a stream far smaller than the cap of 1000, which
  // only exceeds it once inflated.
  Server.SetHandler([&](const TFakeRequest& r) {
    TFakeResponse resp = TFakeResponse::Text(200, r.Path() == "/gzip" ? Gzip(big) : big);
    if (r.Path() == "/gzip") resp.Add("Content-Encoding", "gzip");
    if (r.Path() == "/chunked") resp.chunks = {big.left(2000), big.mid(2000)};
    return resp;
  });
  const Hd c = Client();
  EXPECT_EQ(N("http_maxbody@#", c), 512.0 * 1024 * 1024);
  N("http_maxbody#@#n", c, 1000);
  // Announced, streamed without a length, or small on the wire but large
  // once inflated: each is refused with code 3 and an empty result.
  for (const char* path : {"/plain", "/chunked", "/gzip"}) {
    EXPECT_EQ(S("http_get$@#$", c, Server.UrlText(path)), QString()) << path;
    EXPECT_EQ(N("http_error@"), 3) << path;
    EXPECT_EQ(S("http_errormsg$@"), QStringLiteral("The response is larger than 1000 bytes")) << path;
  }
  // A download keeps the file as it was and fails with the file code.
  const QString target = Dir.filePath(QStringLiteral("kept.bin"));
  WriteBytes(target, "old");
  // The same refusal gives code 7 from a download, where http_get$ gives 3; only the message is
  // shared.
  EXPECT_EQ(N("http_download@#$$", c, Server.UrlText("/gzip"), target), 0);
  EXPECT_EQ(N("http_error@"), 7);
  EXPECT_EQ(S("http_errormsg$@"), QStringLiteral("The response is larger than 1000 bytes"));
  EXPECT_EQ(ReadBytes(target), "old");
  // Up to the cap is fine; 0 lifts it.
  N("http_maxbody#@#n", c, 4000);
  EXPECT_EQ(S("http_get$@#$", c, Server.UrlText("/gzip")).size(), 4000);
  N("http_maxbody#@#n", c, 0);
  EXPECT_EQ(S("http_get$@#$", c, Server.UrlText("/chunked")).size(), 4000);
}

TEST_F(HttpTest, StopKeyAbandonsARequest) {
  Server.SetHandler([](const TFakeRequest&) {
    TFakeResponse resp = TFakeResponse::Text(200, "late");
    resp.delayMs = 20000;
    return resp;
  });
  TBasicEngine engine;
  TLineList out;
  // This registers the library for a real program, with its engine and output. The error state is
  // shared between both registrations, which is why the fixture's own table can read the code the
  // program left behind.
  RegisterHttpLib(engine.Functions(), &engine, &out);
  // The compile check has to come before the thread is started: ASSERT_EQ returns from the test on
  // failure, and destroying a thread that was not joined would end the whole process.
  ASSERT_EQ(engine.Compile(QStringLiteral("c# = http_client#()\nr$ = http_get$(c#, \"%1\")\nPRINT \"after\"\n")
                               .arg(Server.UrlText("/slow"))),
            0)
      << engine.ErrorMessage().toStdString();
  // ExecuteProgram blocks this thread inside http_get$, so the stop has to come from another one.
  // It is sent after 300 ms, long before the server's answer at 20 seconds; the 5000 ms bound
  // below separates the two outcomes.
  std::thread stopper([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    RequestStop();
  });
  QElapsedTimer clock;
  clock.start();
  engine.ExecuteProgram(&out);
  stopper.join();
  EXPECT_LT(clock.elapsed(), 5000);
  EXPECT_TRUE(engine.Stopped());
  EXPECT_EQ(N("http_error@"), 3);
  EXPECT_EQ(S("http_errormsg$@"), QStringLiteral("The request was abandoned"));
  // The PRINT after the request must not run: the stop ends the program and not just the request.
  EXPECT_TRUE(out.Lines().join(QString()).isEmpty());
}

TEST_F(HttpTest, ProxyIsUsedUntilCleared) {
  const Hd c = Client();
  // The fake server plays the proxy. Names under .invalid are reserved and never resolve, so the
  // request can arrive only if the client really goes through the proxy, which then receives the
  // full URL as its target.
  N("http_proxy#@#$n", c, "127.0.0.1", Server.Port());
  N("http_proxyauth#@#$$", c, "pu", "pw");
  S("http_get$@#$", c, "http://example.invalid/x?y=1");
  TFakeRequest r = Server.LastRequest();
  EXPECT_EQ(r.target, "http://example.invalid/x?y=1");
  EXPECT_EQ(r.Header("Proxy-Authorization"), "Basic " + QByteArray("pu:pw").toBase64());
  EXPECT_FALSE(r.HasHeader("Proxy-Connection"));
  EXPECT_EQ(r.Header("User-Agent"), "TovikBasic-HttpLib/4.0");
  // A tunnel to an https server carries none of the request's own headers.
  N("http_bearerauth#@#$", c, "secret");
  N("http_header#@#$$", c, "X-Private", "1");
  // The proxy turns down the CONNECT. Its 403 is not handed to the program as the answer of the
  // https server; the request fails with code 3. The private headers set above belong inside the
  // tunnel and must not show in the CONNECT.
  Server.SetHandler([](const TFakeRequest&) { return TFakeResponse::Text(403, "no tunnels"); });
  EXPECT_EQ(S("http_get$@#$", c, "https://example.invalid/"), QString());
  EXPECT_EQ(N("http_error@"), 3);
  r = Server.LastRequest();
  EXPECT_EQ(r.method, "CONNECT");
  EXPECT_FALSE(r.HasHeader("Authorization") || r.HasHeader("X-Private") || r.HasHeader("Proxy-Connection"))
      << r.head.toStdString();
  // An empty handler brings back the server's default answer, so the direct request succeeds. Its
  // target is a bare path again, and the proxy credentials are no longer sent.
  Server.SetHandler({});
  N("http_clearproxy#@#", c);
  S("http_get$@#$", c, Server.UrlText("/direct"));
  r = Server.LastRequest();
  EXPECT_EQ(r.target, "/direct");
  EXPECT_FALSE(r.HasHeader("Proxy-Authorization"));
}

TEST_F(HttpTest, BadHandlesSetCodeOne) {
  const Hd c = Client();
  EXPECT_EQ(N("http_free@#", c), 1);
  // A second free is harmless but reported with code 1, whereas freeing a nil handle returns 0 and
  // sets no error at all.
  EXPECT_EQ(N("http_free@#", c), 0);
  EXPECT_EQ(N("http_error@"), 1);
  EXPECT_EQ(S("http_errormsg$@"), QStringLiteral("http_free: Invalid client pointer"));
  N("http_clearerror@");
  EXPECT_EQ(N("http_free@#", Hd{0}), 0);
  EXPECT_EQ(N("http_error@"), 0);

  // Setters return the handle they were given; readers their empty result.
  EXPECT_EQ(Call("http_timeout#@#n", c, 5).p, c.p);
  // The message starts with the name of the built-in, so the setter appears as "http_timeout#" and
  // the reader as "http_timeout". A freed handle is called invalid and a zero one nil; both are
  // caught before any network traffic, as the request count of 0 confirms.
  EXPECT_EQ(S("http_errormsg$@"), QStringLiteral("http_timeout#: Invalid client pointer"));
  EXPECT_EQ(N("http_timeout@#", Hd{0}), 0);
  EXPECT_EQ(S("http_errormsg$@"), QStringLiteral("http_timeout: Client is nil"));
  EXPECT_EQ(S("http_get$@#$", c, Server.UrlText("/")), QString());
  EXPECT_EQ(S("http_errormsg$@"), QStringLiteral("http_get$: Invalid client pointer"));
  EXPECT_EQ(Server.RequestCount(), 0);
  const Hd form = H("http_form#@");
  EXPECT_EQ(N("http_status@#", form), 0);  // a handle of another kind
  EXPECT_EQ(S("http_errormsg$@"), QStringLiteral("http_status: Invalid client pointer"));

  // The code is cut to a whole number, so 3.9 reads as 3. Numbers outside the known codes, here 11
  // and -1, get a text that repeats them.
  const struct { double code; const char* text; } texts[] = {
      {0, "No error"}, {3.9, "Network connection failed"}, {10, "Invalid form data pointer"},
      {11, "Unknown error code: 11"}, {-1, "Unknown error code: -1"}};
  for (const auto& t : texts) EXPECT_EQ(S("http_strerror$@n", t.code), QString::fromLatin1(t.text));
}

TEST_F(HttpTest, ResetKeepsSettingsAndClearsTheRest) {
  const Hd c = H("http_client#@$", Server.UrlText("/api"));
  N("http_timeout#@#n", c, 1234);
  N("http_header#@#$$", c, "X", "1");
  N("http_param#@#$$", c, "p", "1");
  N("http_bearerauth#@#$", c, "t");
  S("http_get$@#$", c, "v");
  EXPECT_EQ(Server.LastRequest().target, "/api/v?p=1");
  EXPECT_EQ(Call("http_reset#@#", c).p, c.p);
  EXPECT_EQ(N("http_status@#", c), 0);
  EXPECT_EQ(N("http_headercount@#", c), 0);
  EXPECT_EQ(N("http_timeout@#", c), 1234);
  EXPECT_EQ(S("http_baseurl$@#", c), Server.UrlText("/api"));
  // The same relative endpoint now goes out without "?p=1" and without the bearer token, but still
  // under /api: the base URL survived the reset while parameters and auth did not.
  S("http_get$@#$", c, "v");
  EXPECT_EQ(Server.LastRequest().target, "/api/v");
  EXPECT_FALSE(Server.LastRequest().HasHeader("Authorization"));
}

TEST_F(HttpTest, FormsBuildUrlEncodedAndMultipartBodies) {
  // The upper-case extension is on purpose: the content type image/jpeg has to be found whatever
  // the case, and the file name is sent with its case kept.
  const QString jpg = Dir.filePath(QStringLiteral("photo.JPG"));
  const QString bin = Dir.filePath(QStringLiteral("data.bin"));
  WriteBytes(jpg, "JPEGDATA");
  WriteBytes(bin, QByteArray("\x00\x01\x02", 3));
  // Fields and files share one list in the order added: a, pic, b, doc, page at indexes 0 to 4.
  // The checks through Fields() below rely on those positions.
  const Hd f = H("http_form#@");
  N("http_formfield#@#$$", f, "a", "1");
  N("http_formfile#@#$$", f, "pic", jpg);
  N("http_formfield#@#$$", f, "b", "x y");
  N("http_formfilenamed#@#$$$", f, "doc", bin, "report.pdf");
  // The missing file still counts as an entry, so the file count is 3. It drops out only when the
  // multipart body is built.
  N("http_formfile#@#$$", f, "page", Dir.filePath(QStringLiteral("data.htm")));  // missing: left out
  // Files have no place in the URL-encoded form, so only the two text fields appear.
  EXPECT_EQ(S("http_formurlencoded$@#", f), QStringLiteral("a=1&b=x+y"));
  EXPECT_EQ(N("http_formfieldcount@#", f), 2);
  EXPECT_EQ(N("http_formfilecount@#", f), 3);
  // No built-in used here shows the stored content types, so the test resolves the handle to the
  // C++ object. The kind argument guards against a handle of another type, and the ASSERT stops
  // before a null pointer is used.
  auto* form = ResolveHandle<TBasHttpFormData>(f.p, kHttpFormKind);
  ASSERT_TRUE(form);
  EXPECT_EQ(form->Fields()[1].ContentType, QStringLiteral("image/jpeg"));
  EXPECT_EQ(form->Fields()[1].FileName, QStringLiteral("photo.JPG"));
  EXPECT_EQ(form->Fields()[4].ContentType, QStringLiteral("application/octet-stream"));

  const Hd c = Client();
  N("http_contenttype#@#$", c, "application/json");  // the multipart type wins
  S("http_postform$@#$#", c, Server.UrlText("/up"), f);
  EXPECT_EQ(N("http_error@"), 0);
  TFakeRequest r = Server.LastRequest();
  EXPECT_EQ(r.HeaderCount("Content-Type"), 1);
  const QByteArray ct = r.Header("Content-Type");
  ASSERT_TRUE(ct.startsWith("multipart/form-data; boundary=")) << ct.toStdString();
  const QByteArray boundary = ct.mid(ct.indexOf('=') + 1);
  const QByteArray body = r.body;
  EXPECT_TRUE(body.contains("Content-Disposition: form-data; name=\"a\"\r\n\r\n1\r\n"));
  EXPECT_TRUE(body.contains("Content-Disposition: form-data; name=\"b\"\r\n\r\nx y\r\n"));
  EXPECT_TRUE(body.contains("name=\"pic\"; filename=\"photo.JPG\"\r\nContent-Type: image/jpeg\r\n\r\nJPEGDATA"));
  // The content type follows the name given by the program, report.pdf, and not the file on disk,
  // data.bin. The contents are compared with an explicit length of 3 because they begin with a
  // zero byte.
  const QByteArray docPart = "name=\"doc\"; filename=\"report.pdf\"\r\nContent-Type: application/pdf\r\n\r\n";
  EXPECT_TRUE(body.contains(QByteArray(docPart + QByteArray("\x00\x01\x02", 3))));
  EXPECT_FALSE(body.contains("page"));
  EXPECT_EQ(body.count(QByteArray("--" + boundary)), 5);  // four parts and the closing line

  // Sending does not use the form up: the same handle serves a POST, a PUT and a URL-encoded POST
  // in turn.
  S("http_putform$@#$#", c, Server.UrlText("/up"), f);
  EXPECT_EQ(Server.LastRequest().method, "PUT");
  S("http_postformurl$@#$#", c, Server.UrlText("/up"), f);
  r = Server.LastRequest();
  EXPECT_EQ(r.body, "a=1&b=x+y");
  EXPECT_EQ(r.Header("Content-Type"), "application/x-www-form-urlencoded");

  // Only a missing file: a multipart body without parts, and no error.
  const Hd lonely = H("http_form#@");
  N("http_formfile#@#$$", lonely, "f", Dir.filePath(QStringLiteral("nope.txt")));
  S("http_postform$@#$#", c, Server.UrlText("/up"), lonely);
  EXPECT_EQ(N("http_error@"), 0);
  EXPECT_TRUE(Server.LastRequest().Header("Content-Type").startsWith("multipart/form-data"));
  EXPECT_FALSE(Server.LastRequest().body.contains("Content-Disposition"));

  // Nil and freed forms.
  EXPECT_EQ(S("http_postform$@#$#", c, Server.UrlText("/up"), Hd{0}), QString());
  EXPECT_EQ(N("http_error@"), 10);
  EXPECT_EQ(S("http_errormsg$@"), QStringLiteral("http_postform$: Form is nil"));
  N("http_clearerror@");
  // Unlike clients, a freed form is treated quietly: reading its count or freeing it again gives 0
  // and sets no error. Changing it does report one, and still returns the handle it was given.
  EXPECT_EQ(N("http_formfree@#", lonely), 1);
  EXPECT_EQ(N("http_formfieldcount@#", lonely), 0);
  EXPECT_EQ(N("http_formfree@#", lonely), 0);
  EXPECT_EQ(N("http_error@"), 0);
  EXPECT_EQ(Call("http_formfield#@#$$", lonely, "a", "b").p, lonely.p);
  EXPECT_EQ(S("http_errormsg$@"), QStringLiteral("http_formfield#: Form is nil"));
  N("http_formclear#@#", f);
  EXPECT_EQ(N("http_formfilecount@#", f), 0);
}

TEST_F(HttpTest, DownloadsAndUploadsMoveFilesUnchanged) {
  // The length is passed because the data starts with a zero byte, where a plain literal would
  // end. It counts 1 + 7 + 1 = 9 bytes, the number /echo reports after the upload.
  const QByteArray payload("\x00payload\xff", 9);
  Server.SetHandler([&](const TFakeRequest& r) {
    if (r.Path() == "/file") return TFakeResponse::Text(200, payload, "application/octet-stream");
    if (r.Path() == "/echo") return TFakeResponse::Text(200, "got " + QByteArray::number(r.body.size()));
    return TFakeResponse::Text(404, "no such page", "text/html");
  });
  const Hd c = Client();
  const QString target = Dir.filePath(QStringLiteral("sub.bin"));
  EXPECT_EQ(N("http_download@#$$", c, Server.UrlText("/file"), target), 1);
  EXPECT_EQ(ReadBytes(target), payload);
  EXPECT_EQ(S("http_bodybase64$@#", c), QString::fromLatin1(payload.toBase64()));

  const QString page = Dir.filePath(QStringLiteral("page.html"));
  WriteBytes(page, "old content");
  // An error page is still a complete response: the result is 0 because of the 404, but no error
  // code is set, and the page replaces the old file and is kept as the body.
  EXPECT_EQ(N("http_download@#$$", c, Server.UrlText("/none"), page), 0);
  EXPECT_EQ(N("http_error@"), 0);
  EXPECT_EQ(ReadBytes(page), "no such page");
  EXPECT_EQ(S("http_body$@#", c), QStringLiteral("no such page"));

  // The missing folders are not created, so the file cannot be written and the download fails with
  // the file code.
  EXPECT_EQ(N("http_download@#$$", c, Server.UrlText("/file"), Dir.filePath(QStringLiteral("no/dir/x"))), 0);
  EXPECT_EQ(N("http_error@"), 7);

  // Upload: the bytes as they are, with the client's content type.
  const QString src = Dir.filePath(QStringLiteral("up.dat"));
  WriteBytes(src, payload);
  N("http_contenttype#@#$", c, "application/x-thing");
  EXPECT_EQ(S("http_upload$@#$$", c, Server.UrlText("/echo"), src), QStringLiteral("got 9"));
  TFakeRequest r = Server.LastRequest();
  EXPECT_EQ(r.method, "POST");
  EXPECT_EQ(r.body, payload);
  EXPECT_EQ(r.Header("Content-Type"), "application/x-thing");
  EXPECT_FALSE(r.HasHeader("Expect"));
  S("http_uploadput$@#$$", c, Server.UrlText("/echo"), src);
  EXPECT_EQ(Server.LastRequest().method, "PUT");
  EXPECT_EQ(Server.LastRequest().body, payload);

  S("http_postfile$@#$$$", c, Server.UrlText("/echo"), "upload", src);
  r = Server.LastRequest();
  EXPECT_TRUE(r.Header("Content-Type").startsWith("multipart/form-data; boundary="));
  EXPECT_TRUE(r.body.contains("name=\"upload\"; filename=\"up.dat\""));
  EXPECT_TRUE(r.body.contains(payload));

  // A missing upload file sends nothing.
  const int before = Server.RequestCount();
  const QString missing = Dir.filePath(QStringLiteral("missing.dat"));
  EXPECT_EQ(S("http_upload$@#$$", c, Server.UrlText("/echo"), missing), QString());
  EXPECT_EQ(N("http_error@"), 7);
  EXPECT_EQ(S("http_errormsg$@"), QStringLiteral("File not found: ") + missing);
  EXPECT_EQ(S("http_postfile$@#$$$", c, Server.UrlText("/echo"), "f", missing), QString());
  EXPECT_EQ(Server.RequestCount(), before);

  // Saving the body of a failed request writes an empty file.
  S("http_get$@#$", c, QStringLiteral("http://127.0.0.1:%1/").arg(ClosedPort()));
  const QString saved = Dir.filePath(QStringLiteral("saved.txt"));
  EXPECT_EQ(N("http_savebody@#$", c, saved), 1);
  EXPECT_EQ(ReadBytes(saved), QByteArray());

  // A freed client in a file built-in is a file error with the client message.
  N("http_free@#", c);
  EXPECT_EQ(N("http_download@#$$", c, Server.UrlText("/file"), target), 0);
  EXPECT_EQ(N("http_error@"), 7);
  EXPECT_EQ(S("http_errormsg$@"), QStringLiteral("http_download: Invalid client pointer"));

  const QString simple = Dir.filePath(QStringLiteral("simple.bin"));
  EXPECT_EQ(N("http_simpledownload@$$", Server.UrlText("/file"), simple), 1);
  EXPECT_EQ(ReadBytes(simple), payload);
  EXPECT_EQ(S("http_simplepost$@$$", Server.UrlText("/echo"), "12345"), QStringLiteral("got 5"));
  // The test's own client was freed above, so an empty list means the simple built-ins released
  // the clients they made for themselves.
  EXPECT_TRUE(HttpClientList().empty());
}

// The stored bytes and text of each download are its own, by its own
// charset, whether or not the text of the one before was ever read.
TEST_F(HttpTest, DownloadsStoreTheirBytesAndTheirText) {
  const QByteArray bin("\x00\xff\xfe raw \xc3", 9);
  // The literal is split after \x9f because a hex escape takes in all hex digits that follow, and
  // "e" is one.
  const QByteArray utf8("gr\xc3\xbc\xc3\x9f" "e \xe2\x82\xac");
  Server.SetHandler([&](const TFakeRequest& r) {
    if (r.Path() == "/bin") return TFakeResponse::Text(200, bin, "application/octet-stream");
    if (r.Path() == "/1252") return TFakeResponse::Text(200, "caf\xe9 \x80", "text/plain; charset=windows-1252");
    if (r.Path() == "/gzip") {
      TFakeResponse resp = TFakeResponse::Text(200, Gzip(utf8), "text/plain; charset=UTF-8");
      resp.Add("Content-Encoding", "gzip");
      return resp;
    }
    return TFakeResponse::Text(404, "caf\xe9", "text/html; charset=iso-8859-1");
  });
  const Hd c = Client();
  const QString target = Dir.filePath(QStringLiteral("d.bin"));
  // Each row gives the number returned, the bytes expected in the file and the text read with the
  // declared charset. With no charset, /bin is read as UTF-8; in windows-1252 the byte 80 is the
  // euro sign. The 404 row returns 0 but stores its page like the others.
  const struct { const char* path; double result; QByteArray bytes; QString text; } cases[] = {
      {"/bin", 1, bin, QString::fromUtf8(bin)},
      {"/1252", 1, "caf\xe9 \x80", QStringLiteral("caf\u00e9 \u20ac")},
      {"/gzip", 1, utf8, QString::fromUtf8(utf8)},
      {"/missing", 0, "caf\xe9", QStringLiteral("caf\u00e9")},
  };
  // The first pass never asks for the text, the second asks twice. Together they would reveal a
  // text left over from an earlier download, or one that changes or gets lost after the first
  // read.
  for (bool readText : {false, true}) {
    for (const auto& k : cases) {
      EXPECT_EQ(N("http_download@#$$", c, Server.UrlText(k.path), target), k.result) << k.path;
      EXPECT_EQ(ReadBytes(target), k.bytes) << k.path;
      EXPECT_EQ(S("http_bodybase64$@#", c), QString::fromLatin1(k.bytes.toBase64())) << k.path;
      if (readText) {
        EXPECT_EQ(S("http_body$@#", c), k.text) << k.path;
        EXPECT_EQ(S("http_body$@#", c), k.text) << k.path;
      }
    }
  }
  // The stored body goes with the next request, the text already read too.
  EXPECT_EQ(S("http_get$@#$", c, QStringLiteral("http://127.0.0.1:%1/").arg(ClosedPort())), QString());
  EXPECT_EQ(S("http_body$@#", c), QString());
  EXPECT_EQ(N("http_savebody@#$", c, target), 1);
  EXPECT_EQ(ReadBytes(target), QByteArray());
}

TEST_F(HttpTest, DownloadsKeepTheOldFileUnlessAResponseArrives) {
  const QByteArray big(10000, 'b');
  Server.SetHandler([&](const TFakeRequest& r) {
    if (r.Path() == "/big") return TFakeResponse::Text(200, big, "application/octet-stream");
    return TFakeResponse::Text(404, "no such page", "text/html");
  });
  const Hd c = Client();
  const QString target = Dir.filePath(QStringLiteral("data.bin"));
  const QString dead = QStringLiteral("http://127.0.0.1:%1/").arg(ClosedPort());
  WriteBytes(target, "old");
  EXPECT_EQ(N("http_download@#$$", c, dead, target), 0);
  EXPECT_EQ(N("http_error@"), 3);
  EXPECT_EQ(N("http_simpledownload@$$", dead, target), 0);
  EXPECT_EQ(N("http_error@"), 3);
  EXPECT_EQ(ReadBytes(target), "old");
  {
    // The body of 10000 bytes cannot fit within 4096, so writing stops part way. The limit is tied
    // to this block, so the writes after it are free again.
    TFileSizeLimit limit(4096);  // the local write fails, as on a full disk
    SetHttpError(0, QString());
    EXPECT_EQ(N("http_download@#$$", c, Server.UrlText("/big"), target), 0);
    EXPECT_EQ(N("http_error@"), 7);
    EXPECT_EQ(ReadBytes(target), "old");
    // The request itself works under the limit, as the body is held in memory; only saving it
    // fails, and the old file stays whole.
    S("http_get$@#$", c, Server.UrlText("/big"));
    EXPECT_EQ(N("http_savebody@#$", c, target), 0);
    EXPECT_EQ(N("http_error@"), 7);
    EXPECT_EQ(ReadBytes(target), "old");
  }
  // Any response replaces the file, an error page too.
  EXPECT_EQ(N("http_download@#$$", c, Server.UrlText("/none"), target), 0);
  EXPECT_EQ(ReadBytes(target), "no such page");
  // Hidden files are listed too, so a temporary file left by one of the failed writes would show
  // up here.
  EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("data.bin")});
}

TEST_F(HttpTest, BodyTextsStopAtTheTextCap) {
  // 256 MiB and one byte of text, inflated from a small gzip answer: one
  // character more than a text may hold.
  const QByteArray packed = Gzip(QByteArray(1 << 20, 'a'), 256, "a");
  Server.SetHandler([&](const TFakeRequest&) {
    TFakeResponse resp = TFakeResponse::Text(200, packed);
    resp.Add("Content-Encoding", "gzip");
    return resp;
  });
  const Hd c = Client();
  EXPECT_EQ(S("http_get$@#$", c, Server.UrlText("/")), QString());
  EXPECT_EQ(N("http_error@"), 3);
  EXPECT_EQ(S("http_errormsg$@"), QStringLiteral("Response text too large (more than 268435456 characters)"));
  // Text that is too long fails the whole request, so neither the status nor a body is kept
  // although the server answered 200.
  EXPECT_EQ(N("http_status@#", c), 0);
  EXPECT_EQ(S("http_body$@#", c), QString());
  // A download keeps the file; only the stored copy of the body is refused.
  const QString target = Dir.filePath(QStringLiteral("big.txt"));
  SetHttpError(0, QString());
  // The file gets the full body and the result is 1, yet code 7 is set because the copy kept for
  // http_body$ was refused. A program that checks only the code would take this for a failed
  // download.
  EXPECT_EQ(N("http_download@#$$", c, Server.UrlText("/"), target), 1);
  EXPECT_EQ(QFileInfo(target).size(), (qint64(1) << 28) + 1);
  EXPECT_EQ(N("http_error@"), 7);
  EXPECT_EQ(S("http_body$@#", c), QString());
}

TEST_F(HttpTest, RegistryFreesClientsAndForms) {
  const Hd c = Client();
  const Hd f = H("http_form#@");
  EXPECT_EQ(FGc->CountByTag(kHttpTag), 1);
  EXPECT_EQ(FGc->CountByTag(kHttpFormTag), 1);
  // The collector frees both objects while the test still holds their handles. After that they
  // behave like freed ones: the client reader sets code 1, and the form count is simply 0.
  FGc->CollectAll();
  EXPECT_TRUE(HttpClientList().empty());
  EXPECT_EQ(N("http_status@#", c), 0);
  EXPECT_EQ(N("http_error@"), 1);
  EXPECT_EQ(N("http_formfieldcount@#", f), 0);
  // The number of entries in the table after SetUp; it has to be changed along with any built-in
  // added to or removed from the library.
  EXPECT_EQ(Table.Count(), 96);
}

}  // namespace
