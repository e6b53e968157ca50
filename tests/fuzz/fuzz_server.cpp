/*
 * Answers HTTP requests on loopback from one background thread, one connection at a time. The
 * constructor binds and listens before the thread starts, so clients can connect as soon as it
 * returns. Each accepted socket is read up to the request's end, handed to the responder and sent
 * its bytes. The destructor stops the loop and joins the thread.
 */
#include "tests/fuzz/fuzz_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr qsizetype kMaxRequest = qsizetype(64) << 20;

void SetTimeout(int fd, int seconds) {
  timeval tv{seconds, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}

// The request up to the end of its body (by Content-Length), or what came
// before the peer stopped sending.
QByteArray ReadRequest(int fd) {
  QByteArray in;
  qsizetype end = -1;
  qsizetype want = -1;
  char buf[65536];
  while (in.size() < kMaxRequest) {
    if (end >= 0 && in.size() >= want) break;
    const ssize_t n = recv(fd, buf, sizeof buf, 0);
    if (n <= 0) break;
    in.append(buf, n);
    if (end < 0 && (end = in.indexOf("\r\n\r\n")) >= 0) {
      want = end + 4;
      const QByteArray head = in.left(end).toLower();
      const qsizetype at = head.indexOf("\r\ncontent-length:");
      if (at >= 0) {
        const qsizetype eol = head.indexOf("\r\n", at + 2);
        // The 17 skips CR LF and "content-length:"; a head of 100 bytes with length 20 makes want
        // 124. The last header has no CR LF left in head, so -1 takes the rest.
        want += head.mid(at + 17, eol < 0 ? -1 : eol - at - 17).trimmed().toLongLong();
      }
    }
  }
  return in;
}

}  // namespace

QByteArray FuzzRequestPath(const QByteArray& request) {
  const qsizetype sp = request.indexOf(' ');
  if (sp < 0) return QByteArray();
  const qsizetype sp2 = request.indexOf(' ', sp + 1);
  // "GET /a HTTP/1.1" has spaces at 3 and 6, so two bytes from 4 give "/a".
  return request.mid(sp + 1, sp2 < 0 ? -1 : sp2 - sp - 1);
}

TFuzzServer::TFuzzServer(TResponder responder) : FResponder(std::move(responder)) {
  FListener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const int on = 1;
  setsockopt(FListener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(kPort);
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (FListener < 0 || bind(FListener, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      listen(FListener, 16) != 0) {
    std::perror("fuzz server");
    std::abort();
  }
  FThread = std::thread([this] { Serve(); });
}

TFuzzServer::~TFuzzServer() {
  FClosing = true;
  // Wakes a blocked accept4; FClosing is already set, so the loop ends. Closing waits for the
  // join, as the thread still uses the descriptor.
  shutdown(FListener, SHUT_RDWR);
  FThread.join();
  close(FListener);
}

void TFuzzServer::Serve() {
  while (!FClosing) {
    const int fd = accept4(FListener, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    Answer(fd);
    close(fd);
  }
}

void TFuzzServer::Answer(int fd) {
  SetTimeout(fd, 5);
  const QByteArray request = ReadRequest(fd);
  const QByteArray response = FResponder(request);
  for (qsizetype sent = 0; sent < response.size();) {
    // MSG_NOSIGNAL turns a peer's early close into an error here instead of a SIGPIPE ending the
    // process.
    const ssize_t n = send(fd, response.constData() + sent, std::size_t(response.size() - sent), MSG_NOSIGNAL);
    if (n <= 0) break;
    sent += n;
  }
  shutdown(fd, SHUT_WR);
}
