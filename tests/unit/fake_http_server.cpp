/*
 * Runs a small HTTP server on a background thread that the constructor starts and the destructor
 * joins. That thread takes one connection at a time, reads the whole request, records it, asks the
 * handler for an answer and sends it, possibly in delayed pieces. The handler, the request list
 * and the stop signal are shared with the test's thread under one mutex. A request that breaks off
 * before its end is neither recorded nor answered.
 */
#include "fake_http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

namespace {

bool SameName(QByteArrayView a, QByteArrayView b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// One send may take only part of the data, so it repeats from the offset reached. MSG_NOSIGNAL
// turns a write to a closed connection into an error return instead of a SIGPIPE that would end
// the test process; the rest is then dropped.
void SendAll(int fd, QByteArrayView data) {
  qsizetype off = 0;
  while (off < data.size()) {
    const ssize_t n = ::send(fd, data.data() + off, size_t(data.size() - off), MSG_NOSIGNAL);
    if (n <= 0) return;
    off += n;
  }
}

// Reads from fd into buf until `more` is satisfied; false on end or 5 s of silence.
bool ReadMore(int fd, QByteArray& buf) {
  pollfd p{fd, POLLIN, 0};
  if (::poll(&p, 1, 5000) <= 0) return false;
  char tmp[16384];
  const ssize_t n = ::recv(fd, tmp, sizeof tmp, 0);
  if (n <= 0) return false;
  buf.append(tmp, n);
  return true;
}

}  // namespace

QByteArray TFakeRequest::Header(QByteArrayView name) const {
  for (const auto& h : headers)
    if (SameName(h.first, name)) return h.second;
  return QByteArray();
}

int TFakeRequest::HeaderCount(QByteArrayView name) const {
  int n = 0;
  for (const auto& h : headers)
    if (SameName(h.first, name)) ++n;
  return n;
}

QByteArray TFakeRequest::Path() const {
  const qsizetype q = target.indexOf('?');
  return q < 0 ? target : target.left(q);
}

TFakeResponse TFakeResponse::Text(int status, QByteArray body, QByteArray contentType) {
  TFakeResponse r;
  r.status = status;
  r.reason = status == 200 ? "OK" : status == 404 ? "Not Found" : "Status";
  r.body = std::move(body);
  if (!contentType.isEmpty()) r.Add("Content-Type", std::move(contentType));
  return r;
}

TFakeHttpServer::TFakeHttpServer(THandler handler) : FHandler(std::move(handler)) {
  FListen = ::socket(AF_INET, SOCK_STREAM, 0);
  int one = 1;
  ::setsockopt(FListen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system pick a free port, which getsockname reads back after the bind.
  addr.sin_port = 0;
  ::bind(FListen, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  ::listen(FListen, 16);
  socklen_t len = sizeof addr;
  ::getsockname(FListen, reinterpret_cast<sockaddr*>(&addr), &len);
  FPort = ntohs(addr.sin_port);
  // Started last, when the listening socket and the port are already set.
  FThread = std::thread([this] { Run(); });
}

TFakeHttpServer::~TFakeHttpServer() {
  {
    std::lock_guard<std::mutex> g(FLock);
    // Set under the lock so that Wait cannot test the flag, miss the notification and then sleep
    // on.
    FStop = true;
  }
  FWake.notify_all();
  // Joined before the close because Run still polls the listening socket.
  FThread.join();
  ::close(FListen);
}

QByteArray TFakeHttpServer::Url(QByteArrayView path) const {
  return "http://127.0.0.1:" + QByteArray::number(FPort) + path.toByteArray();
}

void TFakeHttpServer::SetHandler(THandler handler) {
  std::lock_guard<std::mutex> g(FLock);
  FHandler = std::move(handler);
}

std::vector<TFakeRequest> TFakeHttpServer::Requests() const {
  std::lock_guard<std::mutex> g(FLock);
  return FRequests;
}

TFakeRequest TFakeHttpServer::LastRequest() const {
  std::lock_guard<std::mutex> g(FLock);
  return FRequests.empty() ? TFakeRequest() : FRequests.back();
}

int TFakeHttpServer::RequestCount() const {
  std::lock_guard<std::mutex> g(FLock);
  return int(FRequests.size());
}

void TFakeHttpServer::ClearRequests() {
  std::lock_guard<std::mutex> g(FLock);
  FRequests.clear();
}

bool TFakeHttpServer::Wait(int fd, int ms) {
  // Waits in small steps; gives up when the server stops or the client hangs up.
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < until) {
    {
      std::unique_lock<std::mutex> g(FLock);
      if (FWake.wait_for(g, std::chrono::milliseconds(10), [this] { return FStop.load(); })) return false;
    }
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 0) > 0) {
      char c;
      // Readable means either bytes or a hang-up. The peek tells them apart without consuming
      // anything: 0 is an orderly close.
      if (::recv(fd, &c, 1, MSG_PEEK | MSG_DONTWAIT) <= 0) {
        ++FHangUps;
        return false;
      }
    }
  }
  return true;
}

void TFakeHttpServer::Run() {
  while (!FStop) {
    pollfd p{FListen, POLLIN, 0};
    // The 50 ms limit lets an idle loop notice FStop.
    if (::poll(&p, 1, 50) <= 0) continue;
    const int fd = ::accept(FListen, nullptr, nullptr);
    if (fd < 0) continue;
    Serve(fd);
    ::close(fd);
  }
}

void TFakeHttpServer::Serve(int fd) {
  QByteArray buf;
  qsizetype end;
  while ((end = buf.indexOf("\r\n\r\n")) < 0)
    if (!ReadMore(fd, buf)) return;

  TFakeRequest req;
  // Keeps the last header line's CRLF but not the blank line: for "GET / HTTP/1.1", "A: b" end is
  // 20, the head 22 bytes, and the body starts at 24.
  req.head = buf.left(end + 2);
  const QList<QByteArray> lines = req.head.split('\n');
  const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
  req.method = first.value(0);
  req.target = first.value(1);
  for (qsizetype i = 1; i < lines.size(); ++i) {
    const QByteArray line = lines[i].trimmed();
    const qsizetype colon = line.indexOf(':');
    if (colon > 0) req.headers.emplace_back(line.left(colon).trimmed(), line.mid(colon + 1).trimmed());
  }
  QByteArray rest = buf.mid(end + 4);
  if (SameName(req.Header("Transfer-Encoding"), "chunked")) {
    for (;;) {
      qsizetype eol;
      while ((eol = rest.indexOf("\r\n")) < 0)
        if (!ReadMore(fd, rest)) return;
      const qsizetype size = rest.left(eol).toLongLong(nullptr, 16);
      // Size line, data and both CRLFs must be there: "5", "hello" needs 1 + 2 + 5 + 2 = 10 bytes.
      while (rest.size() < eol + 2 + size + 2)
        if (!ReadMore(fd, rest)) return;
      req.body += rest.mid(eol + 2, size);
      rest.remove(0, eol + 2 + size + 2);
      if (size == 0) break;
    }
  } else {
    // Without the header this is 0 and the body stays empty.
    const qsizetype length = req.Header("Content-Length").toLongLong();
    while (rest.size() < length)
      if (!ReadMore(fd, rest)) return;
    req.body = rest.left(length);
  }

  THandler handler;
  {
    std::lock_guard<std::mutex> g(FLock);
    FRequests.push_back(req);
    // Copied so that it runs outside the lock; a handler calling Requests or SetHandler would
    // otherwise deadlock.
    handler = FHandler;
  }
  TFakeResponse r = handler ? handler(req) : TFakeResponse::Text(200, "ok");
  if (r.delayMs > 0 && !Wait(fd, r.delayMs)) return;
  if (r.drop) return;

  QByteArray out = "HTTP/1.1 " + QByteArray::number(r.status) + ' ' + r.reason + "\r\n";
  for (const auto& h : r.headers) out += h.first + ": " + h.second + "\r\n";
  const bool chunked = !r.chunks.empty();
  if (chunked)
    out += "Transfer-Encoding: chunked\r\n";
  else if (!r.noContentLength)
    out += "Content-Length: " + QByteArray::number(r.body.size()) + "\r\n";
  out += "Connection: close\r\n\r\n";
  if (!chunked) {
    // HEAD still gets the body's Content-Length, but no body.
    if (req.method != "HEAD") out += r.body;
    SendAll(fd, out);
    return;
  }
  // The head goes out before the first chunk's delay.
  SendAll(fd, out);
  for (const QByteArray& c : r.chunks) {
    if (r.chunkDelayMs > 0 && !Wait(fd, r.chunkDelayMs)) return;
    SendAll(fd, QByteArray(QByteArray::number(c.size(), 16) + "\r\n" + c + "\r\n"));
  }
  SendAll(fd, "0\r\n\r\n");
}
