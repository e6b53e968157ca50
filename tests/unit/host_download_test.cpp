// The required-file download against a server on 127.0.0.1: success, 404,
// time-out, abort, a target that appeared meanwhile, the setting, and the
// hand-back that reloads the translation table in the window.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <arpa/inet.h>
#include <atomic>
#include <map>
#include <mutex>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "host/download.h"
#include "host_window_support.h"

namespace {

// A tiny HTTP server: each path answers 200 with its body, unknown paths
// 404, and paths marked silent accept the request and never answer.
class TLocalServer {
public:
  TLocalServer() {
    FListen = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    bind(FListen, reinterpret_cast<sockaddr*>(&a), sizeof a);
    listen(FListen, 16);
    socklen_t len = sizeof a;
    getsockname(FListen, reinterpret_cast<sockaddr*>(&a), &len);
    FPort = ntohs(a.sin_port);
    FThread = std::thread([this] { Serve(); });
  }
  ~TLocalServer() {
    FStop = true;
    shutdown(FListen, SHUT_RDWR);
    close(FListen);
    FThread.join();
    for (int fd : FSilent) close(fd);
  }
  QString Base() const { return QStringLiteral("http://127.0.0.1:%1").arg(FPort); }
  void Set(const std::string& path, const std::string& body) { FBodies[path] = body; }
  void SetSilent(const std::string& path) { FSilentPaths[path] = true; }
  int Requests() const { return FRequests; }
  // Every client of a silent path has hung up.
  bool SilentClientsGone() {
    std::lock_guard lock(FLock);
    for (int fd : FSilent) {
      char c;
      if (recv(fd, &c, 1, MSG_DONTWAIT | MSG_PEEK) != 0) return false;
    }
    return !FSilent.empty();
  }

private:
  void Serve() {
    while (!FStop) {
      const int fd = accept(FListen, nullptr, nullptr);
      if (fd < 0) return;
      char buf[4096];
      std::string req;
      ssize_t n;
      while (req.find("\r\n\r\n") == std::string::npos && (n = read(fd, buf, sizeof buf)) > 0)
        req.append(buf, size_t(n));
      ++FRequests;
      const size_t sp = req.find(' ');
      const std::string path = req.substr(sp + 1, req.find(' ', sp + 1) - sp - 1);
      if (FSilentPaths.count(path)) {
        std::lock_guard lock(FLock);
        FSilent.push_back(fd);  // keeps the connection open without a word
        continue;
      }
      std::string reply;
      auto it = FBodies.find(path);
      if (it == FBodies.end())
        reply = "HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\nConnection: close\r\n\r\nnot found";
      else
        reply = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(it->second.size()) +
                "\r\nConnection: close\r\n\r\n" + it->second;
      (void)!write(fd, reply.data(), reply.size());
      close(fd);
    }
  }
  int FListen = -1;
  int FPort = 0;
  std::atomic<bool> FStop{false};
  std::atomic<int> FRequests{0};
  std::map<std::string, std::string> FBodies;
  std::map<std::string, bool> FSilentPaths;
  std::mutex FLock;
  std::vector<int> FSilent;
  std::thread FThread;
};

QByteArray ReadBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

const char* kTablePath = "/assets/devenv/Translations.ini";
const char* kExamplesPath = "/assets/examples/ExamplesBrowser.bas";
}  // namespace

TEST(HostDownload, ServerSettingIsHttpsOnly) {
  QTemporaryDir dir;
  const QString file = dir.filePath("Settings.ini");
  EXPECT_EQ(DownloadServerSetting(file), "");  // no file: no download
  auto with = [&](const QByteArray& text) {
    QFile f(file);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(text);
    f.close();
    return DownloadServerSetting(file).toStdString();
  };
  EXPECT_EQ(with("[Download]\nServer=https://example.org/\n"), "https://example.org");
  EXPECT_EQ(with("[download]\nserver = \"https://example.org:8443\"\n"), "https://example.org:8443");
  EXPECT_EQ(with("[Download]\nServer=http://example.org\n"), "");
  EXPECT_EQ(with("[Download]\nServer=ftp://example.org\n"), "");
  EXPECT_EQ(with("[Download]\nServer=https://\n"), "");
  EXPECT_EQ(with("[Download]\nServer=\n"), "");
  EXPECT_EQ(with("[Other]\nServer=https://example.org\n"), "");
}

TEST(HostDownload, FileSuccessNotFoundTimeOutAndAbort) {
  TLocalServer server;
  server.Set("/ok", "body bytes");
  server.SetSilent("/silent");
  QTemporaryDir dir;
  const TDownloadOptions quick{2000, 300};

  EXPECT_TRUE(DownloadFile(server.Base() + "/ok", dir.filePath("ok.txt"), quick));
  EXPECT_EQ(ReadBytes(dir.filePath("ok.txt")), "body bytes");

  EXPECT_FALSE(DownloadFile(server.Base() + "/nope", dir.filePath("nope.txt"), quick));
  EXPECT_FALSE(QFile::exists(dir.filePath("nope.txt")));

  EXPECT_FALSE(DownloadFile(server.Base() + "/silent", dir.filePath("late.txt"), quick));
  EXPECT_FALSE(QFile::exists(dir.filePath("late.txt")));

  std::atomic<bool> abort{true};
  EXPECT_FALSE(DownloadFile(server.Base() + "/silent", dir.filePath("gone.txt"), {}, &abort));

  // A file that appeared meanwhile is never replaced.
  QFile mine(dir.filePath("mine.txt"));
  ASSERT_TRUE(mine.open(QIODevice::WriteOnly));
  mine.write("the user's own");
  mine.close();
  EXPECT_FALSE(DownloadFile(server.Base() + "/ok", dir.filePath("mine.txt"), quick));
  EXPECT_EQ(ReadBytes(dir.filePath("mine.txt")), "the user's own");

  EXPECT_FALSE(DownloadFile("file:///etc/passwd", dir.filePath("p.txt"), quick));
  // No partial or temporary file is left anywhere.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
            QStringList({"mine.txt", "ok.txt"}));
}

TEST(HostDownload, NothingMissingMeansNoRequest) {
  TLocalServer server;
  QTemporaryDir dir;
  QFile(dir.filePath("t.ini")).open(QIODevice::WriteOnly);
  QFile(dir.filePath("e.bas")).open(QIODevice::WriteOnly);
  TRequiredFilesDownload d(server.Base(), dir.filePath("t.ini"), dir.filePath("e.bas"), {}, [] {});
  d.Start();
  EXPECT_FALSE(d.Started());
  TRequiredFilesDownload none(QString(), dir.filePath("x.ini"), dir.filePath("y.bas"), {}, [] {});
  none.Start();
  EXPECT_FALSE(none.Started());
  EXPECT_EQ(server.Requests(), 0);
}

namespace {
// A window whose application folder has no table yet and whose download
// server is the local one.
struct TDownloadingHost {
  explicit TDownloadingHost(const QString& server) {
    THostOptions o;
    o.AppFolder = App.path();
    o.DocumentsFolder = Docs.path();
    o.ReadSettings = false;
    o.DownloadServer = server;
    o.Dialogs = &Dialogs;
    Window = std::make_unique<TfrmMain>(o);
  }
  QStringList Lines() const { return Window->Console()->Lines().Lines(); }
  QTemporaryDir App, Docs;
  TScriptedDialogs Dialogs;
  std::unique_ptr<TfrmMain> Window;
};

bool WaitFor(const std::function<bool()>& done) {
  QElapsedTimer t;
  t.start();
  while (!done() && t.elapsed() < 10000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  return done();
}
}  // namespace

TEST(HostDownload, FreshTableIsLoadedIntoTheWindow) {
  TLocalServer server;
  server.Set(kTablePath,
             "[en]\r\nReadyMsg=Bereit.\r\nWelcomeDesktopTip=Tipp eins\r\nWelcomeModeTip=Tipp zwei\r\n"
             "TranslationsLoaded=Geladen.\r\nStatusNoFile=(keine Datei)\r\n");
  server.Set(kExamplesPath, "PRINT \"examples\"\r\n");
  TDownloadingHost h(server.Base());
  EXPECT_EQ(h.Lines().at(1), "WelcomeDesktopTip");  // keys until the table arrives
  ASSERT_TRUE(WaitFor([&] { return h.Lines().contains("Geladen."); }));
  EXPECT_EQ(h.Lines(), QStringList({"Tovik BASIC v1.8 (BETA)", "Tipp eins", "Tipp zwei", "",
                                    "Bereit.", "", "Geladen."}));
  EXPECT_EQ(h.Window->findChild<QLabel*>("lblStatusFile")->text(), "(keine Datei)");
  h.Window->Download()->Wait();
  EXPECT_EQ(ReadBytes(h.Docs.filePath("TovikBasic/ExamplesBrowser.bas")), "PRINT \"examples\"\r\n");
}

TEST(HostDownload, MissingTableChangesNothing) {
  TLocalServer server;  // answers 404 for everything
  TDownloadingHost h(server.Base());
  const QStringList before = h.Lines();
  h.Window->Download()->Wait();
  QCoreApplication::processEvents();
  EXPECT_EQ(server.Requests(), 2);
  EXPECT_EQ(h.Lines(), before);
  EXPECT_FALSE(QFile::exists(h.App.filePath("Translations.ini")));
  EXPECT_EQ(QDir(h.App.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

TEST(HostDownload, ClosingAbortsARunningTransfer) {
  TLocalServer server;
  server.SetSilent(kTablePath);
  auto h = std::make_unique<TDownloadingHost>(server.Base());
  ASSERT_TRUE(h->Window->Download()->Started());
  // Closing does not sit out the 30-second response time-out: it hangs up.
  ASSERT_TRUE(WaitFor([&] { return server.Requests() == 1; }));
  h->Window.reset();
  EXPECT_TRUE(server.SilentClientsGone());
  EXPECT_FALSE(QFile::exists(h->App.filePath("Translations.ini")));
}
