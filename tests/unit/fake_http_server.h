#pragma once
// A scripted HTTP/1.1 server on 127.0.0.1 for tests of the network families.
// It records every request as received (head bytes, parsed headers in order,
// decoded body) and answers each one from a handler: status, headers, body,
// an optional delay before answering, a body sent in timed chunks (for
// streamed answers) or a dropped connection. One connection is served at a
// time and closed after its answer.

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

struct TFakeRequest {
  QByteArray method;
  QByteArray target;   // as on the request line: "/path?q" or an absolute URL (proxy)
  QByteArray head;     // request line and header lines, exactly as received
  std::vector<std::pair<QByteArray, QByteArray>> headers;
  QByteArray body;     // de-chunked when sent chunked

  // First value of a header (ASCII case ignored); empty when absent.
  QByteArray Header(QByteArrayView name) const;
  int HeaderCount(QByteArrayView name) const;
  bool HasHeader(QByteArrayView name) const { return HeaderCount(name) > 0; }
  QByteArray Path() const;  // target without its query
};

struct TFakeResponse {
  int status = 200;
  QByteArray reason = "OK";
  std::vector<std::pair<QByteArray, QByteArray>> headers;
  QByteArray body;
  int delayMs = 0;                // wait before sending anything
  std::vector<QByteArray> chunks; // when set: sent chunked, one chunk each
  int chunkDelayMs = 0;           // wait before each chunk
  bool noContentLength = false;   // body delimited by closing the connection
  bool drop = false;              // close the connection without answering

  static TFakeResponse Text(int status, QByteArray body, QByteArray contentType = "text/plain");
  TFakeResponse& Add(QByteArray name, QByteArray value) {
    headers.emplace_back(std::move(name), std::move(value));
    return *this;
  }
};

class TFakeHttpServer {
public:
  using THandler = std::function<TFakeResponse(const TFakeRequest&)>;

  // Listens on an ephemeral port of 127.0.0.1; without a handler every
  // request gets 200 "ok".
  explicit TFakeHttpServer(THandler handler = {});
  ~TFakeHttpServer();
  TFakeHttpServer(const TFakeHttpServer&) = delete;
  TFakeHttpServer& operator=(const TFakeHttpServer&) = delete;

  int Port() const { return FPort; }
  // "http://127.0.0.1:<port>" followed by path.
  QByteArray Url(QByteArrayView path = "/") const;
  QString UrlText(QByteArrayView path = "/") const { return QString::fromLatin1(Url(path)); }

  void SetHandler(THandler handler);
  std::vector<TFakeRequest> Requests() const;
  TFakeRequest LastRequest() const;
  int RequestCount() const;
  void ClearRequests();
  // Clients that hung up while their answer was being delayed.
  int HangUps() const { return FHangUps; }

private:
  void Run();
  void Serve(int fd);
  bool Wait(int fd, int ms);  // false when stopping or the client has gone

  int FListen = -1;
  int FPort = 0;
  std::atomic<bool> FStop{false};
  std::atomic<int> FHangUps{0};
  mutable std::mutex FLock;
  std::condition_variable FWake;
  THandler FHandler;
  std::vector<TFakeRequest> FRequests;
  std::thread FThread;
};
