#pragma once
// A web server on the sandbox's own loopback for the targets whose input
// arrives over HTTP: it reads each request whole, answers it with what the
// responder gives (raw bytes: status line, headers, body) and closes the
// connection.

#include <QByteArray>
#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>

class TFuzzServer {
public:
  // The port inside the sandbox, whose network is the process's own.
  static constexpr std::uint16_t kPort = 18080;

  // Called on the server's thread with the request's bytes.
  using TResponder = std::function<QByteArray(const QByteArray& request)>;
  explicit TFuzzServer(TResponder responder);
  ~TFuzzServer();
  TFuzzServer(const TFuzzServer&) = delete;
  TFuzzServer& operator=(const TFuzzServer&) = delete;

private:
  void Serve();
  void Answer(int fd);

  TResponder FResponder;
  int FListener = -1;
  std::atomic<bool> FClosing{false};
  std::thread FThread;
};

// The path of a request line ("POST /v1/messages HTTP/1.1" gives
// "/v1/messages"); empty when there is none.
QByteArray FuzzRequestPath(const QByteArray& request);
