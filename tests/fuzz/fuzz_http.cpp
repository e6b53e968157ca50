// HTTP answers as a server sends them (status line, headers, cookies,
// charsets, chunked and compressed bodies, redirects) through the libcurl
// layer and the HTTP family that reads them, and through the web loaders.
// The first byte chooses the request; the rest is up to four raw answers,
// separated by a line "=====", served to the connections in turn from a
// server on the sandbox's loopback (later ones get 404). A client makes two
// requests, so cookies stored from the first travel with the second.
#include <QByteArrayList>
#include <cstddef>
#include <cstdint>
#include <mutex>

#include "core/value.h"
#include "lib/data/httplib.h"
#include "lib/net/webload.h"
#include "tests/fuzz/fuzz_sandbox.h"
#include "tests/fuzz/fuzz_server.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

constexpr std::size_t kAnswers = 4;
constexpr qint64 kSmallBody = 64;

std::mutex gLock;
QByteArrayList gAnswers;
std::size_t gServed = 0;

QByteArray NextAnswer(const QByteArray&) {
  std::lock_guard<std::mutex> g(gLock);
  if (gServed < std::size_t(gAnswers.size())) return gAnswers[qsizetype(gServed++)];
  return "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n";
}

const TFunctionTable& Builtins() {
  static const TFunctionTable table = [] {
    TFunctionTable t;
    RegisterHttpLib(t, nullptr, nullptr);
    return t;
  }();
  return table;
}

TAsmData Call(const char* key, std::initializer_list<TAsmData> args) {
  return FuzzCall(Builtins(), key, args);
}

TAsmData N(double v) { return TAsmData::Number(v); }
TAsmData S(const char* t) { return TAsmData::Text(QString::fromUtf8(t)); }

const QString kUrl = QStringLiteral("http://127.0.0.1:%1/a").arg(TFuzzServer::kPort);

// Everything the family tells of the last answer.
void ReadBack(const TAsmData& c, bool smallBody) {
  const double count = Call("http_respheadercount@#", {c}).n;
  for (int i = -1; i <= int(count) && i < 16; ++i) {
    const TAsmData name = Call("http_respheadername$@#n", {c, N(i)});
    Call("http_respheadervalue$@#n", {c, N(i)});
    Call("http_respheader$@#$", {c, name});
    Call("http_respcookie$@#$", {c, name});
  }
  for (const char* key : {"http_status@#", "http_statustext$@#", "http_body$@#", "http_respheaders$@#",
                          "http_respcookies$@#", "http_respcookiecount@#", "http_respcontenttype$@#",
                          "http_contentlength@#", "http_redirecturl$@#", "http_ok@#", "http_isredirect@#",
                          "http_isclienterror@#", "http_isservererror@#"})
    Call(key, {c});
  const QByteArray body =
      QByteArray::fromBase64(Call("http_bodybase64$@#", {c}).s.toLatin1());
  // The body cap holds after decompression.
  if (smallBody && body.size() > kSmallBody) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static TFuzzServer server(NextAnswer);
  ResetFuzzSandbox();
  TFuzzReader in(data, size);
  const std::uint8_t how = in.Byte();
  {
    std::lock_guard<std::mutex> g(gLock);
    gAnswers.clear();
    gServed = 0;
    while (!in.AtEnd() && std::size_t(gAnswers.size()) < kAnswers)
      gAnswers.append(in.Part("\n=====\n").toByteArray());
  }
  const bool smallBody = how & 8;
  if (how & 16) {
    // The web loaders of the window families.
    TWebFetchLimits limits;
    limits.connectTimeoutMs = 2000;
    limits.totalTimeoutMs = 5000;
    limits.maxBytes = smallBody ? kSmallBody : limits.maxBytes;
    QByteArray body;
    if (FetchUrl(kUrl, body, limits) && body.size() > limits.maxBytes) __builtin_trap();
    QStringList lines;
    LoadFromWeb(kUrl, lines, limits);
    return 0;
  }
  const TAsmData c = Call("http_client#@", {});
  Call("http_timeout#@#n", {c, N(2000)});
  Call("http_totaltimeout#@#n", {c, N(5000)});
  if (how & 4) Call("http_followredirects#@#n", {c, N(0)});
  if (smallBody) Call("http_maxbody#@#n", {c, N(kSmallBody)});
  if (how & 32) Call("http_cookie#@#$$", {c, S("given"), S("1")});
  const TAsmData url = TAsmData::Text(kUrl);
  switch (how & 3) {
    case 0: Call("http_get$@#$", {c, url}); break;
    case 1: Call("http_head@#$", {c, url}); break;
    case 2: Call("http_post$@#$$", {c, url, S("{\"a\":1}")}); break;
    default: Call("http_download@#$$", {c, url, S("download.bin")}); break;
  }
  ReadBack(c, smallBody);
  Call("http_get$@#$", {c, url});
  ReadBack(c, smallBody);
  Call("http_free@#", {c});
  return 0;
}
